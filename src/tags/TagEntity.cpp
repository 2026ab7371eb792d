/*
 * Implements the palette entry. Its drag image is drawn lazily from the tag class and cached, and
 * each setter that feeds that drawing drops the cache. For drag and drop, the entry is
 * keyed-archived, wrapped in a one-key dictionary, and archived again. Reading undoes both layers:
 * the outer one with a list of plain container and scalar classes, the inner one with the entry
 * class name. registerCodingClass runs before each archive and unarchive, so that the coder knows
 * the entry, value and built-in tag classes.
 */
#include "tags/TagEntity.h"

#include "platform/foundation/CodingRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "tags/ControlTagClass.h"
#include "tags/ControlTagScope.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeData>

#include <mutex>

namespace orvane {

using platform::ArchiveValue;

namespace {

QByteArray pngData(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// A panel image from an archive: PNG only, and no larger than a palette needs.
QImage imageFromData(const QByteArray &data)
{
    if (data.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    const QSize size = reader.size();
    // The size comes from the header before any pixels are decoded, so an oversized image is
    // refused without being read; for example, 2048 × 16 fails on width. An unreadable header
    // gives an invalid size and also yields a null image.
    if (!size.isValid() || size.width() > TagEntity::MaxPanelImageSide || size.height() > TagEntity::MaxPanelImageSide)
        return {};
    return reader.read();
}

QStringList entryClasses() { return {TagEntity::ClassName}; }

} // namespace

TagEntity::~TagEntity() = default;

QImage TagEntity::dragImage() const
{
    // m_dragImage is mutable, so this const getter can fill the cache. With no class the result
    // stays null, and a later call tries again.
    if (m_dragImage.isNull() && m_class)
        m_dragImage = m_class->controlTagImageForScaleFactor(m_dragImageSize, ControlTagScopeGlobal, tagValue(), true, true);
    return m_dragImage;
}

void TagEntity::setControlTagClass(const ControlTagClass *tagClass)
{
    m_class = tagClass;
    dropDragImage();
}

void TagEntity::setDragImageSize(uint64_t percent)
{
    m_dragImageSize = percent;
    dropDragImage();
}

void TagEntity::setTagValue(const TagValue &value)
{
    m_tagValue = value;
    dropDragImage();
}

std::shared_ptr<TagEntity> TagEntity::makeEmpty() const { return std::make_shared<TagEntity>(); }

std::shared_ptr<TagEntity> TagEntity::copy() const
{
    // makeEmpty is virtual, so a subclass's copy starts as that subclass. Label and panel image go
    // through the virtual setters, while class and value are assigned to the fields directly.
    std::shared_ptr<TagEntity> entry = makeEmpty();
    entry->m_class = m_class;
    entry->setLabel(label());
    entry->setPanelImage(panelImage());
    entry->m_tagValue = m_tagValue;
    entry->m_dragImage = m_dragImage;
    entry->m_dragImageSize = m_dragImageSize;
    return entry;
}

QStringList TagEntity::writableTypesForPasteboard() { return {PrivateDragType}; }

QStringList TagEntity::readableTypesForPasteboard() { return {PrivateDragType}; }

QByteArray TagEntity::pasteboardPropertyListForType(const QString &type) const
{
    if (type != PrivateDragType)
        return {};
    registerCodingClass();
    // The archive refers to the object itself (a template's value refers back to it).
    std::shared_ptr<TagEntity> self = std::const_pointer_cast<TagEntity>(weak_from_this().lock());
    if (!self)
        self = copy();
    const QByteArray entry = platform::KeyedArchiver::archivedData(ArchiveValue::fromObject(self));
    // An empty archive means encoding failed. Returning empty here makes writeToMimeData put
    // nothing on the pasteboard.
    if (entry.isEmpty())
        return {};
    ArchiveValue::Dictionary payload;
    payload.insert(ArchivedTagEntityKey, ArchiveValue::fromData(entry));
    return platform::KeyedArchiver::archivedData(ArchiveValue::fromDictionary(payload));
}

std::optional<ArchiveValue::Dictionary> TagEntity::dragPayload(const QByteArray &data)
{
    // The outer layer accepts only these container and scalar classes, so no entry decoding runs
    // until entryOfDragPayload is asked to decode the inner data.
    const ArchiveValue root = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
        {QStringLiteral("NSDictionary"), QStringLiteral("NSMutableDictionary"), QStringLiteral("NSData"),
         QStringLiteral("NSMutableData"), QStringLiteral("NSNumber"), QStringLiteral("NSString")},
        data);
    if (!root.isDictionary())
        return std::nullopt;
    return root.toDictionary();
}

std::shared_ptr<TagEntity> TagEntity::entryOfDragPayload(const ArchiveValue::Dictionary &payload)
{
    const QByteArray entry = payload.value(ArchivedTagEntityKey).toData();
    // An absent or empty inner archive gives null without calling the unarchiver.
    if (entry.isEmpty())
        return nullptr;
    registerCodingClass();
    // Only the entry class name is accepted at the top of the inner archive.
    return platform::KeyedUnarchiver::unarchivedObjectOfClasses(entryClasses(), entry).objectAs<TagEntity>();
}

std::shared_ptr<TagEntity> TagEntity::fromPasteboardPropertyList(const QByteArray &data, const QString &type)
{
    if (type != PrivateDragType)
        return nullptr;
    const auto payload = dragPayload(data);
    return payload ? entryOfDragPayload(*payload) : nullptr;
}

void TagEntity::writeToMimeData(QMimeData &mimeData) const
{
    // Going through pasteboardPropertyListForType makes the mime data identical to the pasteboard
    // form. An empty result leaves the format unset, so fromMimeData returns null for it.
    const QByteArray data = pasteboardPropertyListForType(PrivateDragType);
    if (!data.isEmpty())
        mimeData.setData(PrivateDragType, data);
}

std::shared_ptr<TagEntity> TagEntity::fromMimeData(const QMimeData &mimeData)
{
    if (!mimeData.hasFormat(PrivateDragType))
        return nullptr;
    return fromPasteboardPropertyList(mimeData.data(PrivateDragType), PrivateDragType);
}

QString TagEntity::description() const
{
    return QStringLiteral("Address = '0x%1', Class = '%2', title = '%3', controlTagClass = '%4'")
        .arg(quintptr(this), 0, 16)
        .arg(className(), label(), m_class ? m_class->name() : QStringLiteral("(null)"));
}

void TagEntity::registerCodingClass()
{
    // call_once makes the class registration happen once even across threads. The built-in tag
    // classes below are registered on every call, outside that block.
    static std::once_flag once;
    std::call_once(once, [] {
        TagValueContainer::registerCodingClass();
        platform::CodingRegistry::registerClass<TagEntity>({ClassName, QStringLiteral("NSObject")});
    });
    // The entry's class names resolve through the tag classes.
    ControlTagClass::registerBuiltInClasses();
}

void TagEntity::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    // The class is stored by name, not by pointer, and initWithCoder looks it up again with
    // ControlTagClass::named.
    coder.encodeString(m_class ? m_class->name() : QString(), ControlTagClassNameKey);
    coder.encodeString(label(), LabelKey);
    coder.encodeObject(tagValue(), ControlTagValueKey);
    // The size is stored as a signed 64-bit integer; initWithCoder maps values that are not
    // positive back to 0.
    coder.encodeInteger(qint64(m_dragImageSize), DragImageSizeKey);
    if (shouldSavePanelImage()) {
        const QImage image = panelImage();
        if (!image.isNull())
            coder.encodeData(pngData(image), ImageKey);
    }
}

bool TagEntity::initWithCoder(platform::KeyedUnarchiver &coder)
{
    m_class = ControlTagClass::named(coder.decodeString(ControlTagClassNameKey));
    m_label = coder.decodeString(LabelKey);
    m_tagValue = coder.decodeObjectOfClasses(ControlTagValueKey, TagValueContainer::acceptedValueClasses());
    const qint64 size = coder.decodeInteger(DragImageSizeKey);
    // For example, a stored -5 becomes 0, and 150 stays 150.
    m_dragImageSize = size > 0 ? uint64_t(size) : 0;
    if (shouldSavePanelImage())
        m_panelImage = imageFromData(coder.decodeData(ImageKey));
    // Class, size and value were assigned directly, bypassing the setters that normally drop the
    // cached drag image, so it is dropped here.
    m_dragImage = QImage();
    // Decoding reports success whatever the keys held.
    return true;
}

} // namespace orvane
