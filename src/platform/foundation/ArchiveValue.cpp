/*
 * Holds one archived value in a std::variant: null, bool, integer, real, string, data, date,
 * array, dictionary or a Coding object. Strings, data, dates, arrays and dictionaries also carry a
 * class name. The factories leave the value null for a null string, null data, an invalid date or
 * a null object, so these read back as Type::Null. The to* accessors return a default when the
 * held type does not match. Numbers convert among bool, integer and real; nothing else converts.
 */
#include "ArchiveValue.h"

#include "Coding.h"

#include <cmath>
#include <limits>

namespace orvane::platform {

ArchiveValue ArchiveValue::fromBool(bool value)
{
    ArchiveValue v;
    v.m_value = value;
    return v;
}

ArchiveValue ArchiveValue::fromInteger(qint64 value)
{
    ArchiveValue v;
    v.m_value = value;
    return v;
}

ArchiveValue ArchiveValue::fromReal(double value)
{
    ArchiveValue v;
    v.m_value = value;
    return v;
}

ArchiveValue ArchiveValue::fromString(const QString &value, const QString &className)
{
    ArchiveValue v;
    // An empty but non-null string is kept. A null one leaves both value and class name unset, so
    // className gives an empty string.
    if (!value.isNull()) {
        v.m_value = value;
        v.m_className = className;
    }
    return v;
}

ArchiveValue ArchiveValue::fromData(const QByteArray &value, const QString &className)
{
    ArchiveValue v;
    if (!value.isNull()) {
        v.m_value = value;
        v.m_className = className;
    }
    return v;
}

ArchiveValue ArchiveValue::fromDate(const QDateTime &value)
{
    ArchiveValue v;
    if (value.isValid()) {
        // Dates are held in UTC under the class name NSDate.
        v.m_value = value.toUTC();
        v.m_className = QStringLiteral("NSDate");
    }
    return v;
}

ArchiveValue ArchiveValue::fromArray(const Array &value, const QString &className)
{
    ArchiveValue v;
    v.m_value = value;
    v.m_className = className;
    return v;
}

ArchiveValue ArchiveValue::fromDictionary(const Dictionary &value, const QString &className)
{
    ArchiveValue v;
    v.m_value = value;
    v.m_className = className;
    return v;
}

ArchiveValue ArchiveValue::fromObject(std::shared_ptr<Coding> object)
{
    ArchiveValue v;
    if (object)
        v.m_value = std::move(object);
    return v;
}

ArchiveValue::Type ArchiveValue::type() const
{
    // This relies on the Type enumerators being listed in the same order as the variant's
    // alternatives.
    return static_cast<Type>(m_value.index());
}

QString ArchiveValue::className() const
{
    switch (type()) {
    case Type::Null:
        return {};
    case Type::Bool:
    case Type::Integer:
    case Type::Real:
        return QStringLiteral("NSNumber");
    case Type::Object:
        // An object's class name comes from the object itself.
        return std::get<std::shared_ptr<Coding>>(m_value)->className();
    default:
        // Strings, data, dates, arrays and dictionaries give back the stored name, which may be
        // empty.
        return m_className;
    }
}

bool ArchiveValue::toBool(bool defaultValue) const
{
    if (const auto *b = std::get_if<bool>(&m_value))
        return *b;
    if (const auto *i = std::get_if<qint64>(&m_value))
        return *i != 0;
    if (const auto *r = std::get_if<double>(&m_value))
        return *r != 0;
    return defaultValue;
}

qint64 ArchiveValue::toInteger(qint64 defaultValue) const
{
    if (const auto *b = std::get_if<bool>(&m_value))
        return *b ? 1 : 0;
    if (const auto *i = std::get_if<qint64>(&m_value))
        return *i;
    if (const auto *r = std::get_if<double>(&m_value)) {
        // Out-of-range conversion would be undefined: clamp, NaN gives 0.
        if (std::isnan(*r))
            return 0;
        // 9.2233720368547758e18 is 2^63, one above the qint64 maximum. So 1e19 gives the maximum,
        // -1e19 the minimum, and 3.9 truncates to 3.
        if (*r >= 9.2233720368547758e18)
            return std::numeric_limits<qint64>::max();
        if (*r <= -9.2233720368547758e18)
            return std::numeric_limits<qint64>::min();
        return qint64(*r);
    }
    return defaultValue;
}

double ArchiveValue::toReal(double defaultValue) const
{
    if (const auto *b = std::get_if<bool>(&m_value))
        return *b ? 1 : 0;
    if (const auto *i = std::get_if<qint64>(&m_value))
        return double(*i);
    if (const auto *r = std::get_if<double>(&m_value))
        return *r;
    return defaultValue;
}

QString ArchiveValue::toString() const
{
    // A number asked for as a string gives a null QString; there is no formatting.
    const auto *v = std::get_if<QString>(&m_value);
    return v ? *v : QString();
}

QByteArray ArchiveValue::toData() const
{
    const auto *v = std::get_if<QByteArray>(&m_value);
    return v ? *v : QByteArray();
}

QDateTime ArchiveValue::toDate() const
{
    const auto *v = std::get_if<QDateTime>(&m_value);
    return v ? *v : QDateTime();
}

ArchiveValue::Array ArchiveValue::toArray() const
{
    const auto *v = std::get_if<Array>(&m_value);
    return v ? *v : Array();
}

ArchiveValue::Dictionary ArchiveValue::toDictionary() const
{
    const auto *v = std::get_if<Dictionary>(&m_value);
    return v ? *v : Dictionary();
}

std::shared_ptr<Coding> ArchiveValue::object() const
{
    const auto *v = std::get_if<std::shared_ptr<Coding>>(&m_value);
    return v ? *v : nullptr;
}

bool operator==(const ArchiveValue &a, const ArchiveValue &b)
{
    // Only the held values are compared, so the class name takes no part: the same string under
    // two class names compares equal. Objects compare by pointer identity.
    return a.m_value == b.m_value;
}

} // namespace orvane::platform
