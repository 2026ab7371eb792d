#pragma once
// The format version every stored record of the library carries beside its
// fields: "<Type>VersionKey" and "<Type>MinimalCompatibleVersionKey", both 1.
// A reader skips all fields of a record whose minimal compatible version is
// missing or above its own version, and keeps an empty record.
#include <QString>
#include <QVariantMap>

#include <optional>

namespace orvane {

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
}

class MRBRecordVersion
{
public:
    static constexpr qint64 version = 1;
    static constexpr qint64 minimalCompatibleVersion = 1;

    /// How a stored minimal compatible version is compared with version: most
    /// records as unsigned numbers, the aggregator settings as signed ones.
    enum class Comparison { Unsigned, Signed };

    static QString versionKey(const QString &typeName) { return typeName + QStringLiteral("VersionKey"); }
    static QString minimalCompatibleVersionKey(const QString &typeName)
    {
        return typeName + QStringLiteral("MinimalCompatibleVersionKey");
    }

    /// Writes both keys as number objects.
    static void encode(platform::KeyedArchiver &coder, const QString &typeName);
    /// True when the record's fields may be read.
    static bool isCompatible(platform::KeyedUnarchiver &coder, const QString &typeName, Comparison comparison);
    /// The same rule for a dictionary form (a missing dictionary counts as incompatible).
    static bool isCompatible(const std::optional<QVariantMap> &dictionary, const QString &typeName,
                             Comparison comparison);
    /// Adds both keys to a dictionary form.
    static void addTo(QVariantMap &dictionary, const QString &typeName);
};

} // namespace orvane
