/*
 * Builds and reads a property-list value held in a variant, converts it to and from bytes and
 * files, and converts it to and from QVariant. Each from* factory stores one alternative of
 * m_value, and type() casts the alternative index to Type, so the variant's order and Type's
 * enumerators must line up. Accessors return a default or empty value when the stored type
 * differs. fromBytes chooses the binary or XML reader and enforces size, depth and value-count
 * limits. File access goes through a bounded read and an atomic write, and each failure is
 * reported through the optional Error.
 */
#include "PropertyList.h"

#include "AtomicFile.h"
#include "BinaryPropertyList.h"
#include "BoundedRead.h"
#include "PropertyListScan.h"
#include "XmlPropertyList.h"

#include <QFile>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace orvane::platform {

namespace {

// Every failure path below goes through here, so all errors carry PropertyList::ErrorDomain and
// one of its codes.
void fail(Error *error, PropertyList::ErrorCode code, const QString &text)
{
    setError(error, Error(PropertyList::ErrorDomain, code, text));
}

} // namespace

PropertyList PropertyList::fromBool(bool value)
{
    PropertyList p;
    p.m_value = value;
    return p;
}

PropertyList PropertyList::fromInteger(qint64 value)
{
    PropertyList p;
    // A signed value is stored as its two's-complement bits with isUnsigned false; for example, -1
    // is kept as 0xFFFFFFFFFFFFFFFF and read back as -1 by toInteger.
    p.m_value = Integer{quint64(value), false};
    return p;
}

PropertyList PropertyList::fromUnsigned(quint64 value)
{
    PropertyList p;
    // isUnsigned true is what lets values above the qint64 maximum be told apart from negative
    // ones.
    p.m_value = Integer{value, true};
    return p;
}

PropertyList PropertyList::fromReal(double value)
{
    PropertyList p;
    p.m_value = value;
    return p;
}

PropertyList PropertyList::fromString(const QString &value)
{
    PropertyList p;
    // A null string is stored as an empty one, so toString returns a null QString only when the
    // value is not a string.
    p.m_value = value.isNull() ? QString(u""_qs) : value;
    return p;
}

PropertyList PropertyList::fromData(const QByteArray &value)
{
    PropertyList p;
    // As with strings, a stored Data value is never a null QByteArray, so toData's null result
    // means "not data".
    p.m_value = value.isNull() ? QByteArray("") : value;
    return p;
}

PropertyList PropertyList::fromDate(const QDateTime &value)
{
    PropertyList p;
    // An invalid date leaves the value default-constructed; a valid one is stored converted to
    // UTC.
    if (value.isValid())
        p.m_value = value.toUTC();
    return p;
}

PropertyList PropertyList::fromArray(const Array &value)
{
    PropertyList p;
    p.m_value = value;
    return p;
}

PropertyList PropertyList::fromDictionary(const Dictionary &value)
{
    PropertyList p;
    p.m_value = value;
    return p;
}

PropertyList PropertyList::fromUid(quint64 value)
{
    PropertyList p;
    p.m_value = UidValue{value};
    return p;
}

PropertyList::Type PropertyList::type() const
{
    return static_cast<Type>(m_value.index());
}

bool PropertyList::isUnsigned() const
{
    const auto *v = std::get_if<Integer>(&m_value);
    return v && v->isUnsigned;
}

bool PropertyList::toBool(bool defaultValue) const
{
    const auto *v = std::get_if<bool>(&m_value);
    return v ? *v : defaultValue;
}

qint64 PropertyList::toInteger(qint64 defaultValue) const
{
    const auto *v = std::get_if<Integer>(&m_value);
    // The bits are read as signed whatever isUnsigned says, so a value stored with
    // fromUnsigned(2^63) comes back as -2^63.
    return v ? qint64(v->bits) : defaultValue;
}

quint64 PropertyList::toUnsigned(quint64 defaultValue) const
{
    const auto *v = std::get_if<Integer>(&m_value);
    // A negative signed value reads back as its bit pattern; for example, -1 gives
    // 18446744073709551615.
    return v ? v->bits : defaultValue;
}

double PropertyList::toReal(double defaultValue) const
{
    const auto *v = std::get_if<double>(&m_value);
    return v ? *v : defaultValue;
}

double PropertyList::toNumber(double defaultValue) const
{
    // Integers convert according to their signedness and booleans give 1 or 0; anything else goes
    // to toReal, so a non-number gives defaultValue.
    if (const auto *v = std::get_if<Integer>(&m_value))
        return v->isUnsigned ? double(v->bits) : double(qint64(v->bits));
    if (const auto *v = std::get_if<bool>(&m_value))
        return *v ? 1 : 0;
    return toReal(defaultValue);
}

QString PropertyList::toString() const
{
    const auto *v = std::get_if<QString>(&m_value);
    return v ? *v : QString();
}

QByteArray PropertyList::toData() const
{
    const auto *v = std::get_if<QByteArray>(&m_value);
    return v ? *v : QByteArray();
}

QDateTime PropertyList::toDate() const
{
    const auto *v = std::get_if<QDateTime>(&m_value);
    return v ? *v : QDateTime();
}

PropertyList::Array PropertyList::toArray() const
{
    const auto *v = std::get_if<Array>(&m_value);
    return v ? *v : Array();
}

PropertyList::Dictionary PropertyList::toDictionary() const
{
    const auto *v = std::get_if<Dictionary>(&m_value);
    return v ? *v : Dictionary();
}

quint64 PropertyList::toUid(quint64 defaultValue) const
{
    const auto *v = std::get_if<UidValue>(&m_value);
    return v ? v->value : defaultValue;
}

qsizetype PropertyList::size() const
{
    if (const auto *v = std::get_if<Array>(&m_value))
        return v->size();
    if (const auto *v = std::get_if<Dictionary>(&m_value))
        return v->size();
    return 0;
}

PropertyList PropertyList::at(qsizetype index) const
{
    const auto *v = std::get_if<Array>(&m_value);
    // A negative or out-of-range index, or a value that is not an array, gives a
    // default-constructed PropertyList.
    return v && index >= 0 && index < v->size() ? v->at(index) : PropertyList();
}

PropertyList PropertyList::value(const QString &key) const
{
    const auto *v = std::get_if<Dictionary>(&m_value);
    // A missing key, or a value that is not a dictionary, gives a default-constructed
    // PropertyList.
    return v ? v->value(key) : PropertyList();
}

bool PropertyList::contains(const QString &key) const
{
    const auto *v = std::get_if<Dictionary>(&m_value);
    return v && v->contains(key);
}

std::optional<PropertyList> PropertyList::fromBytes(const QByteArray &bytes, Format *detectedFormat, Error *error)
{
    // Empty and oversized input are rejected before any parsing; the message states the limit in
    // whole megabytes, that is maxInputSize shifted right by 20.
    if (bytes.isEmpty()) {
        fail(error, ErrorEmpty, QStringLiteral("The property list is empty."));
        return std::nullopt;
    }
    if (bytes.size() > maxInputSize) {
        fail(error, ErrorTooLarge, QStringLiteral("The property list is larger than %1 MB.").arg(maxInputSize >> 20));
        return std::nullopt;
    }
    // Only the eight-byte bplist00 header selects the binary reader; any other input is handed to
    // the XML reader.
    const bool binary = bytes.startsWith("bplist00");
    std::optional<PropertyList> result;
    QString why;
    bool overLimits = false;
    if (binary) {
        // The binary reader follows references, so the shape of the input
        // (cycles, depth, values counted with shared objects expanded) is checked first.
        if (PropertyListScan::binaryShapeOk(bytes, maxDepth, maxNodes, &overLimits))
            result = BinaryPropertyList::read(bytes);
        else if (!overLimits)
            why = QStringLiteral("malformed");
    } else {
        // The XML reader reports its own reason and whether a limit was passed.
        result = XmlPropertyList::read(bytes, &why, &overLimits);
    }
    // A limit breach takes precedence over any reason text, so the caller gets ErrorOverLimits
    // rather than ErrorUnreadable.
    if (!result && overLimits) {
        fail(error, ErrorOverLimits,
             QStringLiteral("The property list holds more than %1 values or is nested more than %2 levels deep.")
                 .arg(maxNodes)
                 .arg(maxDepth));
        return std::nullopt;
    }
    if (!result) {
        fail(error, ErrorUnreadable, why.isEmpty() ? QStringLiteral("The property list could not be read.")
                                                   : QStringLiteral("The property list could not be read: %1.").arg(why));
        return std::nullopt;
    }
    // The format is written only on success, so detectedFormat is left untouched when reading
    // fails.
    if (detectedFormat)
        *detectedFormat = binary ? Format::Binary : Format::Xml;
    return result;
}

std::optional<QByteArray> PropertyList::toBytes(Format format, Error *error) const
{
    QString why;
    // The same optional is returned, so Error is set only when no bytes were produced.
    auto bytes = format == Format::Binary ? BinaryPropertyList::write(*this, &why) : XmlPropertyList::write(*this, &why);
    if (!bytes)
        fail(error, ErrorNotWritable, QStringLiteral("The property list could not be written: %1.").arg(why));
    return bytes;
}

std::optional<PropertyList> PropertyList::readFile(const QString &path, Format *detectedFormat, Error *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, ErrorCannotOpen, QStringLiteral("The file “%1” could not be opened: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    BoundedRead::Failure failure;
    // A file whose reported size is already over the limit is not read at all; otherwise the read
    // itself is capped at maxInputSize and can still fail as TooLarge.
    const auto bytes = file.size() > maxInputSize ? std::nullopt : BoundedRead::readAll(file, maxInputSize, &failure);
    if (!bytes) {
        // Both ways of being too large map to ErrorTooLarge; any other read failure maps to
        // ErrorCannotOpen with the device's error text.
        if (file.size() > maxInputSize || failure == BoundedRead::Failure::TooLarge)
            fail(error, ErrorTooLarge, QStringLiteral("The property list is larger than %1 MB.").arg(maxInputSize >> 20));
        else
            fail(error, ErrorCannotOpen, QStringLiteral("The file “%1” could not be read: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // fromBytes still checks the bytes for emptiness, limits and structure, and it sets
    // detectedFormat.
    return fromBytes(*bytes, detectedFormat, error);
}

bool PropertyList::writeFile(const QString &path, Format format, Error *error) const
{
    const auto bytes = toBytes(format, error);
    // toBytes has already set the error, so the file is never touched when the bytes cannot be
    // produced.
    if (!bytes)
        return false;
    QString failure;
    if (!AtomicFile::write(path, *bytes, &failure)) {
        fail(error, ErrorCannotWrite, QStringLiteral("The file “%1” could not be written: %2").arg(path, failure));
        return false;
    }
    return true;
}

bool operator==(const PropertyList &a, const PropertyList &b)
{
    // Values of different types are never equal, since variant comparison first compares which
    // alternative is held.
    return a.m_value == b.m_value;
}

} // namespace orvane::platform

namespace orvane::platform {

QVariant PropertyList::toVariant() const
{
    switch (type()) {
    case Type::None:
        return {};
    case Type::Boolean:
        return toBool();
    case Type::Integer:
        // Signedness is kept: unsigned values become qulonglong and signed ones qlonglong.
        return isUnsigned() ? QVariant(toUnsigned()) : QVariant(toInteger());
    case Type::Real:
        return toReal();
    case Type::String:
        return toString();
    case Type::Data:
        return toData();
    case Type::Date:
        return toDate();
    case Type::Uid:
        // A UID becomes a plain unsigned number, so in the QVariant it can no longer be told apart
        // from an unsigned Integer.
        return QVariant(toUid());
    case Type::Array: {
        QVariantList list;
        const Array items = toArray();
        list.reserve(items.size());
        for (const PropertyList &item : items)
            list.append(item.toVariant());
        return list;
    }
    case Type::Dictionary: {
        QVariantMap map;
        const Dictionary entries = toDictionary();
        // Nested values convert recursively; the keys keep their text.
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            map.insert(it.key(), it.value().toVariant());
        return map;
    }
    }
    // Reached only for a Type value outside the listed enumerators.
    return {};
}

namespace {

// Converts recursively; an unsupported metatype, an invalid date, or a value reached through more
// than maxDepth containers makes the whole conversion fail rather than dropping the element.
std::optional<PropertyList> fromVariantAt(const QVariant &value, int depth)
{
    if (depth > PropertyList::maxDepth)
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return PropertyList::fromBool(value.toBool());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        // Char and SChar are treated as signed integers, all widened to qint64.
        return PropertyList::fromInteger(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Unsigned metatypes go through fromUnsigned so their signedness survives toVariant.
        return PropertyList::fromUnsigned(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Float is widened to double.
        return PropertyList::fromReal(value.toDouble());
    case QMetaType::QString:
        return PropertyList::fromString(value.toString());
    case QMetaType::QByteArray:
        return PropertyList::fromData(value.toByteArray());
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        // Unlike fromDate, which would store an empty value, an invalid date here fails the whole
        // conversion.
        if (!date.isValid())
            return std::nullopt;
        return PropertyList::fromDate(date);
    }
    case QMetaType::QStringList: {
        PropertyList::Array items;
        // QStringList elements cannot nest, so they need no depth check.
        for (const QString &text : value.toStringList())
            items.append(PropertyList::fromString(text));
        return PropertyList::fromArray(items);
    }
    case QMetaType::QVariantList: {
        PropertyList::Array items;
        const QVariantList list = value.toList();
        items.reserve(list.size());
        for (const QVariant &item : list) {
            auto converted = fromVariantAt(item, depth + 1);
            if (!converted)
                return std::nullopt;
            items.append(std::move(*converted));
        }
        return PropertyList::fromArray(items);
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        PropertyList::Dictionary entries;
        // The generic lambda serves both QVariantMap and QVariantHash; the first element that
        // fails stops the insertion.
        const auto insertAll = [&](const auto &map) {
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                auto converted = fromVariantAt(it.value(), depth + 1);
                if (!converted)
                    return false;
                entries.insert(it.key(), std::move(*converted));
            }
            return true;
        };
        const bool ok = value.metaType().id() == QMetaType::QVariantMap ? insertAll(value.toMap())
                                                                         : insertAll(value.toHash());
        if (!ok)
            return std::nullopt;
        return PropertyList::fromDictionary(entries);
    }
    default:
        // Any other metatype, including that of an invalid QVariant, gives no result.
        return std::nullopt;
    }
}

} // namespace

std::optional<PropertyList> PropertyList::fromVariant(const QVariant &value)
{
    // The top value starts at depth 0.
    return fromVariantAt(value, 0);
}

} // namespace orvane::platform
