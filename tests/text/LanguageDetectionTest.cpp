/*
 * Tests how TextAnalyzeUtils detects languages. It maps codes onto an allowed list, cuts text into
 * sentence chunks, asks a language identifier about each chunk, and merges the answers into
 * LanguageSegment runs. For location queries it also picks detection windows around a character.
 * Most tests pass a ScriptedLanguageIdentifier that returns set answers per text and records every
 * text it was asked, so they check both the runs and which chunks were sent. The tests without an
 * identifier argument use the library's built-in identifier on real sentences.
 */
#include <gtest/gtest.h>

#include "platform/text/ScriptedLanguageIdentifier.h"
#include "text/TextAnalyzeUtils.h"

using namespace orvane;
using namespace Qt::StringLiterals;
using platform::Range;
using platform::ScriptedLanguageIdentifier;

namespace {

using Segments = QList<LanguageSegment>;

/// The range of `part` in `text` with everything up to the next part (the enclosing sentences).
Range spanOf(const QString &text, const QString &first, const QString &next = QString())
{
    // The range runs from where `first` starts to where `next` starts, or to the end of the text,
    // so it includes the space after a sentence. For "A. B." with first "A. " and next "B.", the
    // range is {0, 3}.
    const qsizetype start = text.indexOf(first);
    const qsizetype end = next.isNull() ? text.size() : text.indexOf(next);
    return Range{uint64_t(start), uint64_t(end - start)};
}

std::string describe(const std::optional<Segments> &segments)
{
    // Prints nullopt as "none" and otherwise each segment's description, for use in failure
    // messages.
    if (!segments)
        return "none";
    std::string out;
    for (const LanguageSegment &segment : *segments)
        out += segment.description().toStdString() + "; ";
    return out;
}

// English and German end with a space and French does not, so the concatenation has clean sentence
// boundaries and French ends the text.
const QString English = u"The weather is very nice today and we go for a walk. "_s;
const QString German = u"Das Wetter ist heute sehr schön und wir gehen spazieren. "_s;
const QString French = u"Le temps est très beau aujourd'hui et nous allons nous promener."_s;

} // namespace

TEST(LanguageSegment, description)
{
    // The description shows a null code as "(null)". A code containing "%1" prints as written, not
    // as a placeholder.
    EXPECT_EQ(LanguageSegment(Range{5, 10}, u"en"_s).description(),
              u"Class = 'LanguageSegment', Range = {5, 10}, LanguageCode = en"_s);
    LanguageSegment segment;
    segment.setRange(Range{0, 3});
    EXPECT_EQ(segment.description(), u"Class = 'LanguageSegment', Range = {0, 3}, LanguageCode = (null)"_s);
    segment.setLanguageCode(u"%1"_s);
    EXPECT_EQ(segment.description(), u"Class = 'LanguageSegment', Range = {0, 3}, LanguageCode = %1"_s);
}

TEST(LanguageDetection, languageForLanguageWithCode)
{
    struct Row { QString code; QStringList allowed; std::optional<QString> expected; };
    // Region suffixes with '-' or '_' fold to the base code, and trailing digits still match, but
    // "eng" and "e" do not. When the list holds both "en" and "en-US", whichever comes first
    // matches. An empty allowed list matches nothing.
    const Row rows[] = {
        {u"en-US"_s, {u"en"_s}, u"en"_s},
        {u"en_GB"_s, {u"en"_s}, u"en"_s},
        {u"en"_s, {u"en"_s}, u"en"_s},
        {u"eng"_s, {u"en"_s}, std::nullopt},
        {u"ena\u0308"_s, {u"en"_s}, std::nullopt},
        {u"en1"_s, {u"en"_s}, u"en"_s},
        {u"e"_s, {u"en"_s}, std::nullopt},
        {u"en-US"_s, {u"de"_s, u"en"_s}, u"en"_s},
        {u"en-US"_s, {u"en"_s, u"en-US"_s}, u"en"_s},
        {u"en-US"_s, {u"en-US"_s, u"en"_s}, u"en-US"_s},
        {u"zh-Hans"_s, {u"zh"_s}, u"zh"_s},
        {u"en"_s, {}, std::nullopt},
    };
    for (const Row &row : rows) {
        // Labels each failure with the code and allowed list of the row being checked.
        SCOPED_TRACE(row.code.toStdString() + " in " + row.allowed.join(u',').toStdString());
        EXPECT_EQ(TextAnalyzeUtils::languageForLanguageWithCode(row.code, row.allowed), row.expected);
    }
}

TEST(LanguageDetection, shortSentencesAreDetectedWithTheTextAfterThem)
{
    struct Row { const char *name; QString text; QStringList chunks; };
    // Short sentences are never asked about alone: at the start or in the middle they join the
    // text after them, and at the end they join the chunk before. Whitespace-only text is sent as
    // one chunk.
    const Row rows[] = {
        {"a short first sentence joins the next", u"Hi. This sentence is long enough."_s,
         {u"Hi. This sentence is long enough."_s}},
        {"a short sentence in the middle starts the next chunk",
         u"This is a long sentence. Hi. Yo. And another long one."_s,
         {u"This is a long sentence. "_s, u"Hi. Yo. And another long one."_s}},
        {"a short last sentence joins the chunk before", u"This is a long sentence. Hi."_s,
         {u"This is a long sentence. Hi."_s}},
        {"text without sentences is one chunk", u"  \n "_s, {u"  \n "_s}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedLanguageIdentifier fake;
        // The scripted identifier has no answers, so there is no result. Only the recorded chunks
        // are checked.
        EXPECT_FALSE(TextAnalyzeUtils::languageSegmentsForString(row.text, std::nullopt, fake));
        EXPECT_EQ(fake.askedTexts(), row.chunks);
    }
}

TEST(LanguageDetection, runMergingRules)
{
    const QString s1 = u"The first sentence is English. "_s;
    const QString s2 = u"The second one is unknown. "_s;
    const QString s3 = u"Der dritte Satz ist deutsch. "_s;
    const QString s4 = u"The fourth is English again."_s;
    const QString text = s1 + s2 + s3 + s4;
    // A null code leaves that sentence unanswered, while "und" is an explicit undetermined answer.
    // The two are used to test different merge rules.
    auto script = [&](const QStringList &codes) {
        auto fake = std::make_unique<ScriptedLanguageIdentifier>();
        const QStringList sentences{s1, s2, s3, s4};
        for (int i = 0; i < 4; ++i) {
            if (!codes[i].isNull())
                fake->setAnswer(sentences[i], codes[i]);
        }
        return fake;
    };
    const QString en = u"en"_s, de = u"de"_s, fr = u"fr"_s, und = u"und"_s;
    const Range r1 = spanOf(text, s1, s2), r2 = spanOf(text, s2, s3), r3 = spanOf(text, s3, s4),
                r4 = spanOf(text, s4);
    // Spans from a's start to b's end, for example join(r1, r2) covers the first two sentences.
    auto join = [](Range a, Range b) { return Range{a.location, b.end() - a.location}; };

    struct Row {
        const char *name;
        QStringList codes;
        std::optional<QStringList> allowed;
        std::optional<Segments> expected;
    };
    // Unanswered, undetermined or disallowed chunks join the run before them. Leading ones take
    // the first detected language. Adjacent chunks with the same code merge. With an allowed list,
    // "en-US" and "de_AT" fold to "en" and "de"; without one they stay as given. No determined
    // allowed chunk gives nullopt.
    const Row rows[] = {
        {"an undetermined chunk joins the run before it", {en, und, de, en}, QStringList{en, de},
         Segments{{join(r1, r2), en}, {r3, de}, {r4, en}}},
        {"text before the first detected chunk takes its language", {und, QString(), de, de}, std::nullopt,
         Segments{{Range{0, uint64_t(text.size())}, de}}},
        {"a disallowed language joins the run before it", {en, fr, de, de}, QStringList{en, de},
         Segments{{join(r1, r2), en}, {join(r3, r4), de}}},
        {"no restriction keeps every language", {en, fr, de, en}, std::nullopt,
         Segments{{r1, en}, {r2, fr}, {r3, de}, {r4, en}}},
        {"region codes are folded into the allowed code", {u"en-US"_s, en, u"de_AT"_s, en},
         QStringList{u"de"_s, en}, Segments{{join(r1, r2), en}, {r3, de}, {r4, en}}},
        {"region codes stay without a restriction", {u"en-US"_s, en, en, en}, std::nullopt,
         Segments{{r1, u"en-US"_s}, {join(r2, r4), en}}},
        {"only undetermined chunks: none", {und, und, QString(), und}, std::nullopt, std::nullopt},
        {"only disallowed languages: none", {fr, fr, fr, fr}, QStringList{en}, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto fake = script(row.codes);
        const std::optional<Segments> runs = TextAnalyzeUtils::languageSegmentsForString(text, row.allowed, *fake);
        EXPECT_EQ(runs, row.expected) << describe(runs);
    }
}

TEST(LanguageDetection, firstDeterminedTagOfAChunk)
{
    const QString text = u"Some words that are tagged word by word."_s;
    struct Row { const char *name; QStringList tags; std::optional<QString> code; };
    const Row rows[] = {
        {"the first tag that is not und", {u"und"_s, u"fr"_s, u"de"_s}, u"fr"_s},
        {"all und: und, which is no language", {u"und"_s, u"und"_s}, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QList<platform::IdentifiedLanguage> tags;
        for (int i = 0; i < row.tags.size(); ++i)
            tags.append({Range{uint64_t(i * 5), 4}, row.tags[i]});
        ScriptedLanguageIdentifier fake;
        fake.setAnswer(text, tags);
        const auto runs = TextAnalyzeUtils::languageSegmentsForString(text, std::nullopt, fake);
        const std::optional<QString> code = runs ? runs->first().languageCode() : std::nullopt;
        EXPECT_EQ(code, row.code);
    }
}

TEST(LanguageDetection, mixedLanguagesWithCld2)
{
    const QString text = English + German + French;
    const Range en = spanOf(text, English, German), de = spanOf(text, German, French), fr = spanOf(text, French);
    const QString enCode = u"en"_s, deCode = u"de"_s, frCode = u"fr"_s;

    // Uses the overload without an identifier argument, on real sentences.
    auto runs = TextAnalyzeUtils::languageSegmentsForString(text, std::nullopt);
    EXPECT_EQ(runs, (Segments{{en, enCode}, {de, deCode}, {fr, frCode}})) << describe(runs);

    runs = TextAnalyzeUtils::languageSegmentsForString(text, QStringList{enCode, frCode});
    // With only en and fr allowed, German joins the English run, so the first segment runs from 0
    // to where French starts.
    EXPECT_EQ(runs, (Segments{{Range{0, fr.location}, enCode}, {fr, frCode}})) << describe(runs);

    // No allowed language found, empty text, and text too short to detect each give nullopt.
    EXPECT_FALSE(TextAnalyzeUtils::languageSegmentsForString(text, QStringList{u"it"_s}));
    EXPECT_FALSE(TextAnalyzeUtils::languageSegmentsForString(QString(), std::nullopt));
    EXPECT_FALSE(TextAnalyzeUtils::languageSegmentsForString(u"ok"_s, std::nullopt));
}

TEST(LanguageDetection, languageAtALocationWithCld2)
{
    const QString text = English + German + French;
    const uint64_t length = uint64_t(text.size());
    const uint64_t inGerman = uint64_t(text.indexOf(u"heute"_s));
    struct Row { const char *name; QString text; uint64_t location; std::optional<QStringList> allowed;
                 std::optional<QString> code; };
    // A location equal to the length uses the last character, so it gives French, while length + 1
    // gives nothing. A disallowed German location widens back to English.
    const Row rows[] = {
        {"inside the English sentence", text, 3, std::nullopt, u"en"_s},
        {"inside the German sentence", text, inGerman, std::nullopt, u"de"_s},
        {"at the end: the last character", text, length, std::nullopt, u"fr"_s},
        {"beyond the end: none", text, length + 1, std::nullopt, std::nullopt},
        {"a disallowed language: widened back to the one before", text, inGerman,
         QStringList{u"en"_s, u"fr"_s}, u"en"_s},
        {"empty string: none", QString(), 0, std::nullopt, std::nullopt},
        {"nothing detectable: none", u"ok. 42."_s, 2, std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TextAnalyzeUtils::languageCodeForString(row.text, row.location, row.allowed), row.code);
    }
}

TEST(LanguageDetection, detectionWindows)
{
    // "This is a long sentence." (0,24) in (0,25); "Ok." (25,3); "Hi." (29,3);
    // "Another long sentence here." (33,27) in (33,28); "End." (61,4); length 65.
    const QString text = u"This is a long sentence. Ok. Hi. Another long sentence here. End."_s;
    using T = TextAnalyzeUtils;
    struct Start { uint64_t target, expected; };
    // Targets in "Ok." or "Hi." (30) or in the long sentence after them (40) start at 25, because
    // the short sentences open the chunk that ends with that sentence. A target in "End." (62)
    // starts at 61.
    for (const Start &row : {Start{5, 0}, Start{10, 0}, Start{30, 25}, Start{40, 25}, Start{62, 61}}) {
        EXPECT_EQ(T::startLocationForDeterminingLanguageSegmentsForString(text, row.target), row.expected)
            << "target " << row.target;
    }
    struct End { uint64_t location, start, expected; };
    // From 0, location 5 ends at 25 and location 26 ends at 61. From 61, the end is 65. A start of
    // 70, past the text, also gives the length 65.
    for (const End &row : {End{5, 0, 25}, End{26, 0, 61}, End{30, 25, 61}, End{62, 61, 65}, End{3, 70, 65}}) {
        EXPECT_EQ(T::endLocationForDeterminingLanguageSegmentsForString(text, row.location, row.start), row.expected)
            << "location " << row.location << " from " << row.start;
    }
}

// The identifier is asked window by window, and the recorded texts show how far the search went.
TEST(LanguageDetection, languageAtALocationLooksOnlyAtNearbyWindows)
{
    using T = TextAnalyzeUtils;
    {
        SCOPED_TRACE("nothing in the window: widened backwards");
        const QString text = u"This is English text. Ok. Hi."_s;
        ScriptedLanguageIdentifier fake;
        fake.setAnswer(u"This is English text."_s, u"en"_s);
        EXPECT_EQ(T::languageCodeForString(text, uint64_t(text.indexOf(u"Hi"_s)), std::nullopt, fake), u"en"_s);
        // The window "Ok. Hi." around the location gets no answer, so the sentence before it is
        // asked next.
        EXPECT_EQ(fake.askedTexts(), (QStringList{u"Ok. Hi."_s, u"This is English text. "_s}));
    }
    {
        SCOPED_TRACE("nothing before either: widened forwards, window by window");
        const QString text = u"This is nothing useful. Still nothing useful. This is English text. Never asked."_s;
        ScriptedLanguageIdentifier fake;
        fake.setAnswer(u"This is nothing useful."_s, u"und"_s);
        fake.setAnswer(u"This is English text."_s, u"en"_s);
        EXPECT_EQ(T::languageCodeForString(text, 0, std::nullopt, fake), u"en"_s);
        // Location 0 has no earlier text, and its window answers "und", so the search moves
        // forward. It stops at the first English window, so "Never asked." is never sent.
        EXPECT_EQ(fake.askedTexts(), (QStringList{u"This is nothing useful. "_s, u"Still nothing useful. "_s,
                                                   u"This is English text. "_s}));
    }
    {
        SCOPED_TRACE("a long text: only the window around the location is analysed");
        QString text;
        for (int i = 0; i < 200; ++i)
            text += English;
        ScriptedLanguageIdentifier fake;
        fake.setAnswer(English, u"en"_s);
        // In 200 repeated sentences, only the one window at the middle location is asked.
        EXPECT_EQ(T::languageCodeForString(text, uint64_t(text.size() / 2), std::nullopt, fake), u"en"_s);
        EXPECT_EQ(fake.askedTexts(), QStringList{English});
    }
}
