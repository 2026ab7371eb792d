/*
 * Turns a LanguageEntity into a keyed archive on the private pasteboard type and back, and wraps
 * that archive in QMimeData for drags. Both directions first register the class with the coding
 * registry. Archiving uses the entity as the root object, and unarchiving allows only this class
 * name. encodeWithCoder and initWithCoder write and read the three fields under their keys.
 */
#include "LanguageEntity.h"

#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/CodingRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <QMimeData>

#include <mutex>

namespace orvane {

using platform::ArchiveValue;

void LanguageEntity::registerCodingClass()
{
    static std::once_flag once;
    // call_once runs the registration a single time, even when several callers arrive at once.
    std::call_once(once, [] { platform::CodingRegistry::registerClass<LanguageEntity>({ClassName, QStringLiteral("NSObject")}); });
}

QByteArray LanguageEntity::pasteboardPropertyListForType(const QString &type) const
{
    if (type != PasteboardType)
        return {};
    registerCodingClass();
    // The shared_ptr that already owns this object is reused when there is one. An entity not held
    // by a shared_ptr is archived through a new object built from its three fields.
    std::shared_ptr<LanguageEntity> self = std::const_pointer_cast<LanguageEntity>(weak_from_this().lock());
    if (!self)
        self = std::make_shared<LanguageEntity>(m_languageCode, m_isActive, m_currentRowIndex);
    return platform::KeyedArchiver::archivedData(ArchiveValue::fromObject(self));
}

std::shared_ptr<LanguageEntity> LanguageEntity::fromPasteboardPropertyList(const QByteArray &data,
                                                                           const QString &type)
{
    // A wrong type or empty data returns null before any unarchiving is tried.
    if (type != PasteboardType || data.isEmpty())
        return nullptr;
    registerCodingClass();
    return platform::KeyedUnarchiver::unarchivedObjectOfClasses({ClassName}, data).objectAs<LanguageEntity>();
}

void LanguageEntity::writeToMimeData(QMimeData &mimeData) const
{
    const QByteArray data = pasteboardPropertyListForType(PasteboardType);
    // An empty archive adds no format, so fromMimeData later finds no entity in that data.
    if (!data.isEmpty())
        mimeData.setData(PasteboardType, data);
}

std::shared_ptr<LanguageEntity> LanguageEntity::fromMimeData(const QMimeData *mimeData)
{
    if (!mimeData || !mimeData->hasFormat(PasteboardType))
        return nullptr;
    return fromPasteboardPropertyList(mimeData->data(PasteboardType), PasteboardType);
}

QString LanguageEntity::description() const
{
    // A null code prints as "(null)" and the flag as 1 or 0, for example "LanguageCode = de;
    // isActive = 1; currentRowIndex = 3.".
    return QStringLiteral("LanguageCode = %1; isActive = %2; currentRowIndex = %3.")
        .arg(m_languageCode.isNull() ? QStringLiteral("(null)") : m_languageCode)
        .arg(m_isActive ? 1 : 0)
        .arg(m_currentRowIndex);
}

void LanguageEntity::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeString(m_languageCode, LanguageCodeKey);
    coder.encodeBool(m_isActive, IsActiveKey);
    coder.encodeInteger(m_currentRowIndex, CurrentRowIndexKey);
}

bool LanguageEntity::initWithCoder(platform::KeyedUnarchiver &coder)
{
    m_languageCode = coder.decodeString(LanguageCodeKey);
    m_isActive = coder.decodeBool(IsActiveKey);
    m_currentRowIndex = coder.decodeInteger(CurrentRowIndexKey);
    // This returns true whatever was decoded; a missing key leaves whatever the decoder gives for
    // it.
    return true;
}

} // namespace orvane
