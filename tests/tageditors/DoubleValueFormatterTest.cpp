// The numeric field formatter: every edit of a value field is accepted, cut to
// an acceptable prefix, or refused.
#include <gtest/gtest.h>

#include "tageditors/DoubleValueFormatter.h"

#include <QLocale>

using namespace orvane;
using orvane::platform::Range;

namespace {

// One edit of a field: the limits, the text and selection before the edit, the proposed text and
// selection, the expected verdict, the text left in the field and the caret end.
struct Edit {
    const char *name;
    uint64_t maximumTextLength;
    int fractionDigits;
    QString original;
    Range originalSelection;
    QString proposed;
    Range proposedSelection;
    FieldFormatter::Verdict verdict;
    QString shown; // the field's text afterwards
    // The caret is the location plus length of the selection as rewritten by the formatter. It is
    // checked only for Replaced rows.
    uint64_t caret;
};

using V = FieldFormatter::Verdict;

TEST(DoubleValueFormatterTest, EditsOfAFieldOfThreeCharactersUpTo800)
{
    // The maximum value is 800 throughout. "9999" is cut to its three-character prefix "999",
    // which exceeds 800, so it is cut again to "99". "12345" stops at "123" because 123 ≤ 800.
    // Selections are {location, length}, so {2, 0} is a caret after two characters.
    const Edit edits[] = {
        {"typing 900 is above the maximum", 3, 0, "90", {2, 0}, "900", {3, 0}, V::Refused, "90", 2},
        {"typing 800 is the maximum", 3, 0, "80", {2, 0}, "800", {3, 0}, V::Accepted, "800", 3},
        {"a long paste keeps its first three", 3, 0, "", {0, 0}, "12345", {5, 0}, V::Replaced, "123", 3},
        {"9999 is cut until it fits the maximum", 3, 0, "", {0, 0}, "9999", {4, 0}, V::Replaced, "99", 2},
        {"a full field takes nothing more", 3, 0, "100", {3, 0}, "1005", {4, 0}, V::Refused, "100", 3},
        {"a paste over the selection is cut", 3, 0, "100", {0, 3}, "0100", {4, 0}, V::Replaced, "010", 3},
        {"no fraction digits allowed", 3, 0, "1.", {2, 0}, "1.5", {3, 0}, V::Refused, "1.", 2},
        {"a whole number", 3, 0, "1", {1, 0}, "15", {2, 0}, V::Accepted, "15", 2},
        {"one fraction digit allowed", 4, 1, "1.", {2, 0}, "1.5", {3, 0}, V::Accepted, "1.5", 3},
        {"two fraction digits are too many", 4, 1, "1.5", {3, 0}, "1.55", {4, 0}, V::Refused, "1.5", 3},
        {"emptying the field", 3, 0, "180", {0, 3}, "", {0, 0}, V::Accepted, "", 0},
        {"letters are no number", 3, 0, "1", {1, 0}, "1a", {2, 0}, V::Refused, "1", 1},
        {"a pasted word has no number prefix", 3, 0, "", {0, 0}, "abcdef", {6, 0}, V::Refused, "", 0},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        DoubleValueFormatter formatter;
        // The C locale fixes "." as the decimal separator, whatever the machine's locale is.
        formatter.setLocale(QLocale::c());
        formatter.setMaximumTextLength(edit.maximumTextLength);
        formatter.setMaximum(800);
        formatter.setMaximumFractionDigits(edit.fractionDigits);
        QString text = edit.proposed;
        Range selection = edit.proposedSelection;
        // The formatter may rewrite text and selection in place. That is why they are copies of
        // the row's values.
        const V verdict = formatter.checkPartialString(text, selection, edit.original, edit.originalSelection);
        EXPECT_EQ(verdict, edit.verdict);
        // A refused edit leaves the field's earlier text in place.
        const QString shown = verdict == V::Refused ? edit.original : text;
        EXPECT_EQ(shown, edit.shown);
        if (verdict == V::Replaced) {
            EXPECT_EQ(selection.location + selection.length, edit.caret);
        }
    }
}

TEST(DoubleValueFormatterTest, ALengthOfZeroAcceptsEveryEdit)
{
    DoubleValueFormatter formatter;
    // A maximum length of zero switches the checks off, so even text that is not a number is
    // accepted.
    formatter.setMaximumTextLength(0);
    QString text = QStringLiteral("not a number");
    Range selection{0, 0};
    EXPECT_EQ(formatter.checkPartialString(text, selection, QString(), Range{0, 0}), V::Accepted);
}

TEST(DoubleValueFormatterTest, TheWholeValueOfUntrustedTextStaysInRange)
{
    DoubleValueFormatter formatter;
    formatter.setLocale(QLocale::c());
    // Fractions are cut toward zero, so 180.9 gives 180. Empty text and "nan" give 0, and 1e300 is
    // held at the largest int.
    EXPECT_EQ(formatter.integerValueOfText(QStringLiteral("180.9")), 180);
    EXPECT_EQ(formatter.integerValueOfText(QStringLiteral("-7")), -7);
    EXPECT_EQ(formatter.integerValueOfText(QStringLiteral("")), 0);
    EXPECT_EQ(formatter.integerValueOfText(QStringLiteral("1e300")), 2147483647);
    EXPECT_EQ(formatter.integerValueOfText(QStringLiteral("nan")), 0);
}

} // namespace
