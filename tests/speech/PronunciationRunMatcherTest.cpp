// The run matcher finds, in each run of a tagged text, exactly the matches that
// PronunciationsUtils finds in the run's own string.
#include <gtest/gtest.h>

#include "speech/PronunciationRunMatcher.h"
#include "speech/PronunciationsUtils.h"

#include <algorithm>

using namespace orvane;
using platform::Range;

namespace {

QStringList printed(AppliedPronunciationList list)
{
    std::sort(list.begin(), list.end(), [](const AppliedPronunciation &a, const AppliedPronunciation &b) {
        return a.range().location < b.range().location;
    });
    QStringList out;
    for (const AppliedPronunciation &a : list)
        out << QStringLiteral("%1+%2:%3").arg(a.range().location).arg(a.range().length).arg(a.pronunciation()->originalText());
    return out;
}

/// The runs between U+FFFC characters (and the ends of the text).
std::vector<Range> runsOf(const QString &text)
{
    std::vector<Range> runs;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == QChar(0xFFFC)) {
            if (i > start)
                runs.push_back(Range{uint64_t(start), uint64_t(i - start)});
            start = i + 1;
        }
    }
    return runs;
}

} // namespace

TEST(PronunciationRunMatcherTest, sameMatchesAsEachRunOnItsOwn)
{
    const PronunciationList entries = {
        Pronunciation::create(QStringLiteral("Dr"), QStringLiteral("Doctor"), nullptr),
        Pronunciation::create(QStringLiteral("dr who"), QStringLiteral("the doctor"), nullptr),
        Pronunciation::create(QStringLiteral("NASA"), QStringLiteral("nasa"), nullptr),
        Pronunciation::create(QStringLiteral("straße"), QStringLiteral("strasse"), nullptr),
        Pronunciation::create(QStringLiteral("&"), QStringLiteral("and"), nullptr),
        Pronunciation::create(QStringLiteral("C++"), QStringLiteral("C plus plus"), nullptr),
        Pronunciation::create(QStringLiteral("e.g."), QStringLiteral("for example"), nullptr),
        Pronunciation::create(QStringLiteral("who"), QString(), nullptr),
    };
    const QString tag(QChar(0xFFFC));
    const QString texts[] = {
        QStringLiteral("Dr Who met DR WHO and dr who."),
        QStringLiteral("Dr") + tag + QStringLiteral("Who") + tag + QStringLiteral(" NASA & nasa, Nasa"),
        QStringLiteral("Die STRASSE, die Straße und die straße") + tag + QStringLiteral("C++ e.g. C++11"),
        tag + QStringLiteral("& &&") + tag + tag + QStringLiteral("Drwho dr") + tag,
        QStringLiteral("Ünïcödé Dr. who? — Dr\u00A0Who"),
        QString(),
    };
    for (const QString &text : texts) {
        PronunciationRunMatcher matcher(text);
        for (const Range run : runsOf(text)) {
            const QString own = text.mid(qsizetype(run.location), qsizetype(run.length));
            EXPECT_EQ(printed(matcher.match(entries, run)), printed(PronunciationsUtils::appliedPronunciations(entries, own)))
                << qPrintable(own);
        }
    }
}

TEST(PronunciationRunMatcherTest, runsCutInsideTheTextAreMatchedOnTheirOwn)
{
    const PronunciationList entries = {Pronunciation::create(QStringLiteral("cat"), QStringLiteral("kitty"), nullptr)};
    const QString text = QStringLiteral("concatenate cat");
    PronunciationRunMatcher matcher(text);
    // "cat" inside "concatenate" is a word of the run (3, 3) on its own.
    EXPECT_EQ(printed(matcher.match(entries, Range{3, 3})), QStringList{QStringLiteral("0+3:cat")});
    EXPECT_EQ(printed(matcher.match(entries, Range{0, 15})), QStringList{QStringLiteral("12+3:cat")});
    EXPECT_TRUE(matcher.match(entries, Range{10, 100}).isEmpty()); // outside the text
    EXPECT_TRUE(matcher.match({}, Range{0, 15}).isEmpty());
}

TEST(PronunciationRunMatcherTest, runsAskedOutOfOrderFindTheSameMatches)
{
    const PronunciationList entries = {Pronunciation::create(QStringLiteral("dr who"), QStringLiteral("the doctor"), nullptr),
                                       Pronunciation::create(QStringLiteral("cat"), QStringLiteral("kitty"), nullptr)};
    const QString tag(QChar(0xFFFC));
    const QString text = QStringLiteral("a cat") + tag + QStringLiteral("dr who, cat") + tag + QStringLiteral("Dr Who") + tag;
    const std::vector<Range> runs = runsOf(text);
    PronunciationRunMatcher forward(text);
    QList<QStringList> expected;
    for (const Range run : runs)
        expected << printed(forward.match(entries, run));
    EXPECT_EQ(expected, (QList<QStringList>{{QStringLiteral("2+3:cat")},
                                            {QStringLiteral("0+6:dr who"), QStringLiteral("8+3:cat")},
                                            {QStringLiteral("0+6:dr who")}}));
    // Back to front, and one run again: the walk over the words starts again.
    PronunciationRunMatcher backward(text);
    for (size_t i = runs.size(); i-- > 0;)
        EXPECT_EQ(printed(backward.match(entries, runs[i])), expected[qsizetype(i)]) << i;
    EXPECT_EQ(printed(backward.match(entries, runs[1])), expected[1]);
}

// Runs of Latin-1 text have their words found without ICU, the others with it:
// both kinds, side by side in one text, give what the run's own string gives,
// appended in text order to the matches of the runs before.
TEST(PronunciationRunMatcherTest, latin1RunsAndOtherRunsMatchAsOnTheirOwn)
{
    const PronunciationList entries = {
        Pronunciation::create(QStringLiteral("new york"), QStringLiteral("NY"), nullptr),
        Pronunciation::create(QStringLiteral("york city"), QStringLiteral("YC"), nullptr),
        Pronunciation::create(QStringLiteral("new"), QStringLiteral("knew"), nullptr),
        Pronunciation::create(QStringLiteral("NASA"), QStringLiteral("nasa"), nullptr),
        Pronunciation::create(QStringLiteral("café"), QStringLiteral("cafe"), nullptr),
        Pronunciation::create(QStringLiteral("Ærø"), QStringLiteral("airy"), nullptr),
        Pronunciation::create(QStringLiteral("3.14"), QStringLiteral("pi"), nullptr),
        Pronunciation::create(QStringLiteral("e.g"), QStringLiteral("for example"), nullptr),
        Pronunciation::create(QStringLiteral("x_y"), QStringLiteral("ex why"), nullptr),
        Pronunciation::create(QStringLiteral("@home"), QStringLiteral("at home"), nullptr),
        Pronunciation::create(QStringLiteral("l·l"), QStringLiteral("ll"), nullptr),
        Pronunciation::create(QStringLiteral("#tag"), QStringLiteral("hashtag"), nullptr),
        Pronunciation::create(QStringLiteral("don"), QStringLiteral("dawn"), nullptr),
        Pronunciation::create(QStringLiteral("😀 smile"), QStringLiteral("grin"), nullptr),
    };
    const QString tag(QChar(0xFFFC));
    const QString texts[] = {
        // Overlapping entries and case.
        QStringLiteral("New York City, new york city, NEW YORK; NASA nasa Nasa newyork new,york new;york"),
        // Diacritics, precomposed (Latin-1) and combining (not).
        QStringLiteral("Café CAFÉ cafés") + tag + QStringLiteral("cafe\u0301 café") + tag + QStringLiteral("ærø ÆRØ"),
        // Words with middle characters: whole words only.
        QStringLiteral("3.14 3.145 13.14 e.g e.g. e.gx x_y x_yz _x_y @home a@home l·l l·lx don't don"),
        // Words touching tags, and symbol entries between words.
        tag + QStringLiteral("new") + tag + QStringLiteral("york") + tag + QStringLiteral("#tag ##tag #tags") + tag,
        // Surrogate pairs, a soft hyphen and a dash: these runs are for ICU.
        QStringLiteral("😀 smile new 😀york") + tag + QStringLiteral("new\u00ADyork new york") + tag +
            QStringLiteral("New York — NASA"),
        // The same words once with and once without a character past Latin-1.
        QStringLiteral("e.g 3.14 new york café") + tag + QStringLiteral("e.g 3.14 new york café \u2014"),
    };
    const auto byLocation = [](const AppliedPronunciation &a, const AppliedPronunciation &b) {
        return a.range().location < b.range().location;
    };
    for (const QString &text : texts) {
        // One array for the whole text, as a pass keeps it: each run's matches
        // are appended in text order.
        std::vector<AppliedPronunciation> all;
        PronunciationRunMatcher matcher(text);
        for (const Range run : runsOf(text)) {
            const size_t first = all.size();
            matcher.match(entries, run, all);
            const auto found = all.cbegin() + ptrdiff_t(first);
            EXPECT_TRUE(std::is_sorted(found, all.cend(), byLocation));
            const QString own = text.mid(qsizetype(run.location), qsizetype(run.length));
            EXPECT_EQ(printed(AppliedPronunciationList(found, all.cend())),
                      printed(PronunciationsUtils::appliedPronunciations(entries, own)))
                << qPrintable(own);
        }
    }
}
