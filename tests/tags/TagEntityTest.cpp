/*
 * Tests TagEntity. An archive round trip keeps the tag class, label, value, drag size and panel
 * image, unless the entry declines to save its image or the image is too large. The entry also
 * travels through a private pasteboard type inside QMimeData. Its drag image is drawn once per
 * value, and copies keep every field. volumeEntry builds a fully set entry, and roundTrip
 * registers the class and decodes while accepting only TagEntity's class name.
 */
#include "TagTestSupport.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "tags/ChapterTag.h"
#include "tags/ControlTagClass.h"
#include "tags/LanguageTag.h"
#include "tags/TagEntity.h"
#include "tags/VolumeTag.h"

#include <QMimeData>

using namespace orvane;
using namespace orvane::test;
using platform::ArchiveValue;

namespace {

class TagEntityTest : public TagFixture {
protected:
    std::shared_ptr<TagEntity> volumeEntry()
    {
        auto entry = std::make_shared<TagEntity>();
        entry->setControlTagClass(&VolumeTag::staticTagClass());
        entry->setLabel(QStringLiteral("Loud"));
        entry->setTagValue(TagValue::fromReal(1.0));
        entry->setDragImageSize(100);
        // The badge's colour gives the pixel that the archive test checks after decoding.
        entry->setPanelImage(FakeTagImages::badge(qRgb(9, 8, 7)));
        return entry;
    }
};

std::shared_ptr<TagEntity> roundTrip(const std::shared_ptr<TagEntity> &entry)
{
    // Registering before decoding lets the unarchiver map TagEntity's class name back to the
    // class.
    TagEntity::registerCodingClass();
    const QByteArray data = platform::KeyedArchiver::archivedData(ArchiveValue::fromObject(entry));
    return platform::KeyedUnarchiver::unarchivedObjectOfClasses({TagEntity::ClassName}, data).objectAs<TagEntity>();
}

} // namespace

TEST_F(TagEntityTest, archivedEntryKeepsClassLabelValueSizeAndPanelImage)
{
    const auto entry = volumeEntry();
    const auto back = roundTrip(entry);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->controlTagClass(), &VolumeTag::staticTagClass());
    EXPECT_EQ(back->label(), QStringLiteral("Loud"));
    EXPECT_EQ(back->tagValue().toReal(), 1.0);
    EXPECT_EQ(back->dragImageSize(), 100u);
    EXPECT_EQ(back->panelImage().size(), QSize(28, 18));
    EXPECT_EQ(back->panelImage().pixel(1, 1), qRgb(9, 8, 7));

    // An entry that does not save its panel image comes back without one.
    class NoImageEntry final : public TagEntity {
    public:
        // Without a saved image only the image is lost; the tag class still comes back.
        bool shouldSavePanelImage() const override { return false; }
    };
    auto noImage = std::make_shared<NoImageEntry>();
    noImage->setPanelImage(FakeTagImages::badge(qRgb(1, 1, 1)));
    noImage->setControlTagClass(&ChapterTag::staticTagClass());
    const auto plain = roundTrip(noImage);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->panelImage().isNull());
    EXPECT_EQ(plain->controlTagClass(), &ChapterTag::staticTagClass());
}

TEST_F(TagEntityTest, oversizedPanelImagesAreNotReadBack)
{
    const auto entry = volumeEntry();
    // The image is one pixel wider than the limit, so decoding drops it but keeps the rest of the
    // entry.
    QImage huge(TagEntity::MaxPanelImageSide + 1, 4, QImage::Format_ARGB32);
    huge.fill(Qt::red);
    entry->setPanelImage(huge);
    const auto back = roundTrip(entry);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->panelImage().isNull());
    EXPECT_EQ(back->label(), QStringLiteral("Loud"));
}

TEST_F(TagEntityTest, unknownTagClassNamesGiveNoClass)
{
    const auto entry = volumeEntry();
    entry->setControlTagClass(nullptr);
    const auto back = roundTrip(entry);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->controlTagClass(), nullptr);
    // named resolves tag class names only: neither a string class nor TagEntity itself is a tag
    // class.
    EXPECT_EQ(ControlTagClass::named(QStringLiteral("NSString")), nullptr);
    EXPECT_EQ(ControlTagClass::named(QStringLiteral("TagEntity")), nullptr);
    EXPECT_EQ(ControlTagClass::named(QStringLiteral("LanguageTag")), &LanguageTag::staticTagClass());
}

TEST_F(TagEntityTest, dragFormRoundTripsThroughMimeData)
{
    const auto entry = volumeEntry();
    // A single private type is written, and the same type is read.
    EXPECT_EQ(TagEntity::writableTypesForPasteboard(), QStringList{QStringLiteral("com.quillfen.orvane.privateDragUTI")});
    EXPECT_EQ(TagEntity::readableTypesForPasteboard(), TagEntity::writableTypesForPasteboard());
    // The entry offers no plain-text form.
    EXPECT_TRUE(entry->pasteboardPropertyListForType(QStringLiteral("public.utf8-plain-text")).isEmpty());

    QMimeData mime;
    entry->writeToMimeData(mime);
    ASSERT_TRUE(mime.hasFormat(TagEntity::PrivateDragType));
    // The payload holds one key, under which the archived entity sits.
    const auto payload = TagEntity::dragPayload(mime.data(TagEntity::PrivateDragType));
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->keys(), QStringList{QStringLiteral("archivedTagEntity")});

    const auto back = TagEntity::fromMimeData(mime);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->controlTagClass(), entry->controlTagClass());
    EXPECT_EQ(back->label(), entry->label());
    EXPECT_EQ(back->tagValue(), entry->tagValue());

    // A mismatched type or bytes that do not parse both give no entity.
    EXPECT_EQ(TagEntity::fromPasteboardPropertyList(mime.data(TagEntity::PrivateDragType), QStringLiteral("other")), nullptr);
    EXPECT_EQ(TagEntity::fromPasteboardPropertyList(QByteArray("junk"), TagEntity::PrivateDragType), nullptr);
    QMimeData empty;
    EXPECT_EQ(TagEntity::fromMimeData(empty), nullptr);
}

TEST_F(TagEntityTest, dragImageIsDrawnOnceUntilTheValueChanges)
{
    auto entry = std::make_shared<TagEntity>();
    entry->setControlTagClass(&LanguageTag::staticTagClass());
    entry->setTagValue(TagValue::fromString(QStringLiteral("sv"))); // a key no other test draws
    entry->setDragImageSize(100);
    // The draw count is read before the first request, so only this entry's draws are counted.
    const int before = images.draws;
    EXPECT_FALSE(entry->dragImage().isNull());
    EXPECT_FALSE(entry->dragImage().isNull());
    // Two requests cost one draw, because the second image comes from the cache.
    EXPECT_EQ(images.draws, before + 1);
    entry->setTagValue(TagValue::fromString(QStringLiteral("fi")));
    EXPECT_FALSE(entry->dragImage().isNull());
    // Changing the value forces the image to be drawn again.
    EXPECT_EQ(images.draws, before + 2);
}

TEST_F(TagEntityTest, copiesShareTheValueAndKeepEveryField)
{
    const auto entry = volumeEntry();
    const QImage drag = entry->dragImage();
    const auto copy = entry->copy();
    // The copy is a separate object, though its fields are equal.
    EXPECT_NE(copy, entry);
    EXPECT_EQ(copy->controlTagClass(), entry->controlTagClass());
    EXPECT_EQ(copy->label(), entry->label());
    EXPECT_EQ(copy->tagValue(), entry->tagValue());
    EXPECT_EQ(copy->dragImageSize(), 100u);
    EXPECT_EQ(copy->panelImage(), entry->panelImage());
    // The copy's drag image equals the image drawn for the original.
    EXPECT_EQ(copy->dragImage(), drag);
    EXPECT_TRUE(copy->description().contains(QStringLiteral("title = 'Loud', controlTagClass = 'VolumeTag'")));
}
