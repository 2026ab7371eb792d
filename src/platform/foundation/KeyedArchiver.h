#pragma once
// Writes a keyed archive: a binary property list
//   { "$archiver": "NSKeyedArchiver", "$version": 100000,
//     "$top": { "root": UID }, "$objects": [ "$null", … ] }
// where every object is one entry of "$objects" and references are UIDs. Our
// classes are dictionaries with "$class" (a UID of a class entry
// { "$classname", "$classes" }) beside their own keys; strings and numbers are
// plain entries, data too ("NSMutableString"/"NSMutableData" use "NS.string" /
// "NS.data"), arrays carry "NS.objects", dictionaries "NS.keys" and
// "NS.objects", dates "NS.time" (seconds since 2001-01-01 UTC).
//
// Uniquing: an object (by pointer identity) is written once however often it is
// encoded; equal strings and numbers are also written once. Cycles are allowed:
// an object met again while it is being encoded is written as a reference.
//
// Subclasses only mark a kind of archive (an object's encodeWithCoder tests for
// them with dynamic_cast); the destructor is virtual for that reason.
#include "ArchiveValue.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace orvane::platform {

class Coding;

class KeyedArchiver
{
public:
    /// Deepest nesting of objects the archiver writes (the unarchiver's limit).
    static constexpr int maxDepth = 256;

    KeyedArchiver();
    virtual ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver &) = delete;
    KeyedArchiver &operator=(const KeyedArchiver &) = delete;

    /// Encodes a value or object under key in the object being encoded (at the
    /// top level: in "$top"). A null value writes a reference to "$null".
    void encodeObject(const ArchiveValue &value, const QString &key);
    void encodeObject(const std::shared_ptr<Coding> &object, const QString &key);
    /// Scalars are stored inline in the object's entry.
    void encodeBool(bool value, const QString &key);
    void encodeInteger(qint64 value, const QString &key);
    /// Stored as the double nearest to the float, so it keeps single precision.
    void encodeFloat(float value, const QString &key);
    void encodeDouble(double value, const QString &key);
    /// A string object (as encodeObject with fromString); a null QString writes nothing.
    void encodeString(const QString &value, const QString &key);
    /// A data object (as encodeObject with fromData); a null QByteArray writes nothing.
    void encodeData(const QByteArray &value, const QString &key);

    /// Encodes the root object: the key "root" of "$top".
    void encodeRootObject(const ArchiveValue &root);

    /// Ends encoding and returns the archive (binary property list). Empty when
    /// the archive could not be written (nesting deeper than maxDepth, a string
    /// with a NUL character, a date out of range): see failed().
    QByteArray finishEncoding();
    /// The archive made by finishEncoding (empty before).
    QByteArray encodedData() const;
    /// True once something could not be encoded.
    bool failed() const;

    /// One-call form: an archive with root as its root object.
    static QByteArray archivedData(const ArchiveValue &root);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace orvane::platform
