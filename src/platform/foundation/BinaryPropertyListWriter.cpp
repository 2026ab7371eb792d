#include "BinaryPropertyList.h"
#include "BinaryPropertyListFormat.h"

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

using namespace bplist;

// ---------------------------------------------------------------- writing

// The object table in the order the objects are numbered, uniquing as it goes;
// then the bytes. Objects refer to their strings and data where their owner
// keeps them.
class BinaryPropertyList::Writer
{
public:
    std::optional<QByteArray> run(const PropertyList &root, QString *why)
    {
        m_why = why;
        if (flatten(root, 0) < 0)
            return std::nullopt;
        return serialize();
    }

    void reserve(qsizetype objects, qsizetype references)
    {
        m_objects.reserve(size_t(objects));
        m_refs.reserve(size_t(references));
    }

    qint64 addBool(bool value)
    {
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
        m_textSize += size_t(data.size());
        Object object(Kind::Data);
        object.data = &data;
        return add(object);
    }

    // UIDs are mostly small and dense (indexes of archive entries): a table by
    // value serves them, a hash the rest.
    qint64 addUid(quint64 uid)
    {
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
        Object object(dictionary ? Kind::Dictionary : Kind::Array);
        object.count = quint32(dictionary ? 2 * count : count);
        object.refStart = m_refs.append(object.count);
        firstReference = qsizetype(object.refStart);
        return add(object);
    }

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
        const quint64 tableOffset = quint64(m_at - start);
        const int offsetSize = neededBytes(tableOffset);
        for (const Object &object : m_objects)
            appendBigEndian(object.bits, offsetSize);
        std::memset(m_at, 0, 6);
        m_at += 6;
        *m_at++ = uchar(offsetSize);
        *m_at++ = uchar(refSize);
        appendBigEndian(count, 8);
        appendBigEndian(0, 8); // the root is the first object
        appendBigEndian(tableOffset, 8);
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
        const TextId id{text.constData(), text.size()};
        if (const auto it = byAddress.constFind(id); it != byAddress.constEnd())
            return it.value();
        const qint64 count = qint64(m_objects.size());
        Object object(kind);
        object.text = &text;
        const qint64 index = text.size() > longText ? uniqueLongText(table, object) : unique(table, HashedString(text), object);
        if (index == count) {
            if (text.contains(QChar(0)))
                return -1;
            m_textSize += 2 * size_t(text.size());
        }
        byAddress.insert(id, index);
        return index;
    }

    // Long texts (a document's whole text) are matched by length, then by their
    // characters: hashing a million characters to find nothing equal cost more
    // than writing them. They never meet the short ones of the same table.
    static constexpr qsizetype longText = 4096;
    qint64 uniqueLongText(const QHash<HashedString, qint64> &table, const Object &object)
    {
        std::vector<qint64> &sameLength = m_longTexts[{&table, object.text->size()}];
        for (const qint64 candidate : sameLength) {
            if (*m_objects[size_t(candidate)].text == *object.text)
                return candidate;
        }
        const qint64 index = add(object);
        sameLength.push_back(index);
        return index;
    }

    // The object table in depth-first order; the index of value's object, or -1.
    qint64 flatten(const PropertyList &value, int depth)
    {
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
        for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
            *m_at++ = uchar((value >> shift) & 0xFF);
    }

    // Integers and UIDs have no 3-byte form.
    static int valueBytes(quint64 value)
    {
        const int size = neededBytes(value);
        return size == 3 ? 4 : size;
    }

    void appendInteger(quint64 value)
    {
        const int size = valueBytes(value);
        *m_at++ = uchar(MarkerInteger | log2Size(size));
        appendBigEndian(value, size);
    }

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
        for (; ascii < n && units[ascii] < 0x80; ++ascii)
            out[ascii] = uchar(units[ascii]);
        if (ascii == n) {
            m_at = out + n;
            return;
        }
        *marker = uchar(MarkerUtf16 | (*marker & 0x0F));
        m_at = out + 2 * n;
        // Big-endian units by Qt's vectorised swap; only a text with a surrogate
        // takes the careful pass.
        qToBigEndian<char16_t>(units, n, out);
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
            const int size = valueBytes(object.bits);
            *m_at++ = uchar(MarkerUid | (size - 1));
            appendBigEndian(object.bits, size);
            break;
        }
        case Kind::Array:
        case Kind::Dictionary: {
            const bool dictionary = object.kind == Kind::Dictionary;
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
            auto grown = std::make_unique_for_overwrite<quint64[]>(count);
            if (size)
                std::memcpy(grown.get(), items.get(), size * sizeof(quint64));
            items = std::move(grown);
            capacity = count;
        }
        // The first of count new references.
        size_t append(size_t count)
        {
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
    static constexpr quint64 maxDenseUid = 1 << 22;
    std::vector<qint64> m_denseUids;
    QHash<HashedString, qint64> m_strings, m_keys;
    QHash<TextId, qint64> m_stringsByAddress, m_keysByAddress;
    QHash<std::pair<const void *, qsizetype>, std::vector<qint64>> m_longTexts; // by table and length
    std::deque<QString> m_changedTexts; // keys and strings written otherwise than they are held
    uchar *m_at = nullptr; // where serialize writes next
    size_t m_textSize = 0; // bytes of strings and data, for the buffer's size
};

BinaryPropertyList::Builder::Builder() : m_writer(std::make_unique<Writer>()) {}
BinaryPropertyList::Builder::~Builder() = default;

void BinaryPropertyList::Builder::reserve(qsizetype objects, qsizetype references)
{
    m_writer->reserve(objects, references);
}

qint64 BinaryPropertyList::Builder::addBool(bool value) { return m_writer->addBool(value); }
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

QByteArray BinaryPropertyList::Builder::bytes() { return m_writer->serialize(); }

std::optional<QByteArray> BinaryPropertyList::write(const PropertyList &value, QString *why)
{
    QString reason;
    auto bytes = Writer().run(value, why ? why : &reason);
    return bytes;
}

} // namespace orvane::platform
