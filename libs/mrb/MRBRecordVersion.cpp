#include "MRBRecordVersion.h"

#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <QMetaType>

namespace orvane {

using platform::ArchiveValue;

namespace {

bool fits(std::optional<qint64> stored, MRBRecordVersion::Comparison comparison)
{
    // A record without a usable key counts as made by a later, incompatible version.
    const qint64 value = stored.value_or(MRBRecordVersion::version + 1);
    if (comparison == MRBRecordVersion::Comparison::Signed)
        return value <= MRBRecordVersion::version;
    return quint64(value) <= quint64(MRBRecordVersion::version);
}

} // namespace

void MRBRecordVersion::encode(platform::KeyedArchiver &coder, const QString &typeName)
{
    coder.encodeObject(ArchiveValue::fromInteger(version), versionKey(typeName));
    coder.encodeObject(ArchiveValue::fromInteger(minimalCompatibleVersion), minimalCompatibleVersionKey(typeName));
}

bool MRBRecordVersion::isCompatible(platform::KeyedUnarchiver &coder, const QString &typeName, Comparison comparison)
{
    // Other plain values are accepted (and then ignored) so that a damaged key
    // makes the record empty rather than the whole archive unreadable.
    const ArchiveValue stored = coder.decodeObjectOfClasses(
        minimalCompatibleVersionKey(typeName),
        {QStringLiteral("NSNumber"), QStringLiteral("NSString"), QStringLiteral("NSData"), QStringLiteral("NSDate")});
    return fits(stored.isNumber() ? std::optional<qint64>(stored.toInteger()) : std::nullopt, comparison);
}

bool MRBRecordVersion::isCompatible(const std::optional<QVariantMap> &dictionary, const QString &typeName,
                                    Comparison comparison)
{
    if (!dictionary)
        return false;
    const QVariant stored = dictionary->value(minimalCompatibleVersionKey(typeName));
    std::optional<qint64> value;
    switch (stored.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        value = stored.toLongLong();
        break;
    case QMetaType::Double:
        // Truncated as a stored real is read as an integer; NaN and huge values count as too high.
        if (const double real = stored.toDouble(); real > -9.2e18 && real < 9.2e18)
            value = qint64(real);
        break;
    default:
        break;
    }
    return fits(value, comparison);
}

void MRBRecordVersion::addTo(QVariantMap &dictionary, const QString &typeName)
{
    dictionary.insert(versionKey(typeName), version);
    dictionary.insert(minimalCompatibleVersionKey(typeName), minimalCompatibleVersion);
}

} // namespace orvane
