#pragma once
// Reads a keyed archive written by KeyedArchiver (or by the platform's own
// archiver, whose structure it shares).
//
// Decoding is secure: every object decode names the classes it accepts. A value
// is accepted when its class or one of the classes in its (registered, never
// the archive's) class chain is in the list; the elements of arrays and
// dictionaries must be accepted by the same list, dictionary keys must be
// strings. Anything else, an unknown class, an out-of-range UID, a wrong entry
// type, a class entry without "$classname", nesting deeper than maxDepth or a
// reference cycle among values, gives the null value ("no object") and marks
// the unarchiver failed(); it never crashes. Nothing in the data becomes a pointer.
//
// Object identity: each archive entry of our classes decodes once; every
// reference to it gets the same std::shared_ptr. The object is recorded before
// its initWithCoder runs, so a child referring back to it gets it (see Coding).
//
// Subclasses add context for the objects being decoded; objects find them with
// dynamic_cast on the coder passed to initWithCoder, which is always this instance.
#include "ArchiveValue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvane::platform {

class KeyedUnarchiver
{
public:
    static constexpr int maxDepth = 256;

    /// Parses the archive; isValid() tells whether it has the keyed-archive structure.
    explicit KeyedUnarchiver(const QByteArray &data);
    virtual ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver &) = delete;
    KeyedUnarchiver &operator=(const KeyedUnarchiver &) = delete;

    bool isValid() const;
    /// True once a decode met damaged or unacceptable data (also when !isValid()).
    bool failed() const;

    /// Keys refer to the object being decoded (at the top level: "$top").
    bool containsValueForKey(const QString &key) const;
    /// The value under key when its class is accepted by classes; else null.
    ArchiveValue decodeObjectOfClasses(const QString &key, const QStringList &classes);
    /// The object under key when it is accepted by className and is a T; else null.
    template <class T> std::shared_ptr<T> decodeObjectOfClass(const QString &key, const QString &className)
    {
        return decodeObjectOfClasses(key, {className}).template objectAs<T>();
    }
    /// Scalars: a missing key or a value of another type gives 0 / false.
    /// Numbers convert among each other (a float read as double keeps the float's value).
    bool decodeBool(const QString &key) const;
    qint64 decodeInteger(const QString &key) const;
    float decodeFloat(const QString &key) const;
    double decodeDouble(const QString &key) const;
    /// An "NSString" or "NSMutableString" object; null QString when missing or another class.
    QString decodeString(const QString &key);
    /// An "NSData"/"NSMutableData" object (or inline data); null QByteArray otherwise.
    QByteArray decodeData(const QString &key);

    /// The root object ("root" of "$top") when accepted by classes.
    ArchiveValue decodeRootObjectOfClasses(const QStringList &classes);
    /// Ends decoding; later decodes give nothing.
    void finishDecoding();

    /// One-call form: the root object of data, or null.
    static ArchiveValue unarchivedObjectOfClasses(const QStringList &classes, const QByteArray &data);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace orvane::platform
