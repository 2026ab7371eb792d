/*
 * Checks language identification. The CLD2-backed identifier must return codes in the system's
 * form, tag only the span of the words, cope with broken or oversized input, and map raw CLD2
 * codes. The scripted fake must answer from preset texts and record every text it was asked.
 * onlyCode reduces a result to one code, so each expectation is a plain string comparison.
 */
#include <gtest/gtest.h>

#include "platform/text/Cld2LanguageIdentifier.h"
#include "platform/text/ScriptedLanguageIdentifier.h"

using namespace orvane::platform;
using namespace Qt::StringLiterals;

namespace {

/// The code of a text that is expected to get exactly one tag.
QString onlyCode(const LanguageIdentifier &identifier, const QString &text)
{
    const QList<IdentifiedLanguage> tags = identifier.identify(text);
    // Returning "<n tags>" instead of failing lets the same EXPECT_EQ show when zero or several
    // tags came back.
    if (tags.size() != 1)
        return u"<%1 tags>"_s.arg(tags.size());
    return tags.first().code;
}

} // namespace

TEST(Cld2LanguageIdentifier, identifiesSentencesInTheSystemsCodes)
{
    struct Row { const char *name; QString text; QString code; };
    const Row rows[] = {
        {"nominal: English", u"The weather is very nice today."_s, u"en"_s},
        {"nominal: German", u"Das Wetter ist heute sehr schön."_s, u"de"_s},
        {"nominal: French", u"Le temps est très beau aujourd'hui."_s, u"fr"_s},
        {"mapped: Hebrew is he, not iw", u"זה משפט בעברית לבדיקה של הזיהוי"_s, u"he"_s},
        {"mapped: simplified Chinese", u"这是一个中文句子，我们来测试一下。"_s, u"zh-Hans"_s},
        {"mapped: Norwegian is nb", u"Dette er en norsk setning om været i dag."_s, u"nb"_s},
        {"robustness: too short to decide", u"I like it."_s, u"und"_s},
        {"robustness: a word alone", u"ok"_s, u"und"_s},
        {"robustness: numbers only", u"123 456"_s, u"und"_s},
    };
    const Cld2LanguageIdentifier identifier;
    for (const Row &row : rows) {
        // All rows share one loop, so the trace names the failing row.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(onlyCode(identifier, row.text), row.code);
    }
}

TEST(Cld2LanguageIdentifier, tagsOnlyTheWords)
{
    const Cld2LanguageIdentifier identifier;
    // From the first word to the end of the last one, without the spaces and punctuation around.
    const QList<IdentifiedLanguage> tags = identifier.identify(u"  « The weather is very nice today. »\n"_s);
    ASSERT_EQ(tags.size(), 1);
    // The tag starts at 4, after two spaces, the guillemet and a space. "The weather is very nice
    // today" is 30 units, so the final period and the closing guillemet are excluded.
    EXPECT_EQ(tags.first().range, (Range{4, 30}));
    EXPECT_EQ(tags.first().code, u"en"_s);

    EXPECT_TRUE(identifier.identify(u" ... !? \n"_s).isEmpty());
    EXPECT_TRUE(identifier.identify(QString()).isEmpty());
}

TEST(Cld2LanguageIdentifier, hostileInput)
{
    const Cld2LanguageIdentifier identifier;
    // Unpaired surrogates become replacement characters, never invalid UTF-8.
    QString broken = u"Das Wetter ist heute sehr schön und warm."_s;
    // A lone high surrogate goes after "Das " and a lone low one goes at the end. German must
    // still be found.
    broken.insert(4, QChar(0xD800));
    broken.append(QChar(0xDFFF));
    EXPECT_EQ(onlyCode(identifier, broken), u"de"_s);

    // A text far above the examined size is still answered, from its head.
    QString huge;
    // The loop stops once the UTF-16 length reaches three times MaxBytesExamined. The UTF-8 form,
    // with two-byte "è", is at least that long.
    while (huge.size() < 3 * Cld2LanguageIdentifier::MaxBytesExamined)
        huge += u"Le temps est très beau aujourd'hui et nous allons nous promener. "_s;
    EXPECT_EQ(onlyCode(identifier, huge), u"fr"_s);
}

TEST(Cld2LanguageIdentifier, codeMapping)
{
    // Legacy or bare CLD2 codes map to current ones, for example iw to he, no to nb and zh to
    // zh-Hans. "un", unknown codes and the empty string all become "und".
    const QString rows[][2] = {
        {u"en"_s, u"en"_s},           {u"iw"_s, u"he"_s},        {u"jw"_s, u"jv"_s},
        {u"no"_s, u"nb"_s},           {u"zh"_s, u"zh-Hans"_s},   {u"zh-Hant"_s, u"zh-Hant"_s},
        {u"un"_s, u"und"_s},          {u"xxx"_s, u"und"_s},      {u"xx-Latn"_s, u"und"_s},
        {u"zzb"_s, u"und"_s},         {QString(), u"und"_s},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Cld2LanguageIdentifier::codeForCld2Code(row[0]), row[1]) << row[0].toStdString();
}

TEST(ScriptedLanguageIdentifier, answersFromTheScript)
{
    ScriptedLanguageIdentifier fake;
    fake.setAnswer(u"Bonjour tout le monde."_s, u"fr"_s);
    const QList<IdentifiedLanguage> mixed{{Range{0, 3}, u"und"_s}, {Range{4, 5}, u"de"_s}};
    fake.setAnswer(u"abc defgh"_s, mixed);

    // Matched without the white space around the text.
    const QList<IdentifiedLanguage> french = fake.identify(u"  Bonjour tout le monde.\n"_s);
    ASSERT_EQ(french.size(), 1);
    EXPECT_EQ(french.first().code, u"fr"_s);
    EXPECT_EQ(fake.identify(u"abc defgh"_s), mixed);

    // Unknown texts get the fallback: nothing, until one is set.
    EXPECT_TRUE(fake.identify(u"something else"_s).isEmpty());
    fake.setFallback({{Range{0, 1}, u"und"_s}});
    EXPECT_EQ(onlyCode(fake, u"x"_s), u"und"_s);

    // Every call's text is recorded as passed, untrimmed and in order, including calls answered by
    // the fallback or by nothing.
    EXPECT_EQ(fake.askedTexts(),
              (QStringList{u"  Bonjour tout le monde.\n"_s, u"abc defgh"_s, u"something else"_s, u"x"_s}));
}
