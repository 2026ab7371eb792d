/*
 * Runs table-driven checks on TextAnalyzeUtils: intersecting two ranges, finding the word,
 * sentence or paragraph around, before or after a caret or selection, the option-driven
 * rangeInString, and the blank-text check. Each search case is a SearchRow that names a function
 * pointer, a starting range and the expected range. runSearches calls every row against one shared
 * text under SCOPED_TRACE, so a failure reports the row's name. A Range is a location and a length
 * in UTF-16 units, and NotFoundRange marks that nothing was found.
 */
#include <gtest/gtest.h>

#include "text/TextAnalyzeUtils.h"

using namespace orvane;
using namespace Qt::StringLiterals;
using platform::NotFoundRange;
using platform::Range;

namespace {

using Search = Range (*)(const QString &, Range);

// One case for runSearches: name labels failures, and search can be any static TextAnalyzeUtils
// function that matches the Search signature.
struct SearchRow {
    const char *name;
    Search search;
    Range from;
    Range expected;
};

// Rows run in order against the same text, and a failing row does not stop later rows because the
// check is EXPECT_EQ rather than ASSERT_EQ.
void runSearches(const QString &text, std::initializer_list<SearchRow> rows)
{
    for (const SearchRow &row : rows) {
        SCOPED_TRACE(row.name);
        const Range found = row.search(text, row.from);
        // Prints the found range's location and length after gtest's own failure message, so a
        // mismatch shows the actual numbers.
        EXPECT_EQ(found, row.expected) << "got {" << found.location << ", " << found.length << "}";
    }
}

} // namespace

TEST(TextAnalyzeUtils, intersectionRange)
{
    struct Row { const char *name; Range a, b, expected; };
    // In these rows a zero-length caret meets a range at its start or inside it but not at its
    // end, two carets never meet, and ranges that share only an end point do not meet; for
    // example, {4,6} spans 4..10 and {2,3} spans 2..5, so the overlap starts at 4 with length
    // 5−4=1.
    const Row rows[] = {
        {"caret at 0 meets a range starting there", {0, 5}, {0, 0}, {0, 0}},
        {"caret right after the end does not meet", {2, 3}, {5, 0}, NotFoundRange},
        {"caret inside", {2, 3}, {4, 0}, {4, 0}},
        {"caret at the start, given first", {2, 0}, {2, 3}, {2, 0}},
        {"two carets at 0", {0, 0}, {0, 0}, NotFoundRange},
        {"touching ranges", {0, 5}, {5, 3}, NotFoundRange},
        {"contained range", {0, 10}, {3, 4}, {3, 4}},
        {"same end", {0, 5}, {3, 2}, {3, 2}},
        {"overlap in either order", {4, 6}, {2, 3}, {4, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // a is always passed first; the "either order" row puts the later-starting range first to
        // cover that case.
        EXPECT_EQ(OVIntersectionRange(row.a, row.b), row.expected);
    }
}

TEST(TextAnalyzeUtils, words)
{
    // Hello (0,5) world (7,5) How (14,3) are (18,3) you (22,3) Fine (27,4); length 32.
    const QString text = u"Hello, world! How are you?\nFine."_s;
    using T = TextAnalyzeUtils;
    // Previous goes back to the word before only when the caret sits at a word's start, and
    // returns the enclosing word when the caret is inside one. Current returns the word that ends
    // at the caret (5 → "Hello", 12 → "world", 17 → "How"). A selection {3,6} covers 3..9 and
    // returns "Hello", the first word it touches.
    runSearches(text, {
        {"previous, caret at the end: the last word", T::rangeOfPreviousWordInString, {32, 0}, {27, 4}},
        {"previous, caret at a word's start: the word before", T::rangeOfPreviousWordInString, {7, 0}, {0, 5}},
        {"previous, caret inside a word: that word", T::rangeOfPreviousWordInString, {9, 0}, {7, 5}},
        {"previous, caret at the text's start: none", T::rangeOfPreviousWordInString, {0, 0}, NotFoundRange},
        {"next, caret inside a word: the word after", T::rangeOfNextWordInString, {9, 0}, {14, 3}},
        {"next, at the last word: none", T::rangeOfNextWordInString, {28, 0}, NotFoundRange},
        {"current, caret in the punctuation after a word", T::rangeOfCurrentWordInString, {5, 0}, {0, 5}},
        {"current, caret right after a word's end", T::rangeOfCurrentWordInString, {12, 0}, {7, 5}},
        {"current, caret in the white space between words", T::rangeOfCurrentWordInString, {17, 0}, {14, 3}},
        {"current, a selection: the first word it touches", T::rangeOfCurrentWordInString, {3, 6}, {0, 5}},
        {"current, caret at the end: none", T::rangeOfCurrentWordInString, {32, 0}, NotFoundRange},
        {"current, caret beyond the end: none", T::rangeOfCurrentWordInString, {40, 0}, NotFoundRange},
    });
}

TEST(TextAnalyzeUtils, wordsAroundSurrogatePairs)
{
    // An emoji is a surrogate pair and no word: "Hi" (3,2) "there" (9,5).
    const QString text = u"\U0001F600 Hi \U0001F600 there"_s;
    using T = TextAnalyzeUtils;
    // Each emoji takes two UTF-16 units. A caret at 1 splits the first pair, yet the current word
    // is still "Hi" at 3, and previous from 7, inside the second emoji, returns "Hi".
    runSearches(text, {
        {"current, caret between the two halves of the emoji", T::rangeOfCurrentWordInString, {1, 0}, {3, 2}},
        {"next", T::rangeOfNextWordInString, {4, 0}, {9, 5}},
        {"previous from the emoji between the words", T::rangeOfPreviousWordInString, {7, 0}, {3, 2}},
        {"previous at the end", T::rangeOfPreviousWordInString, {14, 0}, {9, 5}},
    });
}

TEST(TextAnalyzeUtils, sentences)
{
    // "Hello, world!" (0,13) in (0,14); "How are you?" (14,12) in (14,13); "Fine." (27,5).
    const QString text = u"Hello, world! How are you?\nFine."_s;
    using T = TextAnalyzeUtils;
    // Sentence ranges stop before the space or newline that follows them. A caret at 13, on the
    // space, therefore belongs to the sentence before it, and previous from inside a sentence
    // returns that same sentence.
    runSearches(text, {
        {"current", T::rangeOfCurrentSentenceInString, {20, 0}, {14, 12}},
        {"current, caret in the space after a sentence", T::rangeOfCurrentSentenceInString, {13, 0}, {0, 13}},
        {"next", T::rangeOfNextSentenceInString, {3, 0}, {14, 12}},
        {"next after the last: none", T::rangeOfNextSentenceInString, {27, 0}, NotFoundRange},
        {"previous from inside: the same sentence", T::rangeOfPreviousSentenceInString, {20, 0}, {14, 12}},
        {"previous from a sentence's start", T::rangeOfPreviousSentenceInString, {14, 0}, {0, 13}},
        {"previous at the end", T::rangeOfPreviousSentenceInString, {32, 0}, {27, 5}},
    });
}

TEST(TextAnalyzeUtils, paragraphs)
{
    // "First para." (0,11) + CR LF; empty (13,0) + CR LF; "Second para." (15,12) + LF;
    // blanks (28,3) + LF; "Third." (32,6).
    const QString text = u"First para.\r\n\r\nSecond para.\n   \nThird."_s;
    using T = TextAnalyzeUtils;
    // CR LF counts as one break, so caret 12 between CR and LF still belongs to "First para.". The
    // empty line at 13 and the blank line at 28 are not paragraphs: current and next move forward
    // past them, and previous from 29 goes back to "Second para.".
    runSearches(text, {
        {"current on an empty line: the next paragraph", T::rangeOfCurrentParagraphInString, {13, 0}, {15, 12}},
        {"current between CR and LF", T::rangeOfCurrentParagraphInString, {12, 0}, {0, 11}},
        {"next skips empty paragraphs", T::rangeOfNextParagraphInString, {2, 0}, {15, 12}},
        {"next after the last: none", T::rangeOfNextParagraphInString, {33, 0}, NotFoundRange},
        {"previous from inside", T::rangeOfPreviousParagraphInString, {20, 0}, {15, 12}},
        {"previous from a paragraph's start skips the empty one", T::rangeOfPreviousParagraphInString, {15, 0},
         {0, 11}},
        {"previous from a line of blanks", T::rangeOfPreviousParagraphInString, {29, 0}, {15, 12}},
        {"previous at the end", T::rangeOfPreviousParagraphInString, {38, 0}, {32, 6}},
    });
}

TEST(TextAnalyzeUtils, commonSearchOptions)
{
    const QString text = u"one two three"_s;
    using T = TextAnalyzeUtils;
    struct Row { const char *name; Range from; uint64_t options; bool findNext; Range expected; };
    // Going by the row names, unit 3 means words. With findNext false the result is the current
    // word at 4, "two" (4..7). With 0x100 set and findNext true the result is the word before,
    // "one". A 0x200 bit changes nothing, and units 0 and 2 find nothing.
    const Row rows[] = {
        {"words forward", {4, 0}, 3, false, {4, 3}},
        {"words in reverse", {4, 0}, 3 | 0x100, true, {0, 3}},
        {"other option bits are ignored", {4, 0}, 3 | 0x200, false, {4, 3}},
        {"unit 2 is no unit", {4, 0}, 2, false, NotFoundRange},
        {"unit 0 is no unit", {4, 0}, 0x100, false, NotFoundRange},
        {"from not found", NotFoundRange, 3, false, NotFoundRange},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(T::rangeInString(text, row.from, row.options, row.findNext), row.expected);
    }
    // Each search listed here returns NotFoundRange for an empty text and for a starting range
    // that is itself NotFoundRange.
    for (Search search : {&T::rangeOfPreviousWordInString, &T::rangeOfNextSentenceInString,
                          &T::rangeOfCurrentParagraphInString, &T::rangeOfPreviousParagraphInString}) {
        EXPECT_EQ(search(QString(), Range{0, 0}), NotFoundRange);
        EXPECT_EQ(search(text, NotFoundRange), NotFoundRange);
    }
}

TEST(TextAnalyzeUtils, isStringEmpty)
{
    EXPECT_TRUE(TextAnalyzeUtils::isStringEmpty(QString()));
    // White space of any kind counts as empty here: space, tab, CR, LF, the paragraph separator
    // U+2029 and the no-break space U+00A0.
    EXPECT_TRUE(TextAnalyzeUtils::isStringEmpty(u" \t\r\n\u2029\u00A0"_s));
    EXPECT_FALSE(TextAnalyzeUtils::isStringEmpty(u" a "_s));
    // A control tag's attachment character is content.
    EXPECT_FALSE(TextAnalyzeUtils::isStringEmpty(u"\uFFFC"_s));
}
