#pragma once
// One entry of the tags palette: the tag class it inserts, its label and images,
// and the value a new tag receives. It can be archived, copied and dragged on the
// private pasteboard type "com.quillfen.orvane.privateDragUTI". Custom tag
// templates are a subclass.
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Coding.h"
#include "tags/TagValueContainer.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QMimeData;

namespace orvane {

class ControlTagClass;

class TagEntity : public platform::Coding, public std::enable_shared_from_this<TagEntity> {
public:
    static inline const QString ClassName = QStringLiteral("TagEntity");
    static inline const QString PrivateDragType = QStringLiteral("com.quillfen.orvane.privateDragUTI");
    static inline const QString ArchivedTagEntityKey = QStringLiteral("archivedTagEntity");
    static inline const QString ControlTagClassNameKey = QStringLiteral("ControlTagClassName");
    static inline const QString LabelKey = QStringLiteral("LabelOfControlTag");
    static inline const QString ControlTagValueKey = QStringLiteral("ControlTagValue");
    static inline const QString DragImageSizeKey = QStringLiteral("DragImageSize");
    static inline const QString ImageKey = QStringLiteral("ImageOfControlTag");
    /// Largest panel image (either side, pixels) read back from an archive.
    static constexpr int MaxPanelImageSide = 1024;

    TagEntity() = default;
    ~TagEntity() override;
    TagEntity(const TagEntity &) = delete;
    TagEntity &operator=(const TagEntity &) = delete;

    virtual QString label() const { return m_label; }
    virtual void setLabel(const QString &label) { m_label = label; }
    virtual QImage panelImage() const { return m_panelImage; }
    virtual void setPanelImage(const QImage &image) { m_panelImage = image; }

    /// The tag class drawn at dragImageSize, global, with tagValue(), scaled size,
    /// enabled; drawn on the first request and kept until the class, the size or
    /// the value changes.
    QImage dragImage() const;
    /// Drops the cached drag image.
    void dropDragImage() { m_dragImage = QImage(); }

    const ControlTagClass *controlTagClass() const { return m_class; }
    void setControlTagClass(const ControlTagClass *tagClass);
    uint64_t dragImageSize() const { return m_dragImageSize; }
    void setDragImageSize(uint64_t percent);
    virtual TagValue tagValue() const { return m_tagValue; }
    virtual void setTagValue(const TagValue &value);

    /// Whether the coded form holds the panel image; YES here.
    virtual bool shouldSavePanelImage() const { return true; }

    /// A new entry of the receiver's class (makeEmpty) with the same class, label,
    /// panel image, value (shared), cached drag image and drag size.
    virtual std::shared_ptr<TagEntity> copy() const;

    // Pasteboard.
    static QStringList writableTypesForPasteboard();
    static QStringList readableTypesForPasteboard();
    /// For the private drag type: a keyed archive of {"archivedTagEntity": keyed
    /// archive of the entry}; an empty array for any other type.
    virtual QByteArray pasteboardPropertyListForType(const QString &type) const;
    /// The entry (of whatever entry class it was) of drag data; null for another
    /// type or data that is not a drag payload.
    static std::shared_ptr<TagEntity> fromPasteboardPropertyList(const QByteArray &data, const QString &type);
    /// The payload dictionary of drag data (so readers can look at more keys); none when it is not one.
    static std::optional<platform::ArchiveValue::Dictionary> dragPayload(const QByteArray &data);
    /// The entry archived in a payload dictionary; null when there is none.
    static std::shared_ptr<TagEntity> entryOfDragPayload(const platform::ArchiveValue::Dictionary &payload);
    /// Puts the drag data under the private type; reads it back (null when absent).
    void writeToMimeData(QMimeData &mimeData) const;
    static std::shared_ptr<TagEntity> fromMimeData(const QMimeData &mimeData);

    /// "Address = '%p', Class = '%@', title = '%@', controlTagClass = '%@'".
    virtual QString description() const;

    /// Registers the entry class (and the value classes) for decoding; once.
    static void registerCodingClass();

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    /// A class name that names no registered control tag class gives no class.
    bool initWithCoder(platform::KeyedUnarchiver &coder) override;

protected:
    /// A plain new entry of the receiver's class; subclasses override.
    virtual std::shared_ptr<TagEntity> makeEmpty() const;
    /// The value as stored (subclasses may derive tagValue()).
    const TagValue &storedTagValue() const { return m_tagValue; }

private:
    QString m_label;
    QImage m_panelImage;
    mutable QImage m_dragImage;
    const ControlTagClass *m_class = nullptr;
    uint64_t m_dragImageSize = 0;
    TagValue m_tagValue;
};

} // namespace orvane
