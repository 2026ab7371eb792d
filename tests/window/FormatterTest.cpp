// The text-field formatters: the length cap and the whole-number check as a table of
// edits (text and selection before, text and selection proposed), then the same
// formatters on a real QLineEdit, typed into and pasted into.
#include <gtest/gtest.h>

#include "window/OnlyIntegerValueFormatter.h"
#include "window/TextFieldFormatter.h"

#include <QLineEdit>
#include <QTest>

using namespace orvane;
using platform::Range;
using Verdict = FieldFormatter::Verdict;

namespace {

// One row of an edit table. `cap` and `maximum` configure the formatter, and the text-field rows
// leave `maximum` at 0. `original` and `originalSelection` describe the field before the edit,
// `proposed` and `proposedSelection` describe it after. `verdict`, `shown` and `caret` are the
// expected outcome.
struct Edit {
    const char *name;
    uint64_t cap;
    qint64 maximum; // for the integer formatter
    const char *original;
    Range originalSelection;
    const char *proposed;
    Range proposedSelection;
    Verdict verdict;
    const char *shown; // the text the field shows afterwards
    // The expected end of the returned selection, that is location plus length. It is checked only
    // when the verdict is not Refused, so refused rows put 0 here.
    uint64_t caret;
};

// Passes the proposed text and selection as variables the formatter may rewrite, then rebuilds
// what the field would display. For a refused edit that is the original text; for an accepted or
// replaced one it is the possibly rewritten proposal.
void check(const FieldFormatter &formatter, const Edit &edit)
{
    SCOPED_TRACE(edit.name);
    QString partial = QString::fromUtf8(edit.proposed);
    Range selection = edit.proposedSelection;
    const Verdict verdict =
        formatter.checkPartialString(partial, selection, QString::fromUtf8(edit.original), edit.originalSelection);
    EXPECT_EQ(int(verdict), int(edit.verdict));
    const QString shown = verdict == Verdict::Refused ? QString::fromUtf8(edit.original) : partial;
    EXPECT_EQ(shown, QString::fromUtf8(edit.shown));
    // A refused edit leaves the field as it was, so the selection the formatter hands back is not
    // consulted then.
    if (verdict != Verdict::Refused)
        EXPECT_EQ(selection.location + selection.length, edit.caret);
}

TEST(Formatters, textFieldFormatterCapsTheLength)
{
    // Worked row: "abcde" with "d" selected ({3,1}) and "XY" typed becomes "abcXYe", six
    // characters. The cap of 5 cuts it to "abcXY" and the caret ends at 5. In the last row the
    // caret at 5 sits inside the kept "xxxxx", so it stays at 5.
    const Edit edits[] = {
        {"nominal: within the cap", 5, 0, "abc", {3, 0}, "abcd", {4, 0}, Verdict::Accepted, "abcd", 4},
        {"paste past the cap is cut", 5, 0, "abc", {3, 0}, "abcdefgh", {8, 0}, Verdict::Replaced, "abcde", 5},
        {"typing into a full field is refused", 5, 0, "abcde", {5, 0}, "abcdef", {6, 0}, Verdict::Refused, "abcde", 0},
        {"two characters over a selection are cut", 5, 0, "abcde", {3, 1}, "abcXYe", {5, 0}, Verdict::Replaced, "abcXY", 5},
        {"a caret within the kept text stays", 5, 0, "abc", {0, 0}, "xxxxxabc", {5, 0}, Verdict::Replaced, "xxxxx", 5},
    };
    TextFieldFormatter formatter;
    // The default cap is checked before the cap of 5 is set for the rows.
    EXPECT_EQ(formatter.maximumTextLength(), 2147483646u);
    formatter.setMaximumTextLength(5);
    for (const Edit &edit : edits)
        check(formatter, edit);
    // The object value of a text field is the string itself, passed through unchanged.
    QVariant value;
    EXPECT_TRUE(formatter.getObjectValue(&value, QStringLiteral("text")));
    EXPECT_EQ(value.toString(), QStringLiteral("text"));
}

TEST(Formatters, onlyIntegerValueFormatterKeepsWholeNumbersWithinBothLimits)
{
    // Worked row: "50000" is over the cap of 3 and is shortened from the end. "500" is still above
    // the maximum of 100, and "50" passes, so the verdict is Replaced with the caret at 2. A
    // maximum of 0 lets only "0" through, while a cap of 0 leaves only the value check.
    const Edit edits[] = {
        {"nominal: a number", 3, 100, "4", {1, 0}, "42", {2, 0}, Verdict::Accepted, "42", 2},
        {"empty is accepted", 3, 100, "4", {0, 1}, "", {0, 0}, Verdict::Accepted, "", 0},
        {"a letter is refused", 3, 100, "4", {1, 0}, "4a", {2, 0}, Verdict::Refused, "4", 0},
        {"above the maximum is refused", 3, 100, "15", {2, 0}, "150", {3, 0}, Verdict::Refused, "15", 0},
        {"the maximum itself", 3, 100, "10", {2, 0}, "100", {3, 0}, Verdict::Accepted, "100", 3},
        {"a long paste is shortened until it fits", 3, 100, "", {0, 0}, "50000", {5, 0}, Verdict::Replaced, "50", 2},
        {"a paste that never fits", 3, 100, "", {0, 0}, "x9", {2, 0}, Verdict::Refused, "", 0},
        {"typing into a full field is refused", 3, 99999, "123", {3, 0}, "1234", {4, 0}, Verdict::Refused, "123", 0},
        {"no maximum: a number above 0 is refused", 3, 0, "", {0, 0}, "5", {1, 0}, Verdict::Refused, "", 0},
        {"no maximum: 0 is accepted", 3, 0, "", {0, 0}, "0", {1, 0}, Verdict::Accepted, "0", 1},
        {"no cap: only the value counts", 0, 1000000, "", {0, 0}, "123456", {6, 0}, Verdict::Accepted, "123456", 6},
    };
    for (const Edit &edit : edits) {
        // A fresh formatter for each row, so one row's cap and maximum never carry over to the
        // next.
        OnlyIntegerValueFormatter formatter;
        formatter.setMaximumTextLength(edit.cap);
        formatter.setMaximum(edit.maximum);
        check(formatter, edit);
    }
}

// The length step alone: "12345" over a cap of 3 gives Replaced, handing back "123" and a caret at
// 3 through the two out-pointers. The refusing call passes null out-pointers.
TEST(Formatters, lengthStepHandsItsResultBack)
{
    OnlyIntegerValueFormatter formatter;
    QString cut;
    Range selection;
    EXPECT_EQ(int(formatter.isPartialStringLengthValid(QStringLiteral("12345"), Range{5, 0}, &cut, &selection,
                                                       QString(), Range{0, 0}, 3)),
              int(Verdict::Replaced));
    EXPECT_EQ(cut, QStringLiteral("123"));
    EXPECT_EQ(selection, (Range{3, 0}));
    EXPECT_EQ(int(formatter.isPartialStringLengthValid(QStringLiteral("1234"), Range{4, 0}, nullptr, nullptr,
                                                       QStringLiteral("123"), Range{3, 0}, 3)),
              int(Verdict::Refused));
}

// The formatters as validators of a real field: typing and pasting through its events.
TEST(Formatters, onALineEditTypingIsRefusedAndPastesAreCut)
{
    QLineEdit field;
    TextFieldFormatter text;
    text.setMaximumTextLength(5);
    // From here on the formatter validates every change the field receives, whether typed or
    // inserted.
    text.attachTo(&field);
    field.show();
    QTest::keyClicks(&field, QStringLiteral("abc"));
    // "abc" plus "defgh" is eight characters, cut to the cap of 5, with the cursor left at the end
    // of the kept text.
    field.insert(QStringLiteral("defgh")); // as a paste
    EXPECT_EQ(field.text(), QStringLiteral("abcde"));
    EXPECT_EQ(field.cursorPosition(), 5);
    // A keystroke into the full five-character field is refused and the text stays.
    QTest::keyClick(&field, Qt::Key_Z);
    EXPECT_EQ(field.text(), QStringLiteral("abcde"));
    // Selects "d"; inserting "XY" over it proposes "abcXYe", which the cap cuts to "abcXY", as in
    // the table.
    field.setSelection(3, 1);
    field.insert(QStringLiteral("XY"));
    EXPECT_EQ(field.text(), QStringLiteral("abcXY"));

    QLineEdit number;
    OnlyIntegerValueFormatter integer;
    integer.setMaximumTextLength(3);
    integer.setMaximum(100);
    integer.attachTo(&number);
    number.show();
    // The letter is refused on its own keystroke, so the digits on either side of it still arrive.
    QTest::keyClicks(&number, QStringLiteral("4a2"));
    EXPECT_EQ(number.text(), QStringLiteral("42"));
    number.selectAll();
    // With everything selected the paste replaces the whole text; "500" exceeds the maximum, so it
    // is shortened to "50".
    number.insert(QStringLiteral("50000"));
    EXPECT_EQ(number.text(), QStringLiteral("50"));
}

} // namespace
