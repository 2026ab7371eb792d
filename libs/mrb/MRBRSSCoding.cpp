/*
 * Registers the six news record classes with the decoding registry and supplies the helpers that
 * their encode and decode methods share. Dates, string lists and optional nested records are
 * written only when present, and they are read back under a restricted set of class names.
 * unarchivedRoot is the reading entry point, and archivedData is its writing counterpart.
 * unarchivedRoot registers the classes itself before decoding, so callers need no earlier setup.
 */
#include "MRBRSSCoding.h"

#include "MRBRSSAggregatorSettings.h"
#include "MRBRSSAttachedMedia.h"
#include "MRBRSSCloudService.h"
#include "MRBRSSEntry.h"
#include "MRBRSSFeed.h"
#include "MRBRSSFeedUpdateInfo.h"

#include "platform/foundation/CodingRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <mutex>

namespace orvane::MRBRSSCoding {

using platform::ArchiveValue;
using platform::CodingRegistry;

void registerClasses()
{
    // std::call_once makes registration happen exactly once, even when several threads decode at
    // the same time; later calls return at once.
    static std::once_flag once;
    std::call_once(once, [] {
        const QString object = QStringLiteral("NSObject");
        CodingRegistry::registerClass<MRBRSSFeed>({MRBRSSFeed::ClassName, object});
        CodingRegistry::registerClass<MRBRSSEntry>({MRBRSSEntry::ClassName, object});
        CodingRegistry::registerClass<MRBRSSAttachedMedia>({MRBRSSAttachedMedia::ClassName, object});
        CodingRegistry::registerClass<MRBRSSCloudService>({MRBRSSCloudService::ClassName, object});
        CodingRegistry::registerClass<MRBRSSAggregatorSettings>({MRBRSSAggregatorSettings::ClassName, object});
        CodingRegistry::registerClass<MRBRSSFeedUpdateInfo>({MRBRSSFeedUpdateInfo::ClassName, object});
    });
}

void encodeDate(platform::KeyedArchiver &coder, const QDateTime &date, const QString &key)
{
    if (date.isValid())
        coder.encodeObject(ArchiveValue::fromDate(date), key);
}

QDateTime decodeDate(platform::KeyedUnarchiver &coder, const QString &key)
{
    return coder.decodeObjectOfClasses(key, {QStringLiteral("NSDate")}).toDate();
}

void encodeStrings(platform::KeyedArchiver &coder, const QStringList &strings, const QString &key)
{
    ArchiveValue::Array array;
    array.reserve(strings.size());
    // A null QString is written as an empty string, so every element is a string object and reads
    // back non-null.
    for (const QString &string : strings)
        array.append(ArchiveValue::fromString(string.isNull() ? QStringLiteral("") : string));
    coder.encodeObject(ArchiveValue::fromArray(array, QStringLiteral("NSMutableArray")), key);
}

QStringList decodeStrings(platform::KeyedUnarchiver &coder, const QString &key)
{
    QStringList strings;
    // The allowed set names both the container class and its element class, since both are
    // decoded.
    const ArchiveValue array = coder.decodeObjectOfClasses(key, {QStringLiteral("NSArray"), QStringLiteral("NSString")});
    for (const ArchiveValue &string : array.toArray())
        strings.append(string.toString());
    return strings;
}

void encodeRecord(platform::KeyedArchiver &coder, const std::shared_ptr<platform::Coding> &record, const QString &key)
{
    if (record)
        coder.encodeObject(record, key);
}

QByteArray archivedData(const std::shared_ptr<platform::Coding> &record)
{
    return platform::KeyedArchiver::archivedData(ArchiveValue::fromObject(record));
}

std::shared_ptr<platform::Coding> unarchivedRoot(const QByteArray &data, const QString &className)
{
    // Registration comes first so that the record classes are known even when this is the first
    // decode in the process.
    registerClasses();
    if (data.isEmpty())
        return nullptr;
    platform::KeyedUnarchiver coder(data);
    if (!coder.isValid())
        return nullptr;
    const ArchiveValue root = coder.decodeRootObjectOfClasses({className});
    // finishDecoding runs before the failure check, so an error found while finishing also turns
    // the result into null.
    coder.finishDecoding();
    if (coder.failed())
        return nullptr;
    return root.object();
}

} // namespace orvane::MRBRSSCoding
