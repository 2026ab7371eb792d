#pragma once
// A property-list value (the tree of bool, integer, real, string, data, date,
// array, dictionary and UID values) with reading and writing of the XML form
// (XmlPropertyList) and the binary form (BinaryPropertyList), and conversion to
// and from QVariant.
//
// Dates keep microseconds in the binary form, whole seconds in the XML form;
// both hold at least the years 1 to 9999. Dictionaries are ordered by key
// (QMap), so writing the same value always gives the same bytes. Integers run
// from -2^63 to 2^64-1: a value made from an unsigned number remembers that, and
// one above INT64_MAX is written as the files have it (a 16-byte binary integer,
// the decimal digits in XML), so it reads back unsigned, also from other writers.
//
// Reading is safe against hostile bytes: oversized input, malformed or truncated
// files, nesting deeper than maxDepth and files of more than maxNodes values
// (binary files counted with their shared objects expanded) give no value, never
// a crash or an unbounded allocation.
#include "Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <variant>

namespace orvane::platform {

class PropertyList
{
public:
    enum class Type { None, Boolean, Integer, Real, String, Data, Date, Array, Dictionary, Uid };
    enum class Format { Xml, Binary };

    using Array = QList<PropertyList>;
    using Dictionary = QMap<QString, PropertyList>;

    /// Limits applied when reading.
    static constexpr qsizetype maxInputSize = 256 * 1024 * 1024;
    static constexpr int maxDepth = 256;
    static constexpr qint64 maxNodes = 2 * 1024 * 1024;

    /// The domain of the errors of reading and writing, and their codes.
    static inline const QString ErrorDomain = QStringLiteral("PropertyListErrorDomain");
    enum ErrorCode {
        ErrorEmpty = 1,
        ErrorTooLarge = 2, // more than maxInputSize bytes
        ErrorOverLimits = 3, // more than maxNodes values or nesting deeper than maxDepth
        ErrorUnreadable = 4, // not a property list, or a malformed one
        ErrorNotWritable = 5, // a value the files cannot hold
        ErrorCannotOpen = 6,
        ErrorCannotWrite = 7,
    };

    /// The none value (Type::None); it is not a property-list value and cannot be written.
    PropertyList() = default;

    static PropertyList fromBool(bool value);
    static PropertyList fromInteger(qint64 value);
    static PropertyList fromUnsigned(quint64 value);
    static PropertyList fromReal(double value);
    /// A null QString / QByteArray gives an empty string / empty data. Strings
    /// and keys with a NUL character cannot be written (libplist keeps C strings).
    static PropertyList fromString(const QString &value);
    static PropertyList fromData(const QByteArray &value);
    /// Dates are stored with microsecond precision in the files (whole
    /// milliseconds in QDateTime); an invalid QDateTime gives the none value.
    static PropertyList fromDate(const QDateTime &value);
    static PropertyList fromArray(const Array &value);
    static PropertyList fromDictionary(const Dictionary &value);
    static PropertyList fromUid(quint64 value);

    Type type() const;
    bool isNone() const { return type() == Type::None; }
    bool isBool() const { return type() == Type::Boolean; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isUid() const { return type() == Type::Uid; }
    /// True when the integer was made from an unsigned number (fromUnsigned,
    /// quint64) or read from a file as one above INT64_MAX.
    bool isUnsigned() const;

    /// Accessors return the given default when the value has another type.
    /// Numeric accessors do not convert between integer and real; see toNumber.
    bool toBool(bool defaultValue = false) const;
    /// An unsigned value above INT64_MAX gives the signed number with the same bits.
    qint64 toInteger(qint64 defaultValue = 0) const;
    quint64 toUnsigned(quint64 defaultValue = 0) const;
    double toReal(double defaultValue = 0) const;
    /// Integer, real or bool as a double; otherwise the default.
    double toNumber(double defaultValue = 0) const;
    QString toString() const; // null QString when not a string
    QByteArray toData() const; // null QByteArray when not data
    QDateTime toDate() const; // invalid when not a date
    Array toArray() const; // empty when not an array
    Dictionary toDictionary() const; // empty when not a dictionary
    quint64 toUid(quint64 defaultValue = 0) const;

    /// The array or dictionary itself without a copy; null when the value has another type.
    const Array *asArray() const { return std::get_if<Array>(&m_value); }
    const Dictionary *asDictionary() const { return std::get_if<Dictionary>(&m_value); }

    /// Element count of an array or dictionary, else 0.
    qsizetype size() const;
    /// Array element, or none when out of range / not an array.
    PropertyList at(qsizetype index) const;
    /// Dictionary entry, or none when absent / not a dictionary.
    PropertyList value(const QString &key) const;
    bool contains(const QString &key) const;

    /// Parses bytes in XML or binary form (detected from the content). Empty
    /// optional on any failure; the reason goes to `error` when given.
    static std::optional<PropertyList> fromBytes(const QByteArray &bytes, Format *detectedFormat = nullptr,
                                                 Error *error = nullptr);
    /// Writes the value; empty optional when it cannot be written (a none value
    /// anywhere in the tree, a NUL character in a string, a date outside the
    /// years 1 to 9999 in XML).
    std::optional<QByteArray> toBytes(Format format, Error *error = nullptr) const;
    std::optional<QByteArray> toXml() const { return toBytes(Format::Xml); }
    std::optional<QByteArray> toBinary() const { return toBytes(Format::Binary); }

    /// Reads a file (refusing files larger than maxInputSize).
    static std::optional<PropertyList> readFile(const QString &path, Format *detectedFormat = nullptr,
                                                Error *error = nullptr);
    /// Writes a file atomically (temporary file beside it, then rename).
    bool writeFile(const QString &path, Format format, Error *error = nullptr) const;

    /// QVariant form: bool, qint64 (quint64 for unsigned values), double, QString,
    /// QByteArray, QDateTime, QVariantList, QVariantMap; a UID becomes quint64.
    /// The none value gives an invalid QVariant.
    QVariant toVariant() const;
    /// Accepts those types and the other integer types (int, uint, long long …),
    /// float, QStringList and QVariantHash. Empty optional for any other type,
    /// also when it occurs inside a list or map, or nesting exceeds maxDepth.
    static std::optional<PropertyList> fromVariant(const QVariant &value);

    friend bool operator==(const PropertyList &a, const PropertyList &b);
    friend bool operator!=(const PropertyList &a, const PropertyList &b) { return !(a == b); }

private:
    friend class BinaryPropertyList;

    struct Integer {
        quint64 bits = 0;
        bool isUnsigned = false;
        // Equal numbers: 5 made signed or unsigned is the same value, but 2^64-1
        // is not -1.
        friend bool operator==(const Integer &a, const Integer &b)
        {
            return a.bits == b.bits && (a.bits <= quint64(INT64_MAX) || a.isUnsigned == b.isUnsigned);
        }
    };
    struct UidValue {
        quint64 value = 0;
        friend bool operator==(const UidValue &, const UidValue &) = default;
    };
    using Storage = std::variant<std::monostate, bool, Integer, double, QString, QByteArray, QDateTime,
                                 Array, Dictionary, UidValue>;
    Storage m_value;
};

} // namespace orvane::platform
