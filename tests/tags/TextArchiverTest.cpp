// Coding of tags in both modes: plain keyed archives (copy and paste) carry each
// tag's box; the document text (TextArchiver / TextUnarchiver) carries scope and
// id only, with the boxes beside it by tag id.
#include "TagTestSupport.h"

#include "platform/foundation/AttributedString.h"
#include "platform/foundation/AttributedStringCoding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "support/TestSupport.h"
#include "tags/ChapterTag.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/TextArchiver.h"
#include "tags/TextModeTag.h"
#include "tags/TextUnarchiver.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

#include <QFile>

using namespace orvane;
using namespace orvane::test;
using platform::AttributedString;
using platform::AttributeName::Attachment;

namespace {

// Fixture for the tag coding tests; the tests read `voices.defaultVoice` and
// `voices.defaultLanguage` from it.
class TextArchiverTest : public TagFixture {};

// Gives an id in UUID form whose last group is n in twelve zero-padded digits, so 3 gives
// "00000000-0000-4000-8000-000000000003". Ids stay the same from run to run, which the golden
// bytes depend on, and tests can look up dictionary entries by fixedId(n).
QString fixedId(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

// Returns the same pointer it was given, so a tag can be created, given an id and placed in a
// tagged({...}) list in one expression.
template <class T> std::shared_ptr<T> withId(std::shared_ptr<T> tag, int n)
{
    tag->setTagId(fixedId(n));
    return tag;
}

// Builds the text in the order the parts are listed: each string becomes plain text and each tag
// becomes its own attachment string.
AttributedString tagged(std::initializer_list<std::variant<const char *, std::shared_ptr<ControlTag>>> parts)
{
    AttributedString text;
    for (const auto &part : parts) {
        if (auto *s = std::get_if<const char *>(&part))
            text.append(AttributedString(QString::fromUtf8(*s)));
        else
            text.append(AttributedString::withAttachment(std::get<std::shared_ptr<ControlTag>>(part)));
    }
    return text;
}

// Collects the attachment tags in document order. A run of length n that holds one tag adds that
// tag n times, so callers see one entry per attachment character. Attachments that are not
// ControlTags are skipped.
std::vector<std::shared_ptr<ControlTag>> tagsOf(const AttributedString &text)
{
    std::vector<std::shared_ptr<ControlTag>> tags;
    text.enumerateAttribute(Attachment, platform::Range{0, text.length()}, 0,
                            [&](const platform::AttributeValue &value, platform::Range range, bool &) {
                                for (uint64_t i = 0; i < range.length; ++i)
                                    if (auto tag = std::dynamic_pointer_cast<ControlTag>(value.attachment()))
                                        tags.push_back(tag);
                            });
    return tags;
}

/// Every tag class, and a local rate pair around "paired".
AttributedString documentText(const OVVoiceIdentifierPtr &voice)
{
    // The pair shares id 3, and reuseValueFromTag makes the closing tag use the opening tag's
    // value box. Both tags therefore read 240 from one container, and the dictionary has a single
    // entry for them.
    auto opening = withId(std::make_shared<RateTag>(240.0, ControlTagScopeLocalBegin), 3);
    auto closing = withId(std::make_shared<RateTag>(240.0, ControlTagScopeLocalEnd), 3);
    closing->reuseValueFromTag(opening);
    // Nine tags in this order, which sets the indexes that expectDocumentTags checks: silence 0,
    // volume 1, rate pair 2 and 3, text mode 4, voice 5, language 6, chapter 7, skip text 8.
    return tagged({"Start ", withId(std::make_shared<SilenceTag>(750), 1), "one ",
                   withId(std::make_shared<VolumeTag>(0.25, ControlTagScopeGlobal), 2), opening, "paired", closing,
                   withId(std::make_shared<TextModeTag>(true, ControlTagScopeGlobal), 4),
                   withId(std::make_shared<VoiceTag>(voice, ControlTagScopeGlobal), 5),
                   withId(std::make_shared<LanguageTag>(QStringLiteral("fr"), ControlTagScopeGlobal), 6), "deux ",
                   withId(std::make_shared<ChapterTag>(QStringLiteral("Chapter one")), 7),
                   withId(std::make_shared<SkipTextTag>(true, ControlTagScopeGlobal), 8), "end."});
}

QString goldenPath(const char *file)
{
    // Resolves a golden file under archives/tags in the test data directory, for both reading and
    // regenerating.
    return dataPath(QStringLiteral("archives/tags/") + QString::fromLatin1(file));
}

void expectDocumentTags(const std::vector<std::shared_ptr<ControlTag>> &tags, const OVVoiceIdentifierPtr &voice)
{
    // ASSERT rather than EXPECT, because the indexed checks below would read out of range if the
    // count were wrong.
    ASSERT_EQ(tags.size(), 9u);
    const QStringList classes{QStringLiteral("SilenceTag"), QStringLiteral("VolumeTag"), QStringLiteral("RateTag"),
                              QStringLiteral("RateTag"), QStringLiteral("TextModeTag"), QStringLiteral("VoiceTag"),
                              QStringLiteral("LanguageTag"), QStringLiteral("ChapterTag"), QStringLiteral("SkipTextTag")};
    for (size_t i = 0; i < tags.size(); ++i)
        EXPECT_EQ(tags[i]->className(), classes[qsizetype(i)]);
    EXPECT_EQ(std::static_pointer_cast<SilenceTag>(tags[0])->silenceTimeInterval(), 750u);
    EXPECT_EQ(std::static_pointer_cast<VolumeTag>(tags[1])->volume(), 0.25);
    EXPECT_EQ(tags[2]->scopeType(), ControlTagScopeLocalBegin);
    EXPECT_EQ(tags[3]->scopeType(), ControlTagScopeLocalEnd);
    // The pair must come back with a shared id and a shared box. Without the shared box, a change
    // to one end of the pair would not reach the other.
    EXPECT_EQ(tags[2]->tagId(), tags[3]->tagId());
    EXPECT_EQ(tags[2]->existingTagValueContainer(), tags[3]->existingTagValueContainer()); // one box for the pair
    // The rate is read through the closing tag, which only holds 240 by way of the shared box.
    EXPECT_EQ(std::static_pointer_cast<RateTag>(tags[3])->rate(), 240.0);
    EXPECT_TRUE(std::static_pointer_cast<TextModeTag>(tags[4])->isCharacterByCharacterMode());
    ASSERT_NE(std::static_pointer_cast<VoiceTag>(tags[5])->voiceIdentifier(), nullptr);
    EXPECT_TRUE(std::static_pointer_cast<VoiceTag>(tags[5])->voiceIdentifier()->isEqual(voice.get()));
    EXPECT_EQ(std::static_pointer_cast<LanguageTag>(tags[6])->languageCode(), QStringLiteral("fr"));
    EXPECT_EQ(std::static_pointer_cast<ChapterTag>(tags[7])->title(), QStringLiteral("Chapter one"));
    EXPECT_TRUE(std::static_pointer_cast<SkipTextTag>(tags[8])->skipText());
    // The last tag's id must survive coding unchanged; this test only checks that one id directly.
    EXPECT_EQ(tags[8]->tagId(), fixedId(8));
}

} // namespace

// The document form writes each tag's id under TagUUIDString, and no value keys appear in its
// bytes. The plain keyed archive, used for copy and paste, has the value keys inline. Both checks
// search the raw archived bytes for the key names.
TEST_F(TextArchiverTest, documentTextLeavesTheBoxesOutAPlainArchiveKeepsThem)
{
    const AttributedString text = documentText(voices.defaultVoice);
    const QByteArray document = TextArchiver::archivedText(text);
    ASSERT_FALSE(document.isEmpty());
    EXPECT_FALSE(document.contains("ValueContainer"));
    EXPECT_FALSE(document.contains("TagValue"));
    EXPECT_TRUE(document.contains("TagUUIDString"));

    const QByteArray plain = platform::AttributedStringCoding::archivedData(text);
    EXPECT_TRUE(plain.contains("ValueContainer"));
    EXPECT_TRUE(plain.contains("TagValue"));
}

TEST_F(TextArchiverTest, plainArchiveRoundTripKeepsValuesAndThePairsBox)
{
    const AttributedString text = documentText(voices.defaultVoice);
    const auto back = platform::AttributedStringCoding::unarchive(platform::AttributedStringCoding::archivedData(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->string(), text.string());
    const auto tags = tagsOf(*back);
    expectDocumentTags(tags, voices.defaultVoice);
    // Decoding a plain archive builds new boxes, so the decoded pair shares a box that is a
    // different object from the original's.
    EXPECT_NE(tags[2]->existingTagValueContainer(), tagsOf(text)[2]->existingTagValueContainer());
    // A decoded tag is not attached to any state director.
    EXPECT_EQ(tags[0]->tagsStateDirector(), nullptr); // the director is not coded
}

TEST_F(TextArchiverTest, documentRoundTripSharesTheDictionarysBoxes)
{
    const AttributedString text = documentText(voices.defaultVoice);
    const auto values = TextUnarchiver::unarchiveTagValues(
        TextArchiver::archivedTagValues(TextArchiver::tagValuesDictionary(text)));
    ASSERT_TRUE(values);
    // The nine tags produce eight entries because the rate pair is stored once under fixedId(3).
    EXPECT_EQ(values->size(), 8); // nine tags, the pair counted once

    const auto back = TextUnarchiver::unarchiveText(*values, TextArchiver::archivedText(text));
    ASSERT_TRUE(back);
    const auto tags = tagsOf(*back);
    expectDocumentTags(tags, voices.defaultVoice);
    // In document mode the decoded pair uses the dictionary's own container object rather than a
    // copy, so an edit made through the dictionary reaches the text.
    EXPECT_EQ(tags[2]->existingTagValueContainer(), values->value(fixedId(3)));
}

// The files of earlier builds stay readable, and the same text is always written as the same bytes.
TEST_F(TextArchiverTest, goldenFiles)
{
    // The voice is built here with fixed fields instead of taking the fixture's default, so the
    // golden bytes depend only on values written in this test.
    const auto voice = OVVoiceIdentifier::create(QStringLiteral("espeak-ng:gmw/en-US"), QStringLiteral("espeak-ng"), 3,
                                                  QStringLiteral("English (America)"));
    const AttributedString text = documentText(voice);
    const QByteArray textData = TextArchiver::archivedText(text);
    const QByteArray valuesData = TextArchiver::archivedTagValues(TextArchiver::tagValuesDictionary(text));
    // When ORVANE_UPDATE_GOLDEN is set, both golden files are first rewritten from the current
    // output. The byte comparison below then passes by construction. Without the variable, the
    // test compares against the stored files.
    if (qEnvironmentVariableIsSet("ORVANE_UPDATE_GOLDEN")) {
        for (auto [file, data] : {std::pair{"document-text.bplist", textData}, std::pair{"tag-values.bplist", valuesData}}) {
            QFile out(goldenPath(file));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(data);
        }
    }
    const QByteArray goldenText = readFile(goldenPath("document-text.bplist"));
    const QByteArray goldenValues = readFile(goldenPath("tag-values.bplist"));
    // Exact byte equality requires the encoding to be deterministic for the same text and ids.
    EXPECT_EQ(textData, goldenText);
    EXPECT_EQ(valuesData, goldenValues);

    // Decoding starts from the golden bytes rather than the fresh ones, so a file that is already
    // stored must still read back to the same tags.
    const auto values = TextUnarchiver::unarchiveTagValues(goldenValues);
    ASSERT_TRUE(values);
    const auto back = TextUnarchiver::unarchiveText(*values, goldenText);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->string(), text.string());
    expectDocumentTags(tagsOf(*back), voice);
}

TEST_F(TextArchiverTest, missingOrWrongValuesInTheDictionary)
{
    // Two local pairs: rate under id 1 and volume under id 2. Each closing tag shares its opening
    // tag's box.
    auto opening = withId(std::make_shared<RateTag>(90.0, ControlTagScopeLocalBegin), 1);
    auto closing = withId(std::make_shared<RateTag>(90.0, ControlTagScopeLocalEnd), 1);
    closing->reuseValueFromTag(opening);
    auto volumeOpening = withId(std::make_shared<VolumeTag>(0.1, ControlTagScopeLocalBegin), 2);
    auto volumeClosing = withId(std::make_shared<VolumeTag>(0.1, ControlTagScopeLocalEnd), 2);
    volumeClosing->reuseValueFromTag(volumeOpening);
    const QByteArray data = TextArchiver::archivedText(tagged({opening, "a", closing, volumeOpening, "b", volumeClosing}));

    // No entry for the rate pair; a string where the volume pair needs a number.
    TagValuesDictionary dictionary;
    // The dictionary has no entry for id 1 and holds a string for id 2, where a volume needs a
    // number.
    dictionary.insert(fixedId(2), std::make_shared<TagValueContainer>(TagValue::fromString(QStringLiteral("loud"))));
    const auto back = TextUnarchiver::unarchiveText(dictionary, data);
    ASSERT_TRUE(back);
    const auto tags = tagsOf(*back);
    ASSERT_EQ(tags.size(), 4u);
    // Tag indexes follow tagsOf order: rate opening 0, rate closing 1, volume opening 2, volume
    // closing 3. A missing entry gives an empty box, read as 0.0, while a value of the wrong type
    // gives the class default.
    EXPECT_EQ(std::static_pointer_cast<RateTag>(tags[0])->rate(), 0.0);     // empty, not the default
    EXPECT_EQ(std::static_pointer_cast<VolumeTag>(tags[2])->volume(), 0.5); // the class default
    // Each pair still shares one box, so a later change reaches both tags.
    EXPECT_EQ(tags[0]->existingTagValueContainer(), tags[1]->existingTagValueContainer());
    EXPECT_EQ(tags[2]->existingTagValueContainer(), tags[3]->existingTagValueContainer());
    // The wrong-typed container from the dictionary is not used; the pair gets a new box of its
    // own.
    EXPECT_NE(tags[2]->existingTagValueContainer(), dictionary.value(fixedId(2)));
    // Setting the rate on the opening tag must show up on the closing tag, which proves that a
    // single box is shared.
    std::static_pointer_cast<RateTag>(tags[0])->setRate(150.0);
    EXPECT_EQ(std::static_pointer_cast<RateTag>(tags[1])->rate(), 150.0);

    // Without any dictionary every value reads empty.
    const auto bare = TextUnarchiver::unarchiveText({}, data);
    ASSERT_TRUE(bare);
    EXPECT_EQ(std::static_pointer_cast<VolumeTag>(tagsOf(*bare)[3])->volume(), 0.0);
}

namespace {

// A tag whose archived class no reader knows.
class StrangeTagClass final : public ControlTagClass {
public:
    // Reports the class name "StrangeTag". Its create() still builds an ordinary RateTag.
    StrangeTagClass() : ControlTagClass(QStringLiteral("StrangeTag")) {}
    std::shared_ptr<ControlTag> create() const override { return std::make_shared<RateTag>(); }
};
// Behaves as a RateTag but returns the strange class, so its archived class name is "StrangeTag".
class StrangeTag final : public RateTag {
public:
    const ControlTagClass &tagClass() const override
    {
        // A function-local static, built once and shared by every StrangeTag.
        static const StrangeTagClass instance;
        return instance;
    }
};

} // namespace

TEST_F(TextArchiverTest, damagedTagsAreCheckedWhenDecoded)
{
    // A scope number that is none of the named scopes used in these tests.
    auto unknownScope = std::make_shared<RateTag>(100.0, ControlTagScopeLocalBegin);
    unknownScope->setScopeType(ControlTagScope(9));
    auto noScope = std::make_shared<VolumeTag>(0.7, ControlTagScopeGlobal);
    noScope->setScopeType(ControlTagScopeNone);
    auto localSilence = std::make_shared<SilenceTag>(20);
    localSilence->setScopeType(ControlTagScopeLocalBegin);
    auto wrongValue = std::make_shared<LanguageTag>(QStringLiteral("en"), ControlTagScopeGlobal);
    // A LanguageTag given a real number instead of a language string.
    wrongValue->setControlTagValue(TagValue::fromReal(3.0));
    auto unknownValue = std::make_shared<VoiceTag>(nullptr, ControlTagScopeLocalEnd);
    // A date value, of a kind no tag class uses.
    unknownValue->setControlTagValue(TagValue::fromDate(QDateTime::currentDateTimeUtc()));

    const AttributedString text = tagged({unknownScope, "a", noScope, "b", localSilence, wrongValue, unknownValue});
    // These tags go through the plain archive, so the checks below test how the decoder repairs
    // each stored field.
    const auto back = platform::AttributedStringCoding::unarchive(platform::AttributedStringCoding::archivedData(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->string(), text.string());
    const auto tags = tagsOf(*back);
    ASSERT_EQ(tags.size(), 5u);
    EXPECT_EQ(tags[0]->scopeType(), ControlTagScopeGlobal); // unknown scopes read as global
    EXPECT_EQ(std::static_pointer_cast<RateTag>(tags[0])->rate(), 100.0);
    EXPECT_EQ(tags[1]->scopeType(), ControlTagScopeGlobal);
    // A silence written with a local scope is read back as global.
    EXPECT_EQ(tags[2]->scopeType(), ControlTagScopeGlobal); // a silence cannot be local
    // The wrong-typed language value is replaced by the default language, not kept as 3.0.
    EXPECT_EQ(std::static_pointer_cast<LanguageTag>(tags[3])->languageCode(), voices.defaultLanguage); // the default
    EXPECT_TRUE(tags[4]->controlTagValue().isNull()); // a value of a class no tag uses reads as none
    // Only the value is dropped; the tag's local end scope is kept.
    EXPECT_EQ(tags[4]->scopeType(), ControlTagScopeLocalEnd);
}

TEST_F(TextArchiverTest, unknownTagClassesGiveNoObject)
{
    // The built-in classes are registered first, so the null result below comes from the unknown
    // class name and not from an empty registry.
    ControlTagClass::registerBuiltInClasses();
    auto strange = std::make_shared<StrangeTag>();
    // The tag is archived on its own as the root object.
    const QByteArray data = platform::KeyedArchiver::archivedData(platform::ArchiveValue::fromObject(strange));
    ASSERT_FALSE(data.isEmpty());
    // The decoder is allowed only NSTextAttachment, and "StrangeTag" is not accepted, so no object
    // comes back.
    EXPECT_TRUE(platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("NSTextAttachment")}, data).isNull());
    // Inside text the attribute dictionary holding it is refused, and with it the text.
    const QByteArray text = TextArchiver::archivedText(tagged({"a", strange, "b"}));
    EXPECT_FALSE(TextUnarchiver::unarchiveText({}, text));
}

TEST_F(TextArchiverTest, damagedArchivesGiveNoText)
{
    // Bytes that are not an archive, an empty values archive, and a valid archive with its last 40
    // bytes cut off must each give no result instead of partial text.
    EXPECT_FALSE(TextUnarchiver::unarchiveText({}, QByteArray("not an archive")));
    EXPECT_FALSE(TextUnarchiver::unarchiveTagValues(QByteArray()));
    QByteArray truncated = TextArchiver::archivedText(documentText(voices.defaultVoice));
    truncated.chop(40);
    EXPECT_FALSE(TextUnarchiver::unarchiveText({}, truncated));
}
