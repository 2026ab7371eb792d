/*
 * Writes and reads binary property lists: an 8-byte header, the objects, a table of their offsets,
 * and a 32-byte trailer giving the offset and reference widths, the object count, the root and the
 * table's offset. Writer flattens a PropertyList into an object table with uniqued values and
 * separately stored references; Builder lets callers add the objects one by one instead. serialize
 * then sizes one buffer and writes the objects, the offsets and the trailer. Reader checks the
 * trailer, then reads from the root depth-first, parsing each shared object once and refusing
 * cycles and excess depth. Index runs only Reader's checks up front, then answers questions about
 * single objects straight from the bytes.
 */
#include "BinaryPropertyList.h"

#include "HashedString.h"
#include "PropertyListKeys.h"

#include <QHash>
#include <QTimeZone>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace orvane::platform {

namespace {

// Offset in seconds between the Unix epoch and the epoch the file counts dates from; the writer
// subtracts it and the reader adds it back.
constexpr qint64 unixSecondsAt2001 = 978307200;
// The header is the eight bytes "bplist00". The trailer ends every file: six zero bytes the reader
// ignores, then the widths, count, root and table offset.
constexpr qsizetype headerSize = 8;
constexpr qsizetype trailerSize = 32;
// About ±3 million years: far beyond any real date, small enough to stay exact
// in milliseconds. Both the writer and the reader keep to it.
constexpr double maxDateSeconds = 1e14;

// The high nibble of an object's first byte is its type. The low nibble holds a size class or a
// count, or completes a fixed marker such as false, true or date.
enum Marker : uchar {
    MarkerFalse = 0x08,
    MarkerTrue = 0x09,
    MarkerInteger = 0x10,
    MarkerReal = 0x20,
    MarkerDate = 0x33,
    MarkerData = 0x40,
    MarkerAscii = 0x50,
    MarkerUtf16 = 0x60,
    MarkerUid = 0x80,
    MarkerArray = 0xA0,
    MarkerDictionary = 0xD0,
};

// The fewest of 1, 2, 3, 4 or 8 bytes that hold value (references and offsets
// use 3 bytes; integers and UIDs take 4 instead).
int neededBytes(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFF)
        return 3;
    if (value <= 0xFFFFFFFF)
        return 4;
    return 8;
}

// Maps byte counts 1, 2, 4 and 8 to 0, 1, 2 and 3, the low nibble of integer and real markers; any
// other count gives 0.
int log2Size(int size)
{
    return size == 8 ? 3 : size == 4 ? 2 : size == 2 ? 1 : 0;
}

quint64 realBits(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Q_ALWAYS_INLINE quint64 readBigEndian(const uchar *p, int size)
{
    // References and offsets take 1 to 3 bytes in nearly every file.
    switch (size) {
    case 1:
        return p[0];
    case 2:
        return quint64(p[0]) << 8 | p[1];
    case 3:
        return quint64(p[0]) << 16 | quint64(p[1]) << 8 | p[2];
    default: {
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | p[i];
        return value;
    }
    }
}

} // namespace

// ---------------------------------------------------------------- writing

// The object table in the order the objects are numbered, uniquing as it goes;
// then the bytes. Objects refer to their strings and data where their owner
// keeps them.
class BinaryPropertyList::Writer
{
public:
    // why must not be null. A refusal anywhere in flatten stores its reason and returns -1 up the
    // recursion. The root is added before anything else, so it is object 0, as the trailer states.
    std::optional<QByteArray> run(const PropertyList &root, QString *why)
    {
        m_why = why;
        if (flatten(root, 0) < 0)
            return std::nullopt;
        return serialize();
    }

    // Sets capacity only. A good estimate from Builder callers avoids regrowing the tables in
    // large archives.
    void reserve(qsizetype objects, qsizetype references)
    {
        m_objects.reserve(size_t(objects));
        m_refs.reserve(size_t(references));
    }

    qint64 addBool(bool value)
    {
        // false and true each get one object, created on first use.
        qint64 &slot = m_bools[value ? 1 : 0];
        if (slot < 0)
            slot = add(Object::number(Kind::Bool, value ? 1 : 0));
        return slot;
    }

    qint64 addInteger(quint64 bits, bool isUnsigned)
    {
        // An unsigned value above the signed range has a form of its own.
        if (isUnsigned && bits > quint64(std::numeric_limits<qint64>::max()))
            return unique(m_wideIntegers, bits, Object::number(Kind::WideInteger, bits));
        return unique(m_integers, bits, Object::number(Kind::Integer, bits));
    }

    qint64 addReal(double value)
    {
        // Reals are uniqued by bit pattern, so 0.0 and -0.0 stay two objects.
        const quint64 bits = realBits(value);
        return unique(m_reals, bits, Object::number(Kind::Real, bits));
    }

    // Seconds since 2001 as the file holds them.
    qint64 addDate(double seconds)
    {
        const quint64 bits = realBits(seconds);
        return unique(m_dates, bits, Object::number(Kind::Date, bits));
    }

    // -1 for a string with a NUL character.
    qint64 addString(const QString &held)
    {
        // Uniqued as written: two strings that become equal are one object,
        // as they are once read back.
        if (hasNoSurrogate(held))
            return uniqueText(m_strings, m_stringsByAddress, Kind::String, held);
        // If the returned string shares held's data, held itself is recorded. Otherwise the
        // rewritten copy goes into m_changedTexts: the object keeps a pointer to it, and deque
        // elements keep their addresses as the deque grows.
        QString written = withoutLoneSurrogates(held);
        if (written.isSharedWith(held))
            return uniqueText(m_strings, m_stringsByAddress, Kind::String, held);
        m_changedTexts.push_back(std::move(written));
        return uniqueText(m_strings, m_stringsByAddress, Kind::String, m_changedTexts.back());
    }

    // A key as written; -1 for a key with a NUL character.
    qint64 addKey(const QString &written) { return uniqueText(m_keys, m_keysByAddress, Kind::Key, written); }

    qint64 addData(const QByteArray &data)
    {
        // Only a pointer is kept, so data must stay alive and unchanged until serialize. Data
        // objects are never uniqued.
        m_textSize += size_t(data.size());
        Object object(Kind::Data);
        object.data = &data;
        return add(object);
    }

    // UIDs are mostly small and dense (indexes of archive entries): a table by
    // value serves them, a hash the rest.
    qint64 addUid(quint64 uid)
    {
        // UIDs from maxDenseUid up go to the hash. Below it the table grows to at least double its
        // size: uid 5 in an empty table makes 6 slots, every slot -1 until its UID is added.
        if (uid >= maxDenseUid)
            return unique(m_uids, uid, Object::number(Kind::Uid, uid));
        if (uid >= m_denseUids.size())
            m_denseUids.resize(std::max<size_t>(uid + 1, m_denseUids.size() * 2), -1);
        qint64 &slot = m_denseUids[uid];
        if (slot < 0)
            slot = add(Object::number(Kind::Uid, uid));
        return slot;
    }

    // An array of count references or a dictionary of count keys then count
    // values, its references to be set; the index of the first goes to firstReference.
    qint64 addContainer(bool dictionary, qsizetype count, qsizetype &firstReference)
    {
        // A dictionary reserves its count keys and then its count values. Count 3 reserves 6
        // references, and the values start at firstReference + 3.
        Object object(dictionary ? Kind::Dictionary : Kind::Array);
        object.count = quint32(dictionary ? 2 * count : count);
        object.refStart = m_refs.append(object.count);
        firstReference = qsizetype(object.refStart);
        return add(object);
    }

    // Every reserved reference must be set before serialize, because References leaves new storage
    // uninitialized.
    void setReference(qsizetype reference, qint64 object) { m_refs[size_t(reference)] = quint64(object); }

    qint64 addUidArray(const quint64 *uids, qsizetype count)
    {
        qsizetype slot = 0;
        const qint64 index = addContainer(false, count, slot);
        for (qsizetype i = 0; i < count; ++i)
            setReference(slot + i, addUid(uids[i]));
        return index;
    }

    QByteArray serialize()
    {
        // The reference width follows the object count: up to 255 objects take 1 byte per
        // reference, up to 65535 take 2.
        const quint64 count = m_objects.size();
        const int refSize = neededBytes(count);
        // Written through a pointer into a buffer of the largest size the objects
        // can take (at most 17 bytes besides their references, characters and data,
        // and 8 for their offset): appending byte by byte cost more than the rest.
        QByteArray bytes(qsizetype(size_t(headerSize + trailerSize) + count * (17 + 8)
                                   + m_refs.size * size_t(refSize) + m_textSize),
                         Qt::Uninitialized);
        uchar *const start = reinterpret_cast<uchar *>(bytes.data());
        m_at = start;
        std::memcpy(m_at, "bplist00", size_t(headerSize));
        m_at += headerSize;
        // A written object's entry keeps its offset instead.
        for (Object &object : m_objects) {
            const quint64 offset = quint64(m_at - start);
            appendObject(object, refSize);
            object.bits = offset;
        }
        // Offsets are only known now, so their width follows the table's own offset, which is
        // larger than any of them.
        const quint64 tableOffset = quint64(m_at - start);
        const int offsetSize = neededBytes(tableOffset);
        for (const Object &object : m_objects)
            appendBigEndian(object.bits, offsetSize);
        // The trailer: six zero bytes, the two widths, then count, root and table offset as 8-byte
        // big-endian numbers.
        std::memset(m_at, 0, 6);
        m_at += 6;
        *m_at++ = uchar(offsetSize);
        *m_at++ = uchar(refSize);
        appendBigEndian(count, 8);
        appendBigEndian(0, 8); // the root is the first object
        appendBigEndian(tableOffset, 8);
        // The buffer was sized for the worst case; it is cut to what was written.
        bytes.truncate(qsizetype(m_at - start));
        return bytes;
    }

private:
    enum class Kind : uchar { Bool, Integer, WideInteger, Real, Date, String, Key, Data, Uid, Array, Dictionary };
    // Sixteen bytes: the table of a large archive is written once and read once.
    struct Object {
        explicit Object(Kind kind) : kind(kind) {}

        Kind kind;
        quint32 count = 0; // references of an array or dictionary (two per dictionary entry)
        // The live member follows kind. serialize overwrites bits with the object's file offset
        // once the object is written; by then a container no longer needs its refStart.
        union {
            quint64 bits = 0; // bool, integers, UID, and the bits of reals and dates
            const QString *text; // strings and keys
            const QByteArray *data;
            quint64 refStart;
        };

        static Object number(Kind kind, quint64 bits)
        {
            Object object(kind);
            object.bits = bits;
            return object;
        }
    };

    qint64 refuse(const QString &why)
    {
        *m_why = why;
        return -1;
    }

    qint64 add(const Object &object)
    {
        m_objects.push_back(object);
        return qint64(m_objects.size() - 1);
    }

    // One entry per distinct value in a uniquing table.
    template <class Key>
    qint64 unique(QHash<Key, qint64> &table, const Key &key, const Object &object)
    {
        auto it = table.find(key);
        if (it != table.end())
            return it.value();
        const qint64 index = add(object);
        table.insert(key, index);
        return index;
    }

    // Strings are looked up by the address of their characters first: the same
    // key or shared string recurs in many objects, and hashing the characters
    // each time cost more than writing them.
    using TextId = std::pair<const void *, qsizetype>;
    // -1 for a text with a NUL character, which the files cannot hold.
    qint64 uniqueText(QHash<HashedString, qint64> &table, QHash<TextId, qint64> &byAddress, Kind kind,
                      const QString &text)
    {
        // An address hit means the same characters and the same length, so the texts are equal and
        // hashing is skipped.
        const TextId id{text.constData(), text.size()};
        if (const auto it = byAddress.constFind(id); it != byAddress.constEnd())
            return it.value();
        const qint64 count = qint64(m_objects.size());
        Object object(kind);
        object.text = &text;
        const qint64 index = unique(table, HashedString(text), object);
        // Only a text that created a new object is checked for NUL and adds its UTF-16 bytes to
        // the buffer estimate.
        if (index == count) {
            if (text.contains(QChar(0)))
                return -1;
            m_textSize += 2 * size_t(text.size());
        }
        byAddress.insert(id, index);
        return index;
    }

    // The object table in depth-first order; the index of value's object, or -1.
    qint64 flatten(const PropertyList &value, int depth)
    {
        // Depth counts from 0 at the root.
        if (depth > PropertyList::maxDepth)
            return refuse(QStringLiteral("nesting too deep"));
        const auto &v = value.m_value;
        switch (value.type()) {
        case PropertyList::Type::None:
            return refuse(QStringLiteral("a none value cannot be written"));
        case PropertyList::Type::Boolean:
            return addBool(std::get<bool>(v));
        case PropertyList::Type::Integer: {
            const auto &integer = std::get<PropertyList::Integer>(v);
            return addInteger(integer.bits, integer.isUnsigned);
        }
        case PropertyList::Type::Real:
            return addReal(std::get<double>(v));
        case PropertyList::Type::Date: {
            // Milliseconds since the file's epoch are split by floor division. -1500 ms gives sec
            // -2 and rest 500, which is written as -1.5.
            const qint64 ms = std::get<QDateTime>(v).toMSecsSinceEpoch() - unixSecondsAt2001 * 1000;
            qint64 sec = ms / 1000, rest = ms % 1000;
            if (rest < 0) {
                --sec;
                rest += 1000;
            }
            if (std::fabs(double(sec)) > maxDateSeconds)
                return refuse(QStringLiteral("a date is outside the range the files can hold"));
            // Seconds plus microseconds, summed as doubles the way the files have always had them.
            return addDate(double(sec) + double(rest * 1000) / 1000000);
        }
        case PropertyList::Type::String: {
            const qint64 index = addString(std::get<QString>(v));
            return index >= 0 ? index : refuse(QStringLiteral("a string contains a NUL character"));
        }
        case PropertyList::Type::Data:
            return addData(std::get<QByteArray>(v));
        case PropertyList::Type::Uid:
            return addUid(std::get<PropertyList::UidValue>(v).value);
        case PropertyList::Type::Array: {
            const auto &items = std::get<PropertyList::Array>(v);
            qsizetype slot = 0;
            // The container takes its index before its children, so an array's index is below its
            // items' indexes. Each child fills the next reserved reference.
            const qint64 index = addContainer(false, items.size(), slot);
            for (const PropertyList &item : items) {
                const qint64 child = flatten(item, depth + 1);
                if (child < 0)
                    return -1;
                setReference(slot++, child);
            }
            return index;
        }
        case PropertyList::Type::Dictionary: {
            const auto written = entriesAsWritten(std::get<PropertyList::Dictionary>(v), m_changedTexts);
            const qsizetype count = qsizetype(written.size());
            qsizetype slot = 0;
            const qint64 index = addContainer(true, count, slot);
            // Each key goes at slot, and its value goes count references later, in the values
            // half.
            for (const auto &[text, entry] : written) {
                const qint64 keyIndex = addKey(*text);
                if (keyIndex < 0)
                    return refuse(QStringLiteral("a dictionary key contains a NUL character"));
                setReference(slot, keyIndex);
                const qint64 child = flatten(*entry, depth + 1);
                if (child < 0)
                    return -1;
                setReference(slot + count, child);
                ++slot;
            }
            return index;
        }
        }
        return refuse(QStringLiteral("an unknown value"));
    }

    void appendBigEndian(quint64 value, int size)
    {
        // Writes the low size bytes of value, most significant first: size 3 of 0x012345 gives 01
        // 23 45.
        for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
            *m_at++ = uchar((value >> shift) & 0xFF);
    }

    // Integers and UIDs have no 3-byte form.
    static int valueBytes(quint64 value)
    {
        const int size = neededBytes(value);
        return size == 3 ? 4 : size;
    }

    // 300 needs 2 bytes, so it is written 0x11 0x01 0x2C.
    void appendInteger(quint64 value)
    {
        const int size = valueBytes(value);
        *m_at++ = uchar(MarkerInteger | log2Size(size));
        appendBigEndian(value, size);
    }

    // Counts below 15 fit in the marker's low nibble. From 15 on, the nibble is 0x0F and an
    // integer follows: a 20-byte data object starts 0x4F 0x10 0x14.
    void appendMarker(uchar marker, quint64 count)
    {
        *m_at++ = uchar(marker | (count < 15 ? count : 0x0F));
        if (count >= 15)
            appendInteger(count);
    }

    void appendString(const QString &text)
    {
        const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
        const qsizetype n = text.size();
        // ASCII and UTF-16 headers have the same length: copy narrowed until a
        // unit above ASCII shows, then write the whole text as UTF-16.
        uchar *const marker = m_at;
        appendMarker(MarkerAscii, quint64(n));
        uchar *const out = m_at;
        qsizetype ascii = 0;
        // Units are copied narrowed into the ASCII layout until the first unit at or above 0x80.
        for (; ascii < n && units[ascii] < 0x80; ++ascii)
            out[ascii] = uchar(units[ascii]);
        if (ascii == n) {
            m_at = out + n;
            return;
        }
        *marker = uchar(MarkerUtf16 | (*marker & 0x0F));
        // The UTF-16 form takes 2n bytes, which the buffer estimate counted for every new string.
        m_at = out + 2 * n;
        // Big-endian units by Qt's vectorised swap; only a text with a surrogate
        // takes the careful pass.
        qToBigEndian<char16_t>(units, n, out);
        // Without surrogates the swapped units are final. Otherwise the loop rewrites each unit,
        // keeping valid pairs as they are.
        if (hasNoSurrogate(text))
            return;
        uchar *p = out;
        for (qsizetype i = 0; i < n; ++i) {
            char16_t unit = units[i];
            // A lone surrogate cannot be written as text: it becomes U+FFFD, as
            // conversion through UTF-8 always made it.
            if (QChar::isHighSurrogate(unit)) {
                if (i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
                    p[2 * i] = uchar(unit >> 8);
                    p[2 * i + 1] = uchar(unit);
                    ++i;
                    unit = units[i];
                } else {
                    unit = 0xFFFD;
                }
            } else if (QChar::isLowSurrogate(unit)) {
                unit = 0xFFFD;
            }
            p[2 * i] = uchar(unit >> 8);
            p[2 * i + 1] = uchar(unit);
        }
    }

    // A double that survives the round trip through float is written in 4 bytes after marker 0x22;
    // any other takes 8 bytes after marker 0x23. 0.5 takes 4 bytes, 0.1 takes 8.
    void appendReal(quint64 bits)
    {
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        const float narrow = float(value);
        if (double(narrow) == value) {
            quint32 narrowBits = 0;
            std::memcpy(&narrowBits, &narrow, sizeof narrowBits);
            *m_at++ = uchar(MarkerReal | 2);
            appendBigEndian(narrowBits, 4);
        } else {
            *m_at++ = uchar(MarkerReal | 3);
            appendBigEndian(bits, 8);
        }
    }

    void appendObject(const Object &object, int refSize)
    {
        switch (object.kind) {
        case Kind::Bool:
            *m_at++ = uchar(object.bits ? MarkerTrue : MarkerFalse);
            break;
        case Kind::Integer:
            appendInteger(object.bits);
            break;
        case Kind::WideInteger:
            // Eight bytes are read as signed, so the value takes the 16-byte form.
            *m_at++ = uchar(MarkerInteger | 4);
            appendBigEndian(0, 8);
            appendBigEndian(object.bits, 8);
            break;
        case Kind::Real:
            appendReal(object.bits);
            break;
        case Kind::Date:
            *m_at++ = uchar(MarkerDate);
            appendBigEndian(object.bits, 8);
            break;
        case Kind::String:
        case Kind::Key:
            appendString(*object.text);
            break;
        case Kind::Data:
            appendMarker(MarkerData, quint64(object.data->size()));
            std::memcpy(m_at, object.data->constData(), size_t(object.data->size()));
            m_at += object.data->size();
            break;
        case Kind::Uid: {
            // The low nibble is the byte count minus one, so UID 300 is written 0x81 0x01 0x2C.
            const int size = valueBytes(object.bits);
            *m_at++ = uchar(MarkerUid | (size - 1));
            appendBigEndian(object.bits, size);
            break;
        }
        case Kind::Array:
        case Kind::Dictionary: {
            const bool dictionary = object.kind == Kind::Dictionary;
            // The marker counts entries, which is half a dictionary's references.
            appendMarker(dictionary ? MarkerDictionary : MarkerArray, dictionary ? object.count / 2 : object.count);
            for (quint32 i = 0; i < object.count; ++i)
                appendBigEndian(m_refs[size_t(object.refStart + i)], refSize);
            break;
        }
        }
    }

    QString *m_why = nullptr;
    std::vector<Object> m_objects;
    // The references, each set after its container is added: grown without
    // zeroing them first.
    struct References {
        std::unique_ptr<quint64[]> items;
        size_t size = 0;
        size_t capacity = 0;

        void reserve(size_t count)
        {
            if (count <= capacity)
                return;
            // The new storage is not initialized, which is why every reference must be set.
            auto grown = std::make_unique_for_overwrite<quint64[]>(count);
            if (size)
                std::memcpy(grown.get(), items.get(), size * sizeof(quint64));
            items = std::move(grown);
            capacity = count;
        }
        // The first of count new references.
        size_t append(size_t count)
        {
            // Grows to at least double the capacity: size 3 with capacity 4, appending 3, reserves
            // 8.
            if (size + count > capacity)
                reserve(std::max(size + count, 2 * capacity));
            size += count;
            return size - count;
        }
        quint64 &operator[](size_t i) { return items[i]; }
    };
    References m_refs;
    qint64 m_bools[2] = {-1, -1};
    QHash<quint64, qint64> m_integers, m_wideIntegers, m_reals, m_dates, m_uids;
    // Caps the dense table at 4,194,304 slots of 8 bytes each.
    static constexpr quint64 maxDenseUid = 1 << 22;
    std::vector<qint64> m_denseUids;
    QHash<HashedString, qint64> m_strings, m_keys;
    QHash<TextId, qint64> m_stringsByAddress, m_keysByAddress;
    std::deque<QString> m_changedTexts; // keys and strings written otherwise than they are held
    uchar *m_at = nullptr; // where serialize writes next
    size_t m_textSize = 0; // bytes of strings and data, for the buffer's size
};

// Builder hands Writer's adding steps to callers. They add objects, reserve references with
// addArray or addDictionary, set each with setReference, then call bytes. The first object added
// is the root.
BinaryPropertyList::Builder::Builder() : m_writer(std::make_unique<Writer>()) {}
BinaryPropertyList::Builder::~Builder() = default;

void BinaryPropertyList::Builder::reserve(qsizetype objects, qsizetype references)
{
    m_writer->reserve(objects, references);
}

qint64 BinaryPropertyList::Builder::addBool(bool value) { return m_writer->addBool(value); }
// A signed value is passed as its bits, so it never takes the wide unsigned form.
qint64 BinaryPropertyList::Builder::addInteger(qint64 value) { return m_writer->addInteger(quint64(value), false); }
qint64 BinaryPropertyList::Builder::addReal(double value) { return m_writer->addReal(value); }
qint64 BinaryPropertyList::Builder::addString(const QString &text) { return m_writer->addString(text); }
qint64 BinaryPropertyList::Builder::addKey(const QString &text) { return m_writer->addKey(text); }
qint64 BinaryPropertyList::Builder::addData(const QByteArray &data) { return m_writer->addData(data); }
qint64 BinaryPropertyList::Builder::addUid(quint64 value) { return m_writer->addUid(value); }

qint64 BinaryPropertyList::Builder::addArray(qsizetype count, qsizetype &firstReference)
{
    return m_writer->addContainer(false, count, firstReference);
}

qint64 BinaryPropertyList::Builder::addDictionary(qsizetype count, qsizetype &firstReference)
{
    return m_writer->addContainer(true, count, firstReference);
}

void BinaryPropertyList::Builder::setReference(qsizetype reference, qint64 object)
{
    m_writer->setReference(reference, object);
}

qint64 BinaryPropertyList::Builder::addUidArray(const quint64 *uids, qsizetype count)
{
    return m_writer->addUidArray(uids, count);
}

// Strings and data added by reference must still be alive when the bytes are written.
QByteArray BinaryPropertyList::Builder::bytes() { return m_writer->serialize(); }

// ---------------------------------------------------------------- reading

class BinaryPropertyList::Reader
{
public:
    // Keeps a raw pointer into bytes, so bytes must outlive the Reader.
    explicit Reader(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(quint64(bytes.size()))
    {
    }

    std::optional<PropertyList> run()
    {
        if (m_size < quint64(headerSize + trailerSize) || std::memcmp(m_data, "bplist00", 8) != 0)
            return std::nullopt;
        const uchar *trailer = m_data + m_size - trailerSize;
        // Trailer bytes 6 and 7 are the offset and reference widths; the count, root and table
        // offset start at bytes 8, 16 and 24.
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_count = readBigEndian(trailer + 8, 8);
        const quint64 root = readBigEndian(trailer + 16, 8);
        const quint64 tableOffset = readBigEndian(trailer + 24, 8);
        const quint64 tableEnd = m_size - trailerSize;
        // The table must lie between the header and the trailer and hold count offsets. The
        // division form avoids overflowing count times width.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || m_count == 0
            || root >= m_count || tableOffset < quint64(headerSize) || tableOffset > tableEnd
            || m_count > (tableEnd - tableOffset) / quint64(m_offsetSize))
            return std::nullopt;
        m_table = m_data + tableOffset;
        // Every object must lie before the offset table, which bounds each read of an object.
        m_objectsEnd = tableOffset;
        m_slots.assign(size_t(m_count), Unread);
        PropertyList value;
        if (!object(root, 0, value))
            return std::nullopt;
        return value;
    }

private:
    static constexpr qint32 Unread = -1;
    static constexpr qint32 Reading = -2;

    // Takes the count from the marker's low nibble, or, when that is 0x0F, from the integer object
    // that follows (1, 2, 4 or 8 bytes). Moves offset past the marker and that integer, to the
    // object's contents.
    bool count(quint64 &offset, quint64 &result) const
    {
        result = m_data[offset] & 0x0F;
        ++offset;
        if (result != 0x0F)
            return true;
        if (offset >= m_objectsEnd || (m_data[offset] & 0xF0) != MarkerInteger || (m_data[offset] & 0x0F) > 3)
            return false;
        const int size = 1 << (m_data[offset] & 0x0F);
        ++offset;
        if (quint64(size) > m_objectsEnd - offset)
            return false;
        result = readBigEndian(m_data + offset, size);
        offset += quint64(size);
        return true;
    }

    bool object(quint64 index, int depth, PropertyList &out)
    {
        if (index >= m_count || depth > PropertyList::maxDepth)
            return false;
        // m_slots caches each object: a shared object is parsed once and copied out at every later
        // reference. Reading marks the objects on the current path.
        const qint32 slot = m_slots[size_t(index)];
        if (slot >= 0) {
            out = m_values[size_t(slot)];
            return true;
        }
        if (slot == Reading)
            return false; // a reference cycle
        m_slots[size_t(index)] = Reading;
        const quint64 offset = objectOffset(index);
        // The offset must point past the header and before the table.
        if (offset < quint64(headerSize) || offset >= m_objectsEnd || !parse(offset, depth, out))
            return false;
        // The object is recorded in m_values only when it parsed.
        m_slots[size_t(index)] = qint32(m_values.size());
        m_values.push_back(out);
        return true;
    }

    quint64 objectOffset(quint64 index) const
    {
        return readBigEndian(m_table + index * quint64(m_offsetSize), m_offsetSize);
    }

    bool parse(quint64 offset, int depth, PropertyList &out)
    {
        switch (m_data[offset] & 0xF0) {
        case MarkerArray:
            return array(offset, depth, out);
        case MarkerDictionary:
            return dictionary(offset, depth, out);
        default:
            // Any other high nibble, including unknown ones, is decided by leaf.
            return leaf(offset, &out);
        }
    }

    // The value of an object that is not a container; with a null `out`, only its checks.
    bool leaf(quint64 offset, PropertyList *out) const
    {
        const uchar marker = m_data[offset];
        const int low = marker & 0x0F;
        // The bytes after the marker and before the table; since offset < m_objectsEnd, this does
        // not wrap.
        const quint64 available = m_objectsEnd - offset - 1;
        switch (marker & 0xF0) {
        case 0x00:
            if (marker != MarkerFalse && marker != MarkerTrue)
                return false;
            if (out)
                out->m_value = marker == MarkerTrue;
            return true;
        case MarkerInteger: {
            // Low 0 to 4 means 1, 2, 4, 8 or 16 bytes, and they must fit.
            if (low > 4 || quint64(1) << low > available)
                return false;
            const int size = 1 << low;
            if (size == 16) {
                // A signed 128-bit number: the unsigned values above the signed
                // 64-bit range, or a negative one sign-extended. Others cannot be held.
                const quint64 high = readBigEndian(m_data + offset + 1, 8);
                const quint64 bits = readBigEndian(m_data + offset + 9, 8);
                const bool negative = bits >> 63;
                // Two shapes are accepted. A zero high word with the top bit of the low word set
                // is an unsigned value above the signed range. A high word of all ones with that
                // bit set is a negative number whose low word already holds its bits.
                if (high != 0 && !(high == ~quint64(0) && negative))
                    return false;
                if (out)
                    out->m_value = PropertyList::Integer{bits, high == 0 && negative};
                return true;
            }
            // 1- to 8-byte integers keep their bits, so an 8-byte value with the top bit set reads
            // as negative.
            if (out)
                out->m_value = PropertyList::Integer{readBigEndian(m_data + offset + 1, size), false};
            return true;
        }
        case MarkerReal:
        // Reals (0x2X) and dates (0x3X) share the decoding: low 2 is a float, low 3 a double.
        case MarkerDate & 0xF0: {
            double value = 0;
            if (!real(low, offset, available, value))
                return false;
            if ((marker & 0xF0) == MarkerReal) {
                if (out)
                    out->m_value = value;
                return true;
            }
            return date(value, out);
        }
        case MarkerData: {
            quint64 n = 0;
            // count moved offset to the contents; the n bytes must end before the table.
            if (!count(offset, n) || n > m_objectsEnd - offset)
                return false;
            if (out)
                out->m_value = QByteArray(reinterpret_cast<const char *>(m_data + offset), qsizetype(n));
            return true;
        }
        case MarkerAscii: {
            quint64 n = 0;
            if (!count(offset, n) || n > m_objectsEnd - offset)
                return false;
            // ASCII-marked bytes are decoded as UTF-8, so bytes above 0x7F do not map one to one;
            // textEquals compares the same way.
            if (out)
                out->m_value = QString::fromUtf8(reinterpret_cast<const char *>(m_data + offset), qsizetype(n));
            return true;
        }
        case MarkerUtf16: {
            quint64 n = 0;
            // n counts 2-byte units.
            if (!count(offset, n) || n > (m_objectsEnd - offset) / 2)
                return false;
            if (out)
                out->m_value = utf16(offset, n);
            return true;
        }
        case MarkerUid: {
            // The low nibble is the byte count minus one; more than 8 bytes is refused.
            const int size = low + 1;
            if (size > 8 || quint64(size) > available)
                return false;
            if (out)
                out->m_value = PropertyList::UidValue{readBigEndian(m_data + offset + 1, size)};
            return true;
        }
        default:
            return false;
        }
    }

    bool real(int low, quint64 offset, quint64 available, double &value) const
    {
        if (low == 2 && available >= 4) {
            const quint32 bits = quint32(readBigEndian(m_data + offset + 1, 4));
            float narrow = 0;
            std::memcpy(&narrow, &bits, sizeof narrow);
            // Widening a float to double is exact.
            value = narrow;
            return true;
        }
        if (low == 3 && available >= 8) {
            const quint64 bits = readBigEndian(m_data + offset + 1, 8);
            std::memcpy(&value, &bits, sizeof value);
            return true;
        }
        return false;
    }

    static bool date(double seconds, PropertyList *out)
    {
        // The negated <= also refuses NaN.
        if (!(std::fabs(seconds) <= maxDateSeconds))
            return false;
        // Whole seconds, then the fraction rounded to whole microseconds (the
        // files' precision; truncating it lost a millisecond to the double's
        // error) and truncated to milliseconds, both toward zero. More than
        // about 270 years from 2001 a double no longer holds microseconds: there
        // the fraction is rounded to the nearest millisecond.
        const double whole = std::trunc(seconds);
        const double fraction = std::fabs(seconds - whole);
        // step is the gap from |seconds| to the next double above it.
        const double step = std::nextafter(std::fabs(seconds), HUGE_VAL) - std::fabs(seconds);
        // For -1.5: whole is -1 and fraction is 0.5. The microsecond path gives 500000 / 1000 =
        // 500 ms, which is subtracted because seconds is negative.
        const qint64 milli = step > 1e-6 ? std::llround(fraction * 1000) : std::llround(fraction * 1000000) / 1000;
        const qint64 ms = (unixSecondsAt2001 + qint64(whole)) * 1000 + (seconds < 0 ? -milli : milli);
        if (out)
            out->m_value = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
        return true;
    }

    bool references(quint64 &offset, quint64 n) const
    {
        // n references of refSize bytes must end before the table; the division avoids overflow.
        return n <= (m_objectsEnd - offset) / quint64(m_refSize);
    }

    quint64 reference(quint64 offset, quint64 i) const
    {
        return readBigEndian(m_data + offset + i * quint64(m_refSize), m_refSize);
    }

    bool array(quint64 offset, int depth, PropertyList &out)
    {
        quint64 n = 0;
        if (!count(offset, n) || !references(offset, n))
            return false;
        PropertyList::Array items;
        items.reserve(qsizetype(n));
        for (quint64 i = 0; i < n; ++i) {
            PropertyList item;
            if (!object(reference(offset, i), depth + 1, item))
                return false;
            items.append(std::move(item));
        }
        out.m_value = std::move(items);
        return true;
    }

    bool dictionary(quint64 offset, int depth, PropertyList &out)
    {
        quint64 n = 0;
        // n is bounded by m_objectsEnd first, so 2 * n cannot overflow.
        if (!count(offset, n) || n > m_objectsEnd || !references(offset, 2 * n))
            return false;
        PropertyList::Dictionary entries;
        for (quint64 i = 0; i < n; ++i) {
            PropertyList key, value;
            // Each key must be a string, checked once it is read. Its value sits count references
            // after the keys.
            if (!object(reference(offset, i), depth + 1, key) || !key.isString()
                || !object(reference(offset, n + i), depth + 1, value))
                return false;
            // Entries written in key order go in at the end without a search.
            entries.insert(entries.cend(), std::get<QString>(key.m_value), std::move(value));
        }
        // The XML form's UID (a dictionary with the one key "CF$UID") is read as a UID here too.
        if (entries.size() == 1 && entries.cbegin().key() == u"CF$UID" && entries.cbegin().value().isInteger()) {
            out.m_value = PropertyList::UidValue{entries.cbegin().value().toUnsigned()};
            return true;
        }
        out.m_value = std::move(entries);
        return true;
    }

    QString utf16(quint64 offset, quint64 n) const
    {
        // Units are assembled from big-endian byte pairs, and lone surrogates come through
        // unchanged.
        QString text(qsizetype(n), Qt::Uninitialized);
        char16_t *units = reinterpret_cast<char16_t *>(text.data());
        const uchar *p = m_data + offset;
        for (quint64 i = 0; i < n; ++i)
            units[i] = char16_t((p[2 * i] << 8) | p[2 * i + 1]);
        return text;
    }

    // ------------------------------------------------ checking without values
    // The same checks as reading, in the same order, with nothing built: what
    // Index needs to hand out any reachable object later on demand.

    bool checkTrailer()
    {
        // The same trailer checks as run, but the root is kept for Index.
        if (m_size < quint64(headerSize + trailerSize) || std::memcmp(m_data, "bplist00", 8) != 0)
            return false;
        const uchar *trailer = m_data + m_size - trailerSize;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_count = readBigEndian(trailer + 8, 8);
        m_root = readBigEndian(trailer + 16, 8);
        const quint64 tableOffset = readBigEndian(trailer + 24, 8);
        const quint64 tableEnd = m_size - trailerSize;
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || m_count == 0
            || m_root >= m_count || tableOffset < quint64(headerSize) || tableOffset > tableEnd
            || m_count > (tableEnd - tableOffset) / quint64(m_offsetSize))
            return false;
        m_table = m_data + tableOffset;
        m_objectsEnd = tableOffset;
        return true;
    }

    // Also the shape limits PropertyListScan::binaryShapeOk sets before a read
    // (nesting counted from 1 at the root, values counted with shared objects
    // expanded, no NUL in a key), in the same pass.
    bool checkAll()
    {
        if (!checkTrailer())
            return false;
        m_checked.assign(size_t(m_count), Unchecked);
        m_expanded.assign(size_t(m_count), 0);
        const bool ok = check(m_root, 1);
        // m_expanded is needed only during the pass and is freed afterwards. m_checked stays, with
        // its flags, for Index.
        m_expanded = {};
        return ok;
    }

    bool check(quint64 index, int depth)
    {
        if (index >= m_count || depth > PropertyList::maxDepth)
            return false;
        // The low nibble of the state is Unchecked, Checking or Checked; the high bits are flags
        // kept alongside.
        uchar &state = m_checked[size_t(index)];
        if ((state & StateMask) == Checked)
            return true;
        if ((state & StateMask) == Checking)
            return false; // a reference cycle
        state = Checking;
        quint64 offset = objectOffset(index);
        if (offset < quint64(headerSize) || offset >= m_objectsEnd)
            return false;
        const uchar kind = m_data[offset] & 0xF0;
        if (kind == MarkerArray || kind == MarkerDictionary) {
            quint64 n = 0;
            const bool isDictionary = kind == MarkerDictionary;
            if (!count(offset, n) || (isDictionary && n > m_objectsEnd) || !references(offset, isDictionary ? 2 * n : n))
                return false;
            // nodes starts at 1 for the container and adds each child's expanded total, keys
            // included. A child shared in several places counts at each place, and the total is
            // held against maxNodes after every entry.
            qint64 nodes = 1;
            for (quint64 i = 0; i < n; ++i) {
                const quint64 child = reference(offset, i);
                if (!check(child, depth + 1))
                    return false;
                nodes += m_expanded[size_t(child)];
                if (isDictionary) {
                    const quint64 value = reference(offset, n + i);
                    if (!isString(child))
                        return false;
                    // Key flags are worked out once per key object, and KeyText records that they
                    // were. The flags are ORed in, so the Checked state that check set survives.
                    uchar &keyState = m_checked[size_t(child)];
                    if (!(keyState & KeyText))
                        keyState |= KeyText | textFlags(child);
                    if ((keyState & HasNul) || !check(value, depth + 1))
                        return false;
                    nodes += m_expanded[size_t(value)];
                }
                if (nodes > PropertyList::maxNodes)
                    return false;
            }
            m_expanded[size_t(index)] = nodes;
            // The container keeps only the UidDictionary flag, and m_expanded keeps its total for
            // its parents.
            m_checked[size_t(index)] = Checked | (isDictionary && isUidDictionary(index, offset, n) ? UidDictionary : 0);
            return true;
        }
        // Leaves are checked by the same code that reads them, with no value built.
        if (!leaf(offset, nullptr))
            return false;
        m_expanded[size_t(index)] = 1;
        m_checked[size_t(index)] = Checked;
        return true;
    }

    // For a key: PlainAscii for an ASCII-marked string whose bytes are all below
    // 0x80 (its bytes are its characters), HasNul for a string holding a NUL.
    uchar textFlags(quint64 index) const
    {
        quint64 offset = objectOffset(index);
        const uchar kind = m_data[offset] & 0xF0;
        if (kind != MarkerAscii && kind != MarkerUtf16)
            return 0;
        quint64 n = 0;
        // count is not checked here; this runs only on objects check has already accepted.
        count(offset, n);
        const uchar *p = m_data + offset;
        bool nul = false;
        if (kind == MarkerUtf16) {
            for (quint64 i = 0; i < n && !nul; ++i)
                nul = p[2 * i] == 0 && p[2 * i + 1] == 0;
            return nul ? HasNul : 0;
        }
        bool plain = true;
        for (quint64 i = 0; i < n; ++i) {
            plain = plain && p[i] < 0x80;
            nul = nul || p[i] == 0;
        }
        return uchar((plain ? PlainAscii : 0) | (nul ? HasNul : 0));
    }

    bool isString(quint64 index) const
    {
        const uchar kind = m_data[objectOffset(index)] & 0xF0;
        return kind == MarkerAscii || kind == MarkerUtf16;
    }

    // Whether string object `index` reads as `text` (as QString::fromUtf8 of
    // the bytes, or the UTF-16 units, would compare).
    bool textEquals(quint64 index, QStringView text) const
    {
        quint64 offset = objectOffset(index);
        // The fast path holds only for key objects, the ones check can flag PlainAscii. A Reader
        // that never ran checkAll has an empty m_checked, so it never takes this path.
        if (!m_checked.empty() && (m_checked[size_t(index)] & PlainAscii)) {
            quint64 n = 0;
            count(offset, n);
            if (n != quint64(text.size()))
                return false;
            const uchar *p = m_data + offset;
            for (quint64 i = 0; i < n; ++i) {
                if (char16_t(p[i]) != text[qsizetype(i)].unicode())
                    return false;
            }
            return true;
        }
        const bool ascii = (m_data[offset] & 0xF0) == MarkerAscii;
        quint64 n = 0;
        count(offset, n);
        const uchar *p = m_data + offset;
        if (!ascii) {
            if (n != quint64(text.size()))
                return false;
            for (quint64 i = 0; i < n; ++i) {
                if (char16_t((p[2 * i] << 8) | p[2 * i + 1]) != text[qsizetype(i)].unicode())
                    return false;
            }
            return true;
        }
        // Bytes above 0x7F decode to other characters: compare decoded then.
        bool plain = n == quint64(text.size());
        for (quint64 i = 0; i < n && plain; ++i)
            plain = p[i] < 0x80 && char16_t(p[i]) == text[qsizetype(i)].unicode();
        if (plain)
            return true;
        // Only a byte above 0x7F can make decoding change the length or the characters; otherwise
        // the mismatch found above is final.
        for (quint64 i = 0; i < n; ++i) {
            if (p[i] >= 0x80)
                return QString::fromUtf8(reinterpret_cast<const char *>(p), qsizetype(n)) == text;
        }
        return false;
    }

    // A dictionary whose every key is "CF$UID" with an integer last value is the
    // XML form's UID, read as a UID.
    bool isUidDictionary(quint64 index, quint64 refs, quint64 n)
    {
        if (n == 0)
            return false;
        // Every key must read as CF$UID; the UID is taken from the last entry's value.
        for (quint64 i = 0; i < n; ++i) {
            if (!textEquals(reference(refs, i), u"CF$UID"))
                return false;
        }
        PropertyList value;
        const quint64 last = reference(refs, 2 * n - 1);
        const quint64 valueOffset = objectOffset(last);
        const uchar kind = m_data[valueOffset] & 0xF0;
        // That value must be an integer object, and its unsigned reading becomes the UID.
        if (kind != MarkerInteger || !leaf(valueOffset, &value))
            return false;
        m_uidDictionaries.insert(index, value.toUnsigned());
        return true;
    }

    const uchar *m_data;
    quint64 m_size;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_count = 0;
    const uchar *m_table = nullptr;
    quint64 m_objectsEnd = 0;
    // Per object: its index in m_values once read, Unread or Reading. Only the
    // objects reached are read, and the caller's scan bounded their expanded count.
    std::vector<qint32> m_slots;
    std::vector<PropertyList> m_values;

    // Per object: its state, and what checking found out about it.
    enum CheckState : uchar { Unchecked = 0, Checking = 1, Checked = 2, StateMask = 0x0F };
    enum CheckFlag : uchar { UidDictionary = 0x10, PlainAscii = 0x20, HasNul = 0x40, KeyText = 0x80 };
    quint64 m_root = 0;
    std::vector<uchar> m_checked;
    std::vector<qint64> m_expanded; // while checking: values under each object, shared ones expanded
    // The UID of each dictionary flagged UidDictionary, kept after checking for Index.
    QHash<quint64, quint64> m_uidDictionaries;

    friend class BinaryPropertyList::Index;
};

std::optional<QByteArray> BinaryPropertyList::write(const PropertyList &value, QString *why)
{
    QString reason;
    // A local string takes the reason when the caller passes none, since Writer always stores one
    // on refusal.
    auto bytes = Writer().run(value, why ? why : &reason);
    return bytes;
}

std::optional<PropertyList> BinaryPropertyList::read(const QByteArray &bytes)
{
    return Reader(bytes).run();
}

// ---------------------------------------------------------------- index

BinaryPropertyList::Index::Index() = default;
BinaryPropertyList::Index::Index(Index &&) noexcept = default;
BinaryPropertyList::Index &BinaryPropertyList::Index::operator=(Index &&) noexcept = default;
BinaryPropertyList::Index::~Index() = default;

std::optional<BinaryPropertyList::Index> BinaryPropertyList::Index::read(const QByteArray &bytes)
{
    // Inputs over the size limit are refused before any check.
    if (bytes.size() > PropertyList::maxInputSize)
        return std::nullopt;
    Index index;
    // The Index keeps its own copy of the bytes, and the reader points into that copy for as long
    // as the Index lives.
    index.m_bytes = bytes;
    index.m_reader = std::make_unique<Reader>(index.m_bytes);
    // Everything reachable from the root is checked here, once. The later queries read the bytes
    // without further bounds checks and expect object indexes taken from root, element or value.
    if (!index.m_reader->checkAll())
        return std::nullopt;
    return index;
}

quint64 BinaryPropertyList::Index::root() const
{
    return m_reader->m_root;
}

bool BinaryPropertyList::Index::isArray(quint64 object) const
{
    return (m_reader->m_data[m_reader->objectOffset(object)] & 0xF0) == MarkerArray;
}

bool BinaryPropertyList::Index::isDictionary(quint64 object) const
{
    // A UID dictionary is answered by uid and leaf, not reported as a dictionary.
    return !(m_reader->m_checked[size_t(object)] & Reader::UidDictionary)
        && (m_reader->m_data[m_reader->objectOffset(object)] & 0xF0) == MarkerDictionary;
}

bool BinaryPropertyList::Index::isString(quint64 object) const
{
    return m_reader->isString(object);
}

quint64 BinaryPropertyList::Index::count(quint64 object) const
{
    if (!isArray(object) && !isDictionary(object))
        return 0;
    quint64 offset = m_reader->objectOffset(object);
    quint64 n = 0;
    m_reader->count(offset, n);
    return n;
}

// For a dictionary, i selects the i-th value, not the i-th key.
quint64 BinaryPropertyList::Index::element(quint64 object, quint64 i) const
{
    quint64 offset = m_reader->objectOffset(object);
    quint64 n = 0;
    m_reader->count(offset, n);
    return m_reader->reference(offset, isArray(object) ? i : n + i);
}

std::optional<quint64> BinaryPropertyList::Index::value(quint64 dictionary, QStringView key) const
{
    if (!isDictionary(dictionary))
        return std::nullopt;
    quint64 offset = m_reader->objectOffset(dictionary);
    quint64 n = 0;
    m_reader->count(offset, n);
    // The search runs from the last key back, so with repeated keys the last match answers.
    for (quint64 i = n; i-- > 0;) {
        if (m_reader->textEquals(m_reader->reference(offset, i), key))
            return m_reader->reference(offset, n + i);
    }
    return std::nullopt;
}

PropertyList BinaryPropertyList::Index::value(quint64 object) const
{
    // Builds the full value recursively, and rebuilds a shared object at each reference to it.
    if (isArray(object)) {
        PropertyList::Array items;
        for (quint64 i = 0; i < count(object); ++i)
            items.append(value(element(object, i)));
        return PropertyList::fromArray(items);
    }
    if (!isDictionary(object))
        return leaf(object);
    quint64 offset = m_reader->objectOffset(object);
    quint64 n = 0;
    m_reader->count(offset, n);
    PropertyList::Dictionary entries;
    for (quint64 i = 0; i < n; ++i)
        entries.insert(leaf(m_reader->reference(offset, i)).toString(), value(m_reader->reference(offset, n + i)));
    return PropertyList::fromDictionary(entries);
}

std::optional<quint64> BinaryPropertyList::Index::uid(quint64 object) const
{
    if (m_reader->m_checked[size_t(object)] & Reader::UidDictionary)
        return m_reader->m_uidDictionaries.value(object);
    const quint64 offset = m_reader->objectOffset(object);
    const uchar marker = m_reader->m_data[offset];
    if ((marker & 0xF0) != MarkerUid)
        return std::nullopt;
    // The bytes after the marker, low nibble plus one of them, as check allowed.
    return readBigEndian(m_reader->m_data + offset + 1, (marker & 0x0F) + 1);
}

PropertyList BinaryPropertyList::Index::leaf(quint64 object) const
{
    PropertyList value;
    if (m_reader->m_checked[size_t(object)] & Reader::UidDictionary) {
        value.m_value = PropertyList::UidValue{m_reader->m_uidDictionaries.value(object)};
        return value;
    }
    const quint64 offset = m_reader->objectOffset(object);
    const uchar kind = m_reader->m_data[offset] & 0xF0;
    // Containers leave value default-constructed; value(quint64) handles them.
    if (kind != MarkerArray && kind != MarkerDictionary)
        m_reader->leaf(offset, &value);
    return value;
}

} // namespace orvane::platform
