#include "PropertyList.h"

#include "AtomicFile.h"
#include "BinaryPropertyList.h"
#include "PropertyListScan.h"

#include <QFile>
#include <QTimeZone>

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace orvane::platform {

namespace {

const QString errorDomain = QStringLiteral("PropertyListErrorDomain");
constexpr qint64 unixSecondsAt2001 = 978307200;

void fail(Error *error, int code, const QString &text)
{
    setError(error, Error(errorDomain, code, text));
}

struct PlistDeleter {
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// libplist tree → PropertyList. Depth is checked again here so that the
// conversion itself never recurses without bound.
std::optional<PropertyList> fromNode(plist_t node, int depth)
{
    if (!node || depth > PropertyList::maxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return PropertyList::fromBool(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return PropertyList::fromInteger(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return PropertyList::fromReal(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        if (!text || length > uint64_t(PropertyList::maxInputSize))
            return std::nullopt;
        return PropertyList::fromString(QString::fromUtf8(text, qsizetype(length)));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        if (length > uint64_t(PropertyList::maxInputSize) || (!bytes && length))
            return std::nullopt;
        return PropertyList::fromData(QByteArray(bytes, qsizetype(length)));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // libplist splits a binary date into seconds truncated toward zero and an
        // unsigned fraction, so before 2001 the fraction counts backwards.
        const qint64 fraction = sec < 0 ? -qint64(usec / 1000) : qint64(usec / 1000);
        const qint64 ms = (unixSecondsAt2001 + sec) * 1000 + fraction;
        return PropertyList::fromDate(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return PropertyList::fromUid(value);
    }
    case PLIST_ARRAY: {
        PropertyList::Array items;
        const uint32_t count = plist_array_get_size(node);
        items.reserve(qsizetype(std::min<uint32_t>(count, 4096)));
        // Walk with the iterator: libplist's indexed access is linear in the index for
        // arrays read from a file, which made reading an archive quadratic in its objects.
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        if (!it && count > 0)
            return std::nullopt;
        bool ok = true;
        for (uint32_t i = 0; i < count; ++i) {
            plist_t child = nullptr;
            plist_array_next_item(node, it, &child);
            auto item = child ? fromNode(child, depth + 1) : std::nullopt;
            if (!item) {
                ok = false;
                break;
            }
            items.append(std::move(*item));
        }
        std::free(it);
        if (!ok)
            return std::nullopt;
        return PropertyList::fromArray(items);
    }
    case PLIST_DICT: {
        // The XML form writes a UID as a dictionary with the one key "CF$UID".
        if (plist_dict_get_size(node) == 1) {
            plist_t uid = plist_dict_get_item(node, "CF$UID");
            if (uid && plist_get_node_type(uid) == PLIST_UINT) {
                uint64_t value = 0;
                plist_get_uint_val(uid, &value);
                return PropertyList::fromUid(value);
            }
        }
        PropertyList::Dictionary entries;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it)
            return std::nullopt;
        bool ok = true;
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            auto item = key ? fromNode(value, depth + 1) : std::nullopt;
            if (item)
                entries.insert(QString::fromUtf8(key), std::move(*item));
            std::free(key);
            if (!item) {
                ok = false;
                break;
            }
        }
        std::free(it);
        if (!ok)
            return std::nullopt;
        return PropertyList::fromDictionary(entries);
    }
    default:
        return std::nullopt;
    }
}

// PropertyList → libplist tree; null on a value the files cannot hold.
plist_t toNode(const PropertyList &value, int depth, QString *why)
{
    if (depth > PropertyList::maxDepth) {
        *why = QStringLiteral("nesting too deep");
        return nullptr;
    }
    switch (value.type()) {
    case PropertyList::Type::None:
        *why = QStringLiteral("a none value cannot be written");
        return nullptr;
    case PropertyList::Type::Boolean:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case PropertyList::Type::Integer:
        // libplist keeps signed values as their bit pattern.
        return plist_new_uint(value.toUnsigned());
    case PropertyList::Type::Real:
        return plist_new_real(value.toReal());
    case PropertyList::Type::String: {
        const QString text = value.toString();
        if (text.contains(QChar(0))) {
            *why = QStringLiteral("a string contains a NUL character");
            return nullptr;
        }
        return plist_new_string(text.toUtf8().constData());
    }
    case PropertyList::Type::Data: {
        const QByteArray bytes = value.toData();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case PropertyList::Type::Date: {
        const qint64 ms = value.toDate().toMSecsSinceEpoch() - unixSecondsAt2001 * 1000;
        qint64 sec = ms / 1000, rest = ms % 1000;
        if (rest < 0) {
            --sec;
            rest += 1000;
        }
        if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max()) {
            *why = QStringLiteral("a date is outside the range the files can hold");
            return nullptr;
        }
        return plist_new_date(int32_t(sec), int32_t(rest * 1000));
    }
    case PropertyList::Type::Uid:
        return plist_new_uid(value.toUid());
    case PropertyList::Type::Array: {
        PlistPtr array(plist_new_array());
        const PropertyList::Array items = value.toArray();
        for (const PropertyList &item : items) {
            plist_t node = toNode(item, depth + 1, why);
            if (!node)
                return nullptr;
            plist_array_append_item(array.get(), node);
        }
        return array.release();
    }
    case PropertyList::Type::Dictionary: {
        PlistPtr dict(plist_new_dict());
        const PropertyList::Dictionary entries = value.toDictionary();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (it.key().contains(QChar(0))) {
                *why = QStringLiteral("a dictionary key contains a NUL character");
                return nullptr;
            }
            plist_t node = toNode(it.value(), depth + 1, why);
            if (!node)
                return nullptr;
            plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), node);
        }
        return dict.release();
    }
    }
    return nullptr;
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
    p.m_value = Integer{quint64(value), false};
    return p;
}

PropertyList PropertyList::fromUnsigned(quint64 value)
{
    PropertyList p;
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
    p.m_value = value.isNull() ? QString(u""_qs) : value;
    return p;
}

PropertyList PropertyList::fromData(const QByteArray &value)
{
    PropertyList p;
    p.m_value = value.isNull() ? QByteArray("") : value;
    return p;
}

PropertyList PropertyList::fromDate(const QDateTime &value)
{
    PropertyList p;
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
    return v ? qint64(v->bits) : defaultValue;
}

quint64 PropertyList::toUnsigned(quint64 defaultValue) const
{
    const auto *v = std::get_if<Integer>(&m_value);
    return v ? v->bits : defaultValue;
}

double PropertyList::toReal(double defaultValue) const
{
    const auto *v = std::get_if<double>(&m_value);
    return v ? *v : defaultValue;
}

double PropertyList::toNumber(double defaultValue) const
{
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
    return v && index >= 0 && index < v->size() ? v->at(index) : PropertyList();
}

PropertyList PropertyList::value(const QString &key) const
{
    const auto *v = std::get_if<Dictionary>(&m_value);
    return v ? v->value(key) : PropertyList();
}

bool PropertyList::contains(const QString &key) const
{
    const auto *v = std::get_if<Dictionary>(&m_value);
    return v && v->contains(key);
}

std::optional<PropertyList> PropertyList::fromBytes(const QByteArray &bytes, Format *detectedFormat, Error *error)
{
    if (bytes.isEmpty()) {
        fail(error, 1, QStringLiteral("The property list is empty."));
        return std::nullopt;
    }
    if (bytes.size() > maxInputSize) {
        fail(error, 2, QStringLiteral("The property list is too large."));
        return std::nullopt;
    }
    const bool binary = plist_is_binary(bytes.constData(), uint32_t(bytes.size())) != 0;
    // Both parsers recurse, libplist without a limit, so the shape of the input
    // (depth, cycles, values counted with shared objects expanded) is checked first.
    const bool shapeOk = binary ? PropertyListScan::binaryShapeOk(bytes, maxDepth, maxNodes)
                                : PropertyListScan::xmlShapeOk(bytes, maxDepth, maxNodes);
    if (!shapeOk) {
        fail(error, 3, QStringLiteral("The property list is malformed, nested too deeply or too large."));
        return std::nullopt;
    }
    std::optional<PropertyList> result;
    if (binary) {
        result = BinaryPropertyList::read(bytes);
    } else {
        plist_t root = nullptr;
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
        PlistPtr owner(root);
        result = fromNode(root, 0);
    }
    if (!result) {
        fail(error, 4, QStringLiteral("The property list could not be read."));
        return std::nullopt;
    }
    if (detectedFormat)
        *detectedFormat = binary ? Format::Binary : Format::Xml;
    return result;
}

std::optional<QByteArray> PropertyList::toBytes(Format format, Error *error) const
{
    QString why;
    if (format == Format::Binary) {
        auto bytes = BinaryPropertyList::write(*this, &why);
        if (!bytes)
            fail(error, 5, QStringLiteral("The property list could not be written: %1.").arg(why));
        return bytes;
    }
    PlistPtr root(toNode(*this, 0, &why));
    if (!root) {
        fail(error, 5, QStringLiteral("The property list could not be written: %1.").arg(why));
        return std::nullopt;
    }
    char *out = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &out, &length);
    if (!out) {
        fail(error, 5, QStringLiteral("The property list could not be written."));
        return std::nullopt;
    }
    QByteArray bytes(out, qsizetype(length));
    plist_to_xml_free(out);
    return bytes;
}

std::optional<PropertyList> PropertyList::readFile(const QString &path, Format *detectedFormat, Error *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, 6, QStringLiteral("The file “%1” could not be opened: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    if (file.size() > maxInputSize) {
        fail(error, 2, QStringLiteral("The property list is too large."));
        return std::nullopt;
    }
    const QByteArray bytes = file.read(maxInputSize + 1);
    return fromBytes(bytes, detectedFormat, error);
}

bool PropertyList::writeFile(const QString &path, Format format, Error *error) const
{
    const auto bytes = toBytes(format, error);
    if (!bytes)
        return false;
    QString failure;
    if (!AtomicFile::write(path, *bytes, &failure)) {
        fail(error, 7, QStringLiteral("The file “%1” could not be written: %2").arg(path, failure));
        return false;
    }
    return true;
}

bool operator==(const PropertyList &a, const PropertyList &b)
{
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
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            map.insert(it.key(), it.value().toVariant());
        return map;
    }
    }
    return {};
}

namespace {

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
        return PropertyList::fromInteger(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return PropertyList::fromUnsigned(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return PropertyList::fromReal(value.toDouble());
    case QMetaType::QString:
        return PropertyList::fromString(value.toString());
    case QMetaType::QByteArray:
        return PropertyList::fromData(value.toByteArray());
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return std::nullopt;
        return PropertyList::fromDate(date);
    }
    case QMetaType::QStringList: {
        PropertyList::Array items;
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
        return std::nullopt;
    }
}

} // namespace

std::optional<PropertyList> PropertyList::fromVariant(const QVariant &value)
{
    return fromVariantAt(value, 0);
}

} // namespace orvane::platform
