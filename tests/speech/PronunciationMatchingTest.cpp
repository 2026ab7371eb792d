/*
 * Checks how PronunciationsUtils chooses which pronunciation entries apply to a text. The rules
 * covered are whole-word matching, case rules, voice priority, overlap resolution, symbols,
 * non-ASCII text with UTF-16 ranges, and a large input. makeEntries builds entries from literal
 * specs. applied() turns the result into "match→replacement" strings sorted by position, so one
 * table of named rows can state each rule compactly. Later tests call the lower steps directly:
 * trying every entry at one word location, and the overlap rule over a given list of candidates.
 */
#include <gtest/gtest.h>

#include "speech/PronunciationsUtils.h"

using namespace orvane;
using platform::Range;

namespace {

// A null voice makes an entry for every voice.
struct EntrySpec {
    const char *original;
    const char *custom;
    const char *voice = nullptr; // limited to this voice
};

// Entries keep the order given, and some rows rely on that order to break ties.
PronunciationList makeEntries(std::initializer_list<EntrySpec> specs)
{
    PronunciationList list;
    for (const EntrySpec &spec : specs) {
        const OVVoiceIdentifierPtr voice =
            spec.voice ? OVVoiceIdentifier::create(QString::fromUtf8(spec.voice), QString(), 0, QStringLiteral("V"))
                       : nullptr;
        list << Pronunciation::create(QString::fromUtf8(spec.original), QString::fromUtf8(spec.custom), voice);
    }
    return list;
}

/// "matched text→replacement" for each applied entry, in text order.
QStringList applied(const PronunciationList &entries, const QString &text)
{
    AppliedPronunciationList result = PronunciationsUtils::appliedPronunciations(entries, text);
    // The result comes back in priority order, as the next test shows, so it is sorted by position
    // to let rows list matches as they read in the text.
    std::sort(result.begin(), result.end(), [](const AppliedPronunciation &a, const AppliedPronunciation &b) {
        return a.range().location < b.range().location;
    });
    QStringList out;
    for (const AppliedPronunciation &a : result)
        out << text.mid(qsizetype(a.range().location), qsizetype(a.range().length)) + u"→"_qs +
                   a.pronunciation()->customPronunciation();
    return out;
}

// An empty expected list means no entry applies to the text.
struct MatchRow {
    const char *name;
    PronunciationList entries;
    const char *text;
    QStringList expected;
};

} // namespace

TEST(PronunciationMatchingTest, Rules)
{
    // Each row is checked on its own. The prefix of a row's name groups it under the rule it
    // exercises.
    const MatchRow rows[] = {
        {"nominal: longer entry wins over the word inside it", makeEntries({{"new york", "NY"}, {"York", "Y"}}),
         "I love New York.", {"New York→NY"}},
        {"nominal: shorter entry alone applies", makeEntries({{"York", "Y"}}), "I love New York.", {"York→Y"}},
        {"nominal: a match may end after punctuation between words", makeEntries({{"Mr.", "mister"}}), "Mr. Smith",
         {"Mr.→mister"}},
        {"robustness: a match may not end inside a word", makeEntries({{"new yo", "x"}}), "New York", {}},
        {"robustness: an entry is tried only at a word equal to its first word", makeEntries({{"sm", "x"}}),
         "Smith smiles sm", {"sm→x"}},
        {"robustness: no match inside a word", makeEntries({{"cat", "x"}}), "concatenate cats", {}},
        {"case: lower-case entry ignores case", makeEntries({{"cat", "k"}}), "Cat CAT cat cAt",
         {"Cat→k", "CAT→k", "cat→k", "cAt→k"}},
        {"case: entry with a capital matches exactly", makeEntries({{"Cat", "k"}}), "Cat CAT cat", {"Cat→k"}},
        {"voice: the entry for the reading voice beats the one for every voice",
         makeEntries({{"tomato", "all"}, {"tomato", "mine", "v1"}}), "a tomato", {"tomato→mine"}},
        {"case: a case-sensitive entry beats a case-insensitive one of equal length",
         makeEntries({{"us", "lower"}, {"US", "upper"}}), "the US and us", {"US→upper", "us→lower"}},
        {"overlap: equal length, the earlier wins", makeEntries({{"ab c", "1"}, {"c de", "2"}}), "ab c de",
         {"ab c→1"}},
        {"overlap: equal under every rule, the first given wins", makeEntries({{"ab", "1"}, {"ab", "2"}}), "ab",
         {"ab→1"}},
        {"symbol: '&' between two words", makeEntries({{"&", "and"}}), "salt & pepper", {"&→and"}},
        {"symbol: '&' after the last word is not examined", makeEntries({{"&", "and"}}), "salt &", {}},
        {"symbol: '&' inside a word run of punctuation", makeEntries({{"&", "and"}}), "R&D", {"&→and"}},
        {"symbol: an entry beginning with a space never matches", makeEntries({{" x", "y"}}), "a x b", {}},
        {"symbol: an entry of punctuation then a word", makeEntries({{"#1", "number one"}}), "we are #1 now",
         {"#1→number one"}},
        {"multi-word: separators must be as in the entry", makeEntries({{"new york", "NY"}}),
         "new  york, new-york, New York", {"New York→NY"}},
        {"multi-word: separators compared ignoring case", makeEntries({{"a.b", "x"}}), "A.B", {"A.B→x"}},
        {"non-ASCII: accented words and case folding", makeEntries({{"café", "cafe"}, {"Über", "ueber"}}),
         "CAFÉ über Über", {"CAFÉ→cafe", "Über→ueber"}},
        {"non-ASCII: Greek sigma", makeEntries({{"σοφια", "sofia"}}), "Η ΣΟΦΙΑ.", {"ΣΟΦΙΑ→sofia"}},
        {"non-ASCII: surrogate pairs keep UTF-16 ranges", makeEntries({{"𝒜lpha", "A"}, {"x", "X"}}),
         "𝒜lpha x", {"𝒜lpha→A", "x→X"}},
        {"non-ASCII: ideographs split by the dictionary", makeEntries({{"東京", "Tokyo"}}), "東京へ", {"東京→Tokyo"}},
        {"empty: no words", makeEntries({{"&", "and"}}), " & ... ", {}},
        {"empty: an empty replacement still applies", makeEntries({{"um", ""}}), "so um yes", {"um→"}},
        {"empty: an empty original text never matches", makeEntries({{"", "x"}}), "a b", {}},
        {"commands in replacements stay as they are", makeEntries({{"pause", "[[slnc 500]]"}}), "a pause",
         {"pause→[[slnc 500]]"}},
    };
    // The row name is streamed into the failure message so a failing rule can be found.
    for (const MatchRow &row : rows)
        EXPECT_EQ(applied(row.entries, QString::fromUtf8(row.text)), row.expected) << row.name;
}

TEST(PronunciationMatchingTest, ResultIsInPriorityOrderWithUtf16Ranges)
{
    // In "a b c x é d", "a b c" covers 0 to 5 and "é d" starts at 8. "b" lies inside the first
    // match and "d" inside the second, so both lose.
    const PronunciationList entries = makeEntries({{"b", "1"}, {"a b c", "2"}, {"d", "3"}, {"é d", "4"}});
    const AppliedPronunciationList result =
        PronunciationsUtils::appliedPronunciations(entries, QStringLiteral("a b c x é d"));
    // The longer match, of length 5, comes before the one of length 3.
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result[0].range(), (Range{0, 5}));
    EXPECT_EQ(result[0].pronunciation(), entries[1]); // the entry itself, not a copy
    EXPECT_EQ(result[1].range(), (Range{8, 3}));
    // The description prints "(null)" for an entry with no voice.
    EXPECT_EQ(result[1].description(),
              "Range - {8, 3}  OriginalText - 'é d'  CustomPronunciation - '4'  VoiceIdentifier - (null)");

    // Both no entries and a null text give an empty result.
    EXPECT_TRUE(PronunciationsUtils::appliedPronunciations({}, QStringLiteral("a b")).isEmpty());
    EXPECT_TRUE(PronunciationsUtils::appliedPronunciations(entries, QString()).isEmpty());
}

TEST(PronunciationMatchingTest, TryingEntriesAtOneLocation)
{
    // Every entry that fits at the location is returned; the end check walks the
    // words from the current one.
    const QString text = QStringLiteral("New York City");
    // The word ranges for "New", "York" and "City".
    const QList<Range> tokens{{0, 3}, {4, 4}, {9, 4}};
    const PronunciationList entries = makeEntries({{"new", "1"}, {"new york", "2"}, {"new yo", "3"}, {"New York City!", "4"},
                                                   {"NEW", "5"}});
    const AppliedPronunciationList found =
        PronunciationsUtils::appliedPronunciationForString(text, 0, entries, tokens, 0);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].pronunciation(), entries[0]);
    EXPECT_EQ(found[1].pronunciation(), entries[1]);
    // A location beyond the text finds nothing.
    EXPECT_TRUE(PronunciationsUtils::appliedPronunciationForString(text, 99, entries, tokens, 0).isEmpty());
}

TEST(PronunciationMatchingTest, OverlapRuleOnCandidates)
{
    const PronunciationList e = makeEntries({{"abc", "1"}, {"bcd", "2"}, {"cd", "3"}, {"x", "4"}, {"ab", "5", "v"}});
    // The candidates are given out of order, so the rule has to order them itself.
    const AppliedPronunciationList candidates{
        AppliedPronunciation({3, 2}, e[2]), AppliedPronunciation({1, 3}, e[1]), AppliedPronunciation({0, 3}, e[0]),
        AppliedPronunciation({5, 1}, e[3]), AppliedPronunciation({0, 2}, e[4]), AppliedPronunciation({4, 2}, e[2])};
    const AppliedPronunciationList kept = PronunciationsUtils::nonOverlapedAppliedPronunciations(candidates);
    // abc@0 first (longest, earliest); bcd overlaps; cd@3 fits; ab@0 overlaps; cd@4 overlaps cd@3; x@5 fits.
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept[0].range(), (Range{0, 3}));
    EXPECT_EQ(kept[1].range(), (Range{3, 2}));
    EXPECT_EQ(kept[2].range(), (Range{5, 1}));
}

TEST(PronunciationMatchingTest, ManyEntriesAndALongText)
{
    // Thousands of keyed entries and a long text: each word is looked up once.
    PronunciationList entries;
    // Entries word0 to word4999, plus "&".
    for (int i = 0; i < 5000; ++i)
        entries << Pronunciation::create(QStringLiteral("word%1").arg(i), QStringLiteral("w%1").arg(i), nullptr);
    entries << Pronunciation::create(QStringLiteral("&"), QStringLiteral("and"), nullptr);
    QString text;
    // Word numbers cycle from 0 to 6999, so only numbers below 5000 have an entry.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("word%1 & ").arg(i % 7000);
    text += QStringLiteral("end");
    const AppliedPronunciationList result = PronunciationsUtils::appliedPronunciations(entries, text);
    qsizetype words = 0;
    // 5000 words in each of the first two cycles and 5000 of the last 6000, so 15000 words match.
    // Each of the 20000 "&" sits between words, giving 35000 matches in all.
    for (int i = 0; i < 20000; ++i)
        words += (i % 7000) < 5000;
    EXPECT_EQ(result.size(), words + 20000);
}
