#include "CustomTagTestSupport.h"

#include "support/TestSupport.h"
#include "platform/foundation/AttributedStringCoding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "tags/TextArchiver.h"
#include "tags/TextUnarchiver.h"

#include <QFile>

using namespace orvane;
using namespace orvane::test;
using platform::ArchiveValue;
using platform::AttributedString;

namespace {

class CustomTagCodingTest : public CustomTagFixture {};

/// The template of the golden text: every setting switched on.
std::shared_ptr<CustomTagTemplate> goldenTemplate()
{
    auto t = std::make_shared<CustomTagTemplate>();
    t->setLabel(QStringLiteral("Whisper in German"));
    t->setBackgroundColorIdentifier(QStringLiteral("Blue"));
    t->setImageSymbolIdentifier(QStringLiteral("Heart_ImageIdentifier"));
    t->setDragImageSize(100);
    t->setLanguageEnabled(true);
    t->setLanguageCode(QStringLiteral("de"));
    t->setVoiceEnabled(true);
    t->setVoiceIdentifier(OVVoiceIdentifier::create(QStringLiteral("espeak-ng:gmw/de"), QStringLiteral("espeak-ng"), 3,
                                                    QStringLiteral("German")));
    t->setTextModeEnabled(true);
    t->setCharacterByCharacterMode(false);
    t->setRateEnabled(true);
    t->setRate(150);
    t->setVolumeEnabled(true);
    t->setVolume(0.25);
    t->setSilenceEnabled(true);
    t->setSilence(500);
    return t;
}

/// "A" global tag "B" opening tag "C" closing tag: the three tags share one
/// template; the pair shares one value box, customized to rate 90 and a tag id.
AttributedString goldenText(const std::shared_ptr<CustomTagTemplate> &t)
{
    auto global = std::make_shared<CustomTag>(t, ControlTagScopeGlobal);
    global->setTagId(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    auto open = std::make_shared<CustomTag>(t, ControlTagScopeLocalBegin);
    auto close = std::make_shared<CustomTag>(t, ControlTagScopeLocalEnd);
    open->setTagId(QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"));
    close->setTagId(open->tagId());
    close->reuseValueFromTag(open);
    open->setRate(90);
    AttributedString text(QStringLiteral("A"));
    text.append(AttributedString::withAttachment(global));
    text.append(AttributedString(QStringLiteral("B")));
    text.append(AttributedString::withAttachment(open));
    text.append(AttributedString(QStringLiteral("C")));
    text.append(AttributedString::withAttachment(close));
    return text;
}

QList<std::shared_ptr<CustomTag>> customTagsOf(const AttributedString &text)
{
    QList<std::shared_ptr<CustomTag>> tags;
    for (uint64_t i = 0; i < text.length(); ++i) {
        if (auto tag = std::dynamic_pointer_cast<CustomTag>(
                text.attributeAt(platform::AttributeName::Attachment, i).attachment()))
            tags << tag;
    }
    return tags;
}

QByteArray archivedTags(const QList<std::shared_ptr<ControlTag>> &tags)
{
    ArchiveValue::Array array;
    for (const auto &tag : tags)
        array << ArchiveValue::fromObject(tag);
    return platform::KeyedArchiver::archivedData(ArchiveValue::fromArray(array));
}

ArchiveValue::Array unarchivedTags(const QByteArray &data)
{
    ControlTagClass::registerBuiltInClasses();
    return platform::KeyedUnarchiver::unarchivedObjectOfClasses(
               {QStringLiteral("NSArray"), QStringLiteral("ControlTag")}, data)
        .toArray();
}

const QString GoldenPath = QStringLiteral("archives/tags/custom-tag-text.bplist");

} // namespace

// Text with custom tags as it is copied and pasted: the tags carry their boxes and
// the boxes their template, which is written once and read back as one object.
TEST_F(CustomTagCodingTest, tagsSharingATemplateDecodeToOneTemplate)
{
    const auto t = goldenTemplate();
    const auto text = goldenText(t);
    const QByteArray data = platform::AttributedStringCoding::archivedData(text);
    ASSERT_FALSE(data.isEmpty());

    std::weak_ptr<CustomTagTemplate> readTemplate;
    {
        ControlTagClass::registerBuiltInClasses();
        const auto read = platform::AttributedStringCoding::unarchive(data);
        ASSERT_TRUE(read);
        const auto tags = customTagsOf(*read);
        ASSERT_EQ(tags.size(), 3);
        const auto shared = tags[0]->tagTemplate();
        ASSERT_NE(shared, nullptr);
        EXPECT_NE(shared, t);
        EXPECT_EQ(tags[1]->tagTemplate(), shared);
        EXPECT_EQ(tags[2]->tagTemplate(), shared);
        EXPECT_TRUE(shared->isEqualToTemplate(t.get()));
        // The pair still shares its box, customized as written.
        EXPECT_EQ(tags[1]->existingTagValueContainer(), tags[2]->existingTagValueContainer());
        EXPECT_TRUE(tags[2]->isCustomized());
        EXPECT_EQ(tags[2]->rate(), 90.0);
        EXPECT_FALSE(tags[0]->isCustomized());
        EXPECT_EQ(tags[0]->rate(), 150.0);
        EXPECT_EQ(tags[1]->scopeType(), ControlTagScopeLocalBegin);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(tags[i]->isEqualToControlTag(*customTagsOf(text)[i])) << i;
        readTemplate = shared;
    }
    // The template's coded back reference did not make it own itself.
    EXPECT_TRUE(readTemplate.expired());
}

// The archive form is frozen: files written by earlier builds stay readable.
TEST_F(CustomTagCodingTest, goldenTextWithCustomTagsAndTheirTemplate)
{
    const QString path = dataPath(GoldenPath);
    if (qEnvironmentVariableIsSet("ORVANE_UPDATE_GOLDEN")) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(platform::AttributedStringCoding::archivedData(goldenText(goldenTemplate())));
    }
    const QByteArray golden = readFile(path);
    ASSERT_FALSE(golden.isEmpty());
    ControlTagClass::registerBuiltInClasses();
    const auto read = platform::AttributedStringCoding::unarchive(golden);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->string(), QStringLiteral("A\uFFFCB\uFFFCC\uFFFC"));
    const auto tags = customTagsOf(*read);
    ASSERT_EQ(tags.size(), 3);
    const auto t = tags[0]->tagTemplate();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isEqualToTemplate(goldenTemplate().get()));
    EXPECT_EQ(t->label(), QStringLiteral("Whisper in German"));
    EXPECT_EQ(t->voiceIdentifier()->synthesizerVoiceId(), 3u);
    EXPECT_FALSE(t->isCharacterByCharacterMode());
    EXPECT_EQ(t->silence(), 500u);
    EXPECT_EQ(t->dragImageSize(), 100u);
    EXPECT_EQ(tags[0]->tagId(), QStringLiteral("11111111-2222-3333-4444-555555555555"));
    EXPECT_EQ(tags[2]->tagId(), QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"));
    EXPECT_EQ(tags[1]->tagTemplate(), t);
    EXPECT_EQ(tags[1]->existingTagValueContainer(), tags[2]->existingTagValueContainer());
    EXPECT_TRUE(tags[1]->isCustomized());
    EXPECT_EQ(tags[1]->rate(), 90.0);
    EXPECT_EQ(tags[1]->volume(), 0.25);
    // Writing the same text again gives the same bytes (tag ids and order are fixed).
    EXPECT_EQ(platform::AttributedStringCoding::archivedData(goldenText(goldenTemplate())), golden);

    // Damaged copies of the golden file never crash the reader.
    for (int i = 0; i < golden.size(); i += 7) {
        QByteArray damaged = golden;
        damaged[i] = char(damaged[i] ^ 0x5A);
        (void)platform::AttributedStringCoding::unarchive(damaged);
        (void)platform::AttributedStringCoding::unarchive(golden.left(i));
    }
}

// Decoded custom tags are checked: an unknown class or a value the class cannot
// use gives no object, never an assertion.
TEST_F(CustomTagCodingTest, unusableTagsDecodeToNoObject)
{
    const auto t = goldenTemplate();
    auto good = std::make_shared<CustomTag>(t, ControlTagScopeGlobal);
    auto numberValue = std::make_shared<CustomTag>(t, ControlTagScopeGlobal);
    numberValue->setControlTagValue(TagValue::fromReal(5));
    auto forgedTemplate = std::make_shared<CustomTag>(t, ControlTagScopeGlobal);
    forgedTemplate->setTagPropertyValue(TagValue::fromString(QStringLiteral("not a template")), CustomTag::TagTemplateKey);

    const auto read = unarchivedTags(archivedTags({good}));
    ASSERT_EQ(read.size(), 1);
    EXPECT_NE(read[0].objectAs<CustomTag>(), nullptr);
    // A rejected tag is no object, so the array holding it is none either.
    EXPECT_TRUE(unarchivedTags(archivedTags({numberValue})).isEmpty());
    EXPECT_TRUE(unarchivedTags(archivedTags({forgedTemplate})).isEmpty());

    // An unknown class name: the custom tag class renamed in the archive.
    QByteArray renamed = archivedTags({good});
    const QByteArray name = QByteArray("\x59") + "CustomTag"; // a 9-character ASCII string object
    ASSERT_TRUE(renamed.contains(name));
    renamed.replace(name, QByteArray("\x59") + "CustomTaX");
    EXPECT_TRUE(unarchivedTags(renamed).isEmpty());

    // The document text: a box that is not a custom tag value leaves the tag
    // without a template (one damaged value must not make the text unreadable).
    auto other = std::make_shared<CustomTag>(t, ControlTagScopeGlobal);
    AttributedString text = AttributedString::withAttachment(good);
    text.append(AttributedString::withAttachment(other));
    TagValuesDictionary values = TextArchiver::tagValuesDictionary(text);
    values.insert(other->tagId(), std::make_shared<TagValueContainer>(TagValue::fromString(QStringLiteral("x"))));
    const auto document = TextUnarchiver::unarchiveText(values, TextArchiver::archivedText(text));
    ASSERT_TRUE(document);
    const auto tags = customTagsOf(*document);
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0]->tagId(), good->tagId());
    EXPECT_EQ(tags[0]->tagTemplate(), t);
    EXPECT_EQ(tags[1]->tagId(), other->tagId());
    EXPECT_EQ(tags[1]->tagTemplate(), nullptr);
    EXPECT_TRUE(tags[1]->controlTagValue().isDictionary());
    EXPECT_FALSE(tags[1]->isRateEnabled());
}
