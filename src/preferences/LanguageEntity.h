#pragma once
// A dragged row of the languages table: its language code, whether it is active,
// and the row the drag started from. It travels on the private pasteboard type
// "com.quillfen.orvane.privateLanguageEntityPasteboardUTI" as a keyed archive
// whose root object is the entity itself (class "LanguageEntity"), and only
// within one drag in that table.
#include "platform/foundation/Coding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QMimeData;

namespace orvane {

class LanguageEntity : public platform::Coding, public std::enable_shared_from_this<LanguageEntity> {
public:
    static inline const QString ClassName = QStringLiteral("LanguageEntity");
    static inline const QString PasteboardType =
        QStringLiteral("com.quillfen.orvane.privateLanguageEntityPasteboardUTI");
    static inline const QString LanguageCodeKey = QStringLiteral("LanguageCodeEntityCoderKey");
    static inline const QString IsActiveKey = QStringLiteral("IsActiveEntityCoderKey");
    static inline const QString CurrentRowIndexKey = QStringLiteral("CurrentRowIndexEntityCoderKey");

    LanguageEntity() = default;
    LanguageEntity(QString languageCode, bool isActive, qint64 currentRowIndex)
        : m_isActive(isActive), m_languageCode(std::move(languageCode)), m_currentRowIndex(currentRowIndex)
    {
    }

    bool isActive() const { return m_isActive; }
    void setIsActive(bool active) { m_isActive = active; }
    const QString &languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString &code) { m_languageCode = code; }
    qint64 currentRowIndex() const { return m_currentRowIndex; }
    void setCurrentRowIndex(qint64 row) { m_currentRowIndex = row; }

    static QStringList writableTypesForPasteboard() { return {PasteboardType}; }
    static QStringList readableTypesForPasteboard() { return {PasteboardType}; }
    /// The keyed archive for the private type; empty for any other type.
    QByteArray pasteboardPropertyListForType(const QString &type) const;
    /// The entity of an archive of the private type; null for another type or
    /// data that is not such an archive.
    static std::shared_ptr<LanguageEntity> fromPasteboardPropertyList(const QByteArray &data, const QString &type);
    void writeToMimeData(QMimeData &mimeData) const;
    static std::shared_ptr<LanguageEntity> fromMimeData(const QMimeData *mimeData);

    /// "LanguageCode = %@; isActive = %i; currentRowIndex = %li."
    QString description() const;

    static void registerCodingClass();
    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver &coder) override;

private:
    bool m_isActive = false;
    QString m_languageCode;
    qint64 m_currentRowIndex = 0;
};

} // namespace orvane
