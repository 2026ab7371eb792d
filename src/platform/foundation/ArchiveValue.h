#pragma once
// One value of a keyed archive: what an encode site hands to the archiver and
// what a decode site gets back. It is a value (string, number, data, date, array,
// dictionary with string keys) or one of our own objects (a Coding instance,
// shared by std::shared_ptr so that identity survives archiving: an object coded
// twice is written once and decodes as one shared object).
//
// Values carry the platform class name they are written under ("NSString",
// "NSMutableArray", …); a decoded value keeps the name it was read with, so a
// value decoded and encoded again keeps its class.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <variant>

namespace orvane::platform {

class Coding;

class ArchiveValue
{
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary, Object };
    using Array = QList<ArchiveValue>;
    using Dictionary = QMap<QString, ArchiveValue>;

    /// The null value ("no object"; "$null" in the archive).
    ArchiveValue() = default;

    static ArchiveValue fromBool(bool value); // NSNumber
    static ArchiveValue fromInteger(qint64 value); // NSNumber
    static ArchiveValue fromReal(double value); // NSNumber
    /// A null QString gives the null value. className "NSString" (default) or "NSMutableString".
    static ArchiveValue fromString(const QString &value, const QString &className = QStringLiteral("NSString"));
    /// A null QByteArray gives the null value. className "NSData" (default) or "NSMutableData".
    static ArchiveValue fromData(const QByteArray &value, const QString &className = QStringLiteral("NSData"));
    /// An invalid QDateTime gives the null value. Class "NSDate".
    static ArchiveValue fromDate(const QDateTime &value);
    /// className "NSArray" (default) or "NSMutableArray".
    static ArchiveValue fromArray(const Array &value, const QString &className = QStringLiteral("NSArray"));
    /// className "NSDictionary" (default) or "NSMutableDictionary".
    static ArchiveValue fromDictionary(const Dictionary &value,
                                       const QString &className = QStringLiteral("NSDictionary"));
    /// A null pointer gives the null value.
    static ArchiveValue fromObject(std::shared_ptr<Coding> object);

    Type type() const;
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Bool || type() == Type::Integer || type() == Type::Real; }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isObject() const { return type() == Type::Object; }

    /// The class the value is archived as: "NSNumber" for numbers, the object's
    /// className() for objects, empty for null.
    QString className() const;

    /// Numbers convert among each other (a real is truncated toward zero for
    /// toInteger); other types give the default.
    bool toBool(bool defaultValue = false) const;
    qint64 toInteger(qint64 defaultValue = 0) const;
    double toReal(double defaultValue = 0) const;
    QString toString() const; // null QString when not a string
    QByteArray toData() const; // null when not data
    QDateTime toDate() const; // invalid when not a date
    Array toArray() const; // empty when not an array
    Dictionary toDictionary() const; // empty when not a dictionary
    std::shared_ptr<Coding> object() const; // null when not an object
    /// The object cast to T, or null when it is not a T.
    template <class T> std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(object()); }

    /// Values compare by value; objects by identity.
    friend bool operator==(const ArchiveValue &a, const ArchiveValue &b);
    friend bool operator!=(const ArchiveValue &a, const ArchiveValue &b) { return !(a == b); }

private:
    using Storage = std::variant<std::monostate, bool, qint64, double, QString, QByteArray, QDateTime, Array,
                                 Dictionary, std::shared_ptr<Coding>>;
    Storage m_value;
    QString m_className; // for strings, data, arrays and dictionaries
};

} // namespace orvane::platform
