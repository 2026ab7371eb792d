#pragma once
// The binary property-list form ("bplist00": header, objects, offset table,
// trailer) written and read directly from and into PropertyList values.
//
// The writer lays the objects out as libplist does (depth-first, a dictionary's
// key before its value, equal strings, keys, numbers, dates and UIDs written
// once, integers and sizes in the fewest of 1, 2, 4 or 8 bytes (16 for unsigned
// integers above the signed range, as other writers have them), reals that a
// float holds exactly as floats), so archives written earlier keep their bytes.
// It runs in time linear in the number of values.
//
// The reader expects bytes that PropertyListScan::binaryShapeOk accepted (trailer
// and references in bounds, no cycle, nesting and value count limited); it checks
// every object's own bytes itself and decodes each object once, so shared
// objects stay shared (implicitly) in the result.
#include "PropertyList.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace orvane::platform {

class BinaryPropertyList
{
public:
    /// The bytes of value; empty optional with the reason in `why` when the value
    /// cannot be written (a none value, a NUL character in a string, a date
    /// millions of years away, nesting deeper than PropertyList::maxDepth).
    static std::optional<QByteArray> write(const PropertyList &value, QString *why);
    /// The value of bytes already accepted by PropertyListScan::binaryShapeOk;
    /// empty optional when an object is malformed.
    static std::optional<PropertyList> read(const QByteArray &bytes);

    class Index;
    class Builder;

private:
    class Writer;
    class Reader;
};

/// Random access to the objects of a binary property list without building the
/// values: the same limits and checks as PropertyList::fromBytes (size, shape,
/// every object reachable from the root checked once up front), after which any
/// reachable object is read on demand. Objects are named by their index in the
/// file's object table; only indexes this class hands out are valid arguments.
class BinaryPropertyList::Index
{
public:
    /// Empty optional when PropertyList::fromBytes would refuse the bytes.
    static std::optional<Index> read(const QByteArray &bytes);

    quint64 root() const;
    bool isArray(quint64 object) const;
    /// A dictionary (not one that reads as a UID).
    bool isDictionary(quint64 object) const;
    bool isString(quint64 object) const;
    /// Entries of an array or dictionary; 0 for anything else.
    quint64 count(quint64 object) const;
    /// The i-th element of an array, or the i-th value of a dictionary.
    quint64 element(quint64 object, quint64 i) const;
    /// The value under key in a dictionary (the last of equal keys, as reading
    /// makes it); empty optional when there is none.
    std::optional<quint64> value(quint64 dictionary, QStringView key) const;
    /// The value of a UID (or of a dictionary that reads as one); empty optional otherwise.
    std::optional<quint64> uid(quint64 object) const;
    /// The value of any object but an array or dictionary (a none value for those).
    PropertyList leaf(quint64 object) const;
    /// The whole value of any object, containers too, as read() gives it.
    PropertyList value(quint64 object) const;

    Index(Index &&) noexcept;
    Index &operator=(Index &&) noexcept;
    ~Index();

private:
    Index();
    QByteArray m_bytes; // keeps the reader's bytes alive
    std::unique_ptr<Reader> m_reader;
};

/// Writes a binary property list object by object, for a writer whose values are
/// not a tree of PropertyList values. Objects are numbered in the order they are
/// added (the first is the root) and uniqued as write() uniques them, so adding
/// them in write()'s depth-first order gives write()'s bytes. Strings, keys and
/// data are referred to, not copied: they must outlive bytes().
class BinaryPropertyList::Builder
{
public:
    Builder();
    ~Builder();
    Builder(const Builder &) = delete;
    Builder &operator=(const Builder &) = delete;

    /// Room for about this many objects and references.
    void reserve(qsizetype objects, qsizetype references);

    /// Each gives the index of the value's object, a new one or an equal one
    /// added before (data is never shared).
    qint64 addBool(bool value);
    qint64 addInteger(qint64 value);
    qint64 addReal(double value);
    /// A lone surrogate is written as U+FFFD, and the string uniqued as written;
    /// -1 when the string holds a NUL character.
    qint64 addString(const QString &text);
    /// A dictionary key already as written (see entriesAsWritten); -1 when it
    /// holds a NUL character.
    qint64 addKey(const QString &text);
    qint64 addData(const QByteArray &data);
    qint64 addUid(quint64 value);
    /// An array of count references, or a dictionary of count key references
    /// followed by count value references; its first reference's position goes to
    /// firstReference, for setReference once the items are added.
    qint64 addArray(qsizetype count, qsizetype &firstReference);
    qint64 addDictionary(qsizetype count, qsizetype &firstReference);
    void setReference(qsizetype reference, qint64 object);
    /// An array of count UIDs, as addArray, addUid each and setReference.
    qint64 addUidArray(const quint64 *uids, qsizetype count);

    /// The file's bytes (once: the table is spent).
    QByteArray bytes();

private:
    std::unique_ptr<Writer> m_writer;
};

} // namespace orvane::platform
