#pragma once
// Keyed-archive helpers shared by the news records: the registration of their
// classes for secure decoding, and the value kinds they store (dates, string
// lists) with "absent writes no key" semantics.
#include "platform/foundation/ArchiveValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <memory>

namespace orvane {

namespace platform {
class Coding;
class KeyedArchiver;
class KeyedUnarchiver;
}

namespace MRBRSSCoding {

/// Registers the six record classes for decoding (once; later calls do nothing).
void registerClasses();

/// Writes the date as a date object; an invalid date writes no key.
void encodeDate(platform::KeyedArchiver &coder, const QDateTime &date, const QString &key);
/// The date under key; invalid when absent or not a date.
QDateTime decodeDate(platform::KeyedUnarchiver &coder, const QString &key);
/// Writes a mutable array of strings.
void encodeStrings(platform::KeyedArchiver &coder, const QStringList &strings, const QString &key);
/// The strings under key; empty when absent or not an array of strings.
QStringList decodeStrings(platform::KeyedUnarchiver &coder, const QString &key);
/// Writes a record object; a null record writes no key.
void encodeRecord(platform::KeyedArchiver &coder, const std::shared_ptr<platform::Coding> &record,
                  const QString &key);

/// A keyed archive whose root object is record; empty when it cannot be written.
QByteArray archivedData(const std::shared_ptr<platform::Coding> &record);
/// The root object of data when it is a className record and the archive was
/// read without damage; null otherwise.
template <class T> std::shared_ptr<T> unarchivedRecord(const QByteArray &data, const QString &className);
std::shared_ptr<platform::Coding> unarchivedRoot(const QByteArray &data, const QString &className);

template <class T> std::shared_ptr<T> unarchivedRecord(const QByteArray &data, const QString &className)
{
    return std::dynamic_pointer_cast<T>(unarchivedRoot(data, className));
}

} // namespace MRBRSSCoding

} // namespace orvane
