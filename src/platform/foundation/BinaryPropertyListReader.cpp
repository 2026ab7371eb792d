/*
 * Decodes the binary property-list form in two ways over one set of byte-level helpers. read()
 * goes through run(), which checks the header and trailer and then decodes recursively from the
 * root through object(); each decoded object is cached by its index in m_values, so a shared
 * object is decoded once and copied. Index instead calls checkAll(), which visits every reachable
 * object once with check() and stores a state byte and flags for each in m_checked. After that,
 * Index methods read single objects on demand through objectOffset(), count() and reference(),
 * without building the values.
 */
#include "BinaryPropertyList.h"
#include "BinaryPropertyListFormat.h"

#include <QHash>
#include <QTimeZone>

#include <cmath>
#include <cstring>
#include <vector>

namespace orvane::platform {

using namespace bplist;

// ---------------------------------------------------------------- reading

class BinaryPropertyList::Reader
{
public:
    // Only a pointer into bytes is kept, so the QByteArray must outlive the Reader; Index keeps
    // its own copy in m_bytes for this.
    explicit Reader(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(quint64(bytes.size()))
    {
    }

    std::optional<PropertyList> run()
    {
        // A file needs at least 40 bytes, the 8-byte header plus the 32-byte trailer, and must
        // start with the 8-byte magic.
        if (m_size < quint64(headerSize + trailerSize) || std::memcmp(m_data, "bplist00", 8) != 0)
            return std::nullopt;
        const uchar *trailer = m_data + m_size - trailerSize;
        // Trailer bytes 6 and 7 hold the offset and reference widths; the object count, root index
        // and table offset follow as 8-byte big-endian numbers.
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_count = readBigEndian(trailer + 8, 8);
        const quint64 root = readBigEndian(trailer + 16, 8);
        const quint64 tableOffset = readBigEndian(trailer + 24, 8);
        const quint64 tableEnd = m_size - trailerSize;
        // The last test is written as a division so it cannot overflow. Example: with a 20-byte
        // table and 2-byte offsets, at most 10 objects are allowed.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || m_count == 0
            || root >= m_count || tableOffset < quint64(headerSize) || tableOffset > tableEnd
            || m_count > (tableEnd - tableOffset) / quint64(m_offsetSize))
            return std::nullopt;
        m_table = m_data + tableOffset;
        // Objects lie between the header and the offset table, so every object's bytes are bounded
        // by the table's start.
        m_objectsEnd = tableOffset;
        // One slot per object, all starting as Unread; object() fills them in as objects are
        // reached.
        m_slots.assign(size_t(m_count), Unread);
        PropertyList value;
        if (!object(root, 0, value))
            return std::nullopt;
        return value;
    }

private:
    static constexpr qint32 Unread = -1;
    static constexpr qint32 Reading = -2;

    // Reads the length in a marker's low nibble. Values 0 to 14 are the length itself; 0x0F means
    // an integer object of 1, 2, 4 or 8 bytes follows. Example: 0x5F 0x11 0x01 0x00 gives 256,
    // with offset moved 4 bytes on. On return, offset points at the payload. The caller must
    // ensure the marker byte lies before m_objectsEnd.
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

    // Depth starts at 0 for the root here, and any object deeper than PropertyList::maxDepth fails
    // the whole read.
    bool object(quint64 index, int depth, PropertyList &out)
    {
        if (index >= m_count || depth > PropertyList::maxDepth)
            return false;
        const qint32 slot = m_slots[size_t(index)];
        // The object was already decoded: the cached value is copied, so shared objects stay
        // implicitly shared.
        if (slot >= 0) {
            out = m_values[size_t(slot)];
            return true;
        }
        if (slot == Reading)
            return false; // a reference cycle
        // Marking the object before parsing it means that a reference back to it from inside its
        // own contents is seen as a cycle.
        m_slots[size_t(index)] = Reading;
        const quint64 offset = objectOffset(index);
        // The offset must point into the object area, between the header and the table.
        if (offset < quint64(headerSize) || offset >= m_objectsEnd || !parse(offset, depth, out))
            return false;
        // The slot is recorded only on success; any failure propagates up and makes run() return
        // nothing.
        m_slots[size_t(index)] = qint32(m_values.size());
        m_values.push_back(out);
        return true;
    }

    quint64 objectOffset(quint64 index) const
    {
        return readBigEndian(m_table + index * quint64(m_offsetSize), m_offsetSize);
    }

    // Dispatches on the marker's high nibble: arrays and dictionaries recurse, and everything else
    // is a leaf.
    bool parse(quint64 offset, int depth, PropertyList &out)
    {
        switch (m_data[offset] & 0xF0) {
        case MarkerArray:
            return array(offset, depth, out);
        case MarkerDictionary:
            return dictionary(offset, depth, out);
        default:
            return leaf(offset, &out);
        }
    }

    // The value of an object that is not a container; with a null `out`, only its checks.
    bool leaf(quint64 offset, PropertyList *out) const
    {
        const uchar marker = m_data[offset];
        const int low = marker & 0x0F;
        // The bytes after the marker and before the table. This cannot underflow because callers
        // ensure offset < m_objectsEnd.
        const quint64 available = m_objectsEnd - offset - 1;
        switch (marker & 0xF0) {
        case 0x00:
            // In the 0x0 nibble, only false and true are accepted; every other marker there is
            // rejected.
            if (marker != MarkerFalse && marker != MarkerTrue)
                return false;
            if (out)
                out->m_value = marker == MarkerTrue;
            return true;
        case MarkerInteger: {
            // The low nibble gives the size as 1 << low: 1, 2, 4, 8 or 16 bytes. Anything larger,
            // or longer than the bytes left, fails.
            if (low > 4 || quint64(1) << low > available)
                return false;
            const int size = 1 << low;
            if (size == 16) {
                // A signed 128-bit number: the unsigned values above the signed
                // 64-bit range, or a negative one sign-extended. Others cannot be held.
                const quint64 high = readBigEndian(m_data + offset + 1, 8);
                const quint64 bits = readBigEndian(m_data + offset + 9, 8);
                const bool negative = bits >> 63;
                // Only two forms are accepted: an upper half of zero, or an upper half of all ones
                // with bit 63 of the lower half set (a sign-extended negative). Example: upper 0
                // and lower 0x8000000000000000 gives Integer{bits, true}.
                if (high != 0 && !(high == ~quint64(0) && negative))
                    return false;
                if (out)
                    out->m_value = PropertyList::Integer{bits, high == 0 && negative};
                return true;
            }
            if (out)
                out->m_value = PropertyList::Integer{readBigEndian(m_data + offset + 1, size), false};
            return true;
        }
        case MarkerReal:
        // MarkerDate & 0xF0 is 0x30. Dates go through the same real() read as reals, so the
        // marker's low nibble decides between 4 and 8 bytes.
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
            // After count() moves offset to the payload, the n bytes must still fit before the
            // table.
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
            if (out)
                out->m_value = QString::fromUtf8(reinterpret_cast<const char *>(m_data + offset), qsizetype(n));
            return true;
        }
        case MarkerUtf16: {
            quint64 n = 0;
            // n is counted in 2-byte units, and the division keeps the bound check from
            // overflowing.
            if (!count(offset, n) || n > (m_objectsEnd - offset) / 2)
                return false;
            if (out)
                out->m_value = utf16(offset, n);
            return true;
        }
        case MarkerUid: {
            // The low nibble holds the size minus one: 0x80 reads 1 byte and 0x87 reads 8.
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

    // A low nibble of 2 means a big-endian float, widened to double; 3 means a double. Any other
    // width, or too few bytes, fails.
    bool real(int low, quint64 offset, quint64 available, double &value) const
    {
        if (low == 2 && available >= 4) {
            const quint32 bits = quint32(readBigEndian(m_data + offset + 1, 4));
            float narrow = 0;
            std::memcpy(&narrow, &bits, sizeof narrow);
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

    // seconds counts from 2001. The negated comparison also rejects NaN. Example: 1.2345 gives
    // whole 1 and fraction 0.2345, so milli = llround(234500) / 1000 = 234 and ms = 978307201000 +
    // 234. For -1.5, ms = 978307199000 - 500.
    static bool date(double seconds, PropertyList *out)
    {
        if (!(std::fabs(seconds) <= maxDateSeconds))
            return false;
        // Whole seconds, then the fraction rounded to whole microseconds (the
        // files' precision; truncating it lost a millisecond to the double's
        // error) and truncated to milliseconds, both toward zero. More than
        // about 270 years from 2001 a double no longer holds microseconds: there
        // the fraction is rounded to the nearest millisecond.
        const double whole = std::trunc(seconds);
        const double fraction = std::fabs(seconds - whole);
        // step is the gap between adjacent doubles at this magnitude; once it exceeds a
        // microsecond, the fraction is rounded to milliseconds directly.
        const double step = std::nextafter(std::fabs(seconds), HUGE_VAL) - std::fabs(seconds);
        const qint64 milli = step > 1e-6 ? std::llround(fraction * 1000) : std::llround(fraction * 1000000) / 1000;
        const qint64 ms = (unixSecondsAt2001 + qint64(whole)) * 1000 + (seconds < 0 ? -milli : milli);
        if (out)
            out->m_value = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
        return true;
    }

    // Whether n references of m_refSize bytes fit between offset and the table. offset is left
    // unchanged.
    bool references(quint64 &offset, quint64 n) const
    {
        return n <= (m_objectsEnd - offset) / quint64(m_refSize);
    }

    // The i-th reference of a container whose references start at offset; callers have already
    // bounded i with references().
    quint64 reference(quint64 offset, quint64 i) const
    {
        return readBigEndian(m_data + offset + i * quint64(m_refSize), m_refSize);
    }

    bool array(quint64 offset, int depth, PropertyList &out)
    {
        quint64 n = 0;
        // After count(), offset points at the first element reference.
        if (!count(offset, n) || !references(offset, n))
            return false;
        PropertyList::Array items;
        items.reserve(qsizetype(n));
        for (quint64 i = 0; i < n; ++i) {
            PropertyList item;
            // Each element is decoded one level deeper; one failing element fails the array and so
            // the whole read.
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
        // Bounding n by m_objectsEnd first keeps 2 * n from overflowing in references().
        if (!count(offset, n) || n > m_objectsEnd || !references(offset, 2 * n))
            return false;
        PropertyList::Dictionary entries;
        for (quint64 i = 0; i < n; ++i) {
            PropertyList key, value;
            // Key references come first and value references come after all n keys. Every key must
            // decode to a string.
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

    // Copies big-endian 16-bit units as they are; a lone surrogate is not changed or rejected.
    QString utf16(quint64 offset, quint64 n) const
    {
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
        // Same checks as run(), but the root is stored in m_root so that Index::root() can hand it
        // out later.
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
        // Runs every reachable object through check() once. Index relies on this so that its later
        // reads need no bounds checks.
        if (!checkTrailer())
            return false;
        m_checked.assign(size_t(m_count), Unchecked);
        // m_expanded is only needed during the walk and is freed once it ends.
        m_expanded.assign(size_t(m_count), 0);
        const bool ok = check(m_root, 1);
        m_expanded = {};
        return ok;
    }

    // Depth counts from 1 at the root here, while object() counts from 0. A shared object is
    // checked at the depth where it is first reached.
    bool check(quint64 index, int depth)
    {
        if (index >= m_count || depth > PropertyList::maxDepth)
            return false;
        // The low nibble holds the visit state; the high bits hold the flags from CheckFlag.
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
            // Counts this container plus each child's expanded count, so a shared object counts
            // every time it is referenced. Example: an array holding the same 3-value dictionary
            // twice counts 1 + 3 + 3 = 7.
            qint64 nodes = 1;
            for (quint64 i = 0; i < n; ++i) {
                const quint64 child = reference(offset, i);
                if (!check(child, depth + 1))
                    return false;
                nodes += m_expanded[size_t(child)];
                if (isDictionary) {
                    const quint64 value = reference(offset, n + i);
                    // The key has already passed check(), so its offset is valid when its marker
                    // is tested.
                    if (!isString(child))
                        return false;
                    uchar &keyState = m_checked[size_t(child)];
                    // KeyText records that the key's text flags were computed, so a key shared by
                    // many dictionaries is scanned once.
                    if (!(keyState & KeyText))
                        keyState |= KeyText | textFlags(child);
                    // A NUL in any key rejects the whole file.
                    if ((keyState & HasNul) || !check(value, depth + 1))
                        return false;
                    nodes += m_expanded[size_t(value)];
                }
                // The running total is tested after every entry, so an oversized container fails
                // before all of its children are visited.
                if (nodes > PropertyList::maxNodes)
                    return false;
            }
            m_expanded[size_t(index)] = nodes;
            // Stored after the children, so that a UID dictionary's key objects have already been
            // checked and flagged when isUidDictionary reads them.
            m_checked[size_t(index)] = Checked | (isDictionary && isUidDictionary(index, offset, n) ? UidDictionary : 0);
            return true;
        }
        // A null out means only the checks are run, and nothing is built.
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
        // The object has already passed check(), so count() succeeds here and its result is not
        // tested.
        quint64 offset = objectOffset(index);
        const uchar kind = m_data[offset] & 0xF0;
        if (kind != MarkerAscii && kind != MarkerUtf16)
            return 0;
        quint64 n = 0;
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
        // The fast path applies only after checkAll(), to keys flagged PlainAscii, where each byte
        // is one character.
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
        // A string with any byte of 0x80 or above is decoded as reading would decode it and then
        // compared; if every byte is below 0x80, the mismatch already found is final.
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
        for (quint64 i = 0; i < n; ++i) {
            if (!textEquals(reference(refs, i), u"CF$UID"))
                return false;
        }
        PropertyList value;
        const quint64 last = reference(refs, 2 * n - 1);
        const quint64 valueOffset = objectOffset(last);
        const uchar kind = m_data[valueOffset] & 0xF0;
        // Only an integer value qualifies; leaf() decodes it here so its number can be kept.
        if (kind != MarkerInteger || !leaf(valueOffset, &value))
            return false;
        // The number is kept so that uid() and leaf() can answer without parsing again.
        m_uidDictionaries.insert(index, value.toUnsigned());
        return true;
    }

    const uchar *m_data;
    quint64 m_size;
    // The table's entry width, from 1 to 8 bytes.
    int m_offsetSize = 0;
    // The width of each object reference inside containers, from 1 to 8 bytes.
    int m_refSize = 0;
    quint64 m_count = 0;
    const uchar *m_table = nullptr;
    // The offset of the table, where every object's bytes must end.
    quint64 m_objectsEnd = 0;
    // Per object: its index in m_values once read, Unread or Reading. Only the
    // objects reached are read, and the caller's scan bounded their expanded count.
    std::vector<qint32> m_slots;
    // Decoded values, in the order they were read; m_slots holds indexes into this.
    std::vector<PropertyList> m_values;

    // Per object: its state, and what checking found out about it.
    enum CheckState : uchar { Unchecked = 0, Checking = 1, Checked = 2, StateMask = 0x0F };
    enum CheckFlag : uchar { UidDictionary = 0x10, PlainAscii = 0x20, HasNul = 0x40, KeyText = 0x80 };
    quint64 m_root = 0;
    std::vector<uchar> m_checked;
    std::vector<qint64> m_expanded; // while checking: values under each object, shared ones expanded
    // The number of each UID dictionary, keyed by its object index.
    QHash<quint64, quint64> m_uidDictionaries;

    friend class BinaryPropertyList::Index;
};

std::optional<PropertyList> BinaryPropertyList::read(const QByteArray &bytes)
{
    // A Reader is built for each call, so its cache lives only as long as the read.
    return Reader(bytes).run();
}

// ---------------------------------------------------------------- index

BinaryPropertyList::Index::Index() = default;
BinaryPropertyList::Index::Index(Index &&) noexcept = default;
BinaryPropertyList::Index &BinaryPropertyList::Index::operator=(Index &&) noexcept = default;
BinaryPropertyList::Index::~Index() = default;

std::optional<BinaryPropertyList::Index> BinaryPropertyList::Index::read(const QByteArray &bytes)
{
    // Checked first, as PropertyList::fromBytes does, so that oversized input is never walked.
    if (bytes.size() > PropertyList::maxInputSize)
        return std::nullopt;
    Index index;
    // The reader points into m_bytes' buffer, which travels with the Index when it is moved, so
    // the pointer stays valid.
    index.m_bytes = bytes;
    index.m_reader = std::make_unique<Reader>(index.m_bytes);
    if (!index.m_reader->checkAll())
        return std::nullopt;
    return index;
}

quint64 BinaryPropertyList::Index::root() const
{
    // Valid only after checkAll() succeeded, as read() ensures.
    return m_reader->m_root;
}

bool BinaryPropertyList::Index::isArray(quint64 object) const
{
    return (m_reader->m_data[m_reader->objectOffset(object)] & 0xF0) == MarkerArray;
}

bool BinaryPropertyList::Index::isDictionary(quint64 object) const
{
    // A dictionary that reads as a UID answers false here and is reached through uid() or leaf()
    // instead.
    return !(m_reader->m_checked[size_t(object)] & Reader::UidDictionary)
        && (m_reader->m_data[m_reader->objectOffset(object)] & 0xF0) == MarkerDictionary;
}

bool BinaryPropertyList::Index::isString(quint64 object) const
{
    return m_reader->isString(object);
}

quint64 BinaryPropertyList::Index::count(quint64 object) const
{
    // Arrays and plain dictionaries only; UID dictionaries and leaves give 0.
    if (!isArray(object) && !isDictionary(object))
        return 0;
    quint64 offset = m_reader->objectOffset(object);
    quint64 n = 0;
    m_reader->count(offset, n);
    return n;
}

// i must be below count(object). For a dictionary, the value references come after its n key
// references.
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
    // Searched from the last key down, so the last of equal keys wins, as it does in read().
    for (quint64 i = n; i-- > 0;) {
        if (m_reader->textEquals(m_reader->reference(offset, i), key))
            return m_reader->reference(offset, n + i);
    }
    return std::nullopt;
}

// Builds the value recursively without caching, so a shared object is decoded again at each
// reference. The recursion depth is bounded by the check done in read().
PropertyList BinaryPropertyList::Index::value(quint64 object) const
{
    if (isArray(object)) {
        PropertyList::Array items;
        for (quint64 i = 0; i < count(object); ++i)
            items.append(value(element(object, i)));
        return PropertyList::fromArray(items);
    }
    // Leaves, including UID dictionaries, which leaf() turns into UID values.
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
    // A UID dictionary gives the number that isUidDictionary stored.
    if (m_reader->m_checked[size_t(object)] & Reader::UidDictionary)
        return m_reader->m_uidDictionaries.value(object);
    const quint64 offset = m_reader->objectOffset(object);
    const uchar marker = m_reader->m_data[offset];
    if ((marker & 0xF0) != MarkerUid)
        return std::nullopt;
    // The low nibble holds the width minus one; check() already ensured those bytes are in bounds.
    return readBigEndian(m_reader->m_data + offset + 1, (marker & 0x0F) + 1);
}

PropertyList BinaryPropertyList::Index::leaf(quint64 object) const
{
    PropertyList value;
    // A UID dictionary is reported as a UID, as read() decodes it.
    if (m_reader->m_checked[size_t(object)] & Reader::UidDictionary) {
        value.m_value = PropertyList::UidValue{m_reader->m_uidDictionaries.value(object)};
        return value;
    }
    const quint64 offset = m_reader->objectOffset(object);
    const uchar kind = m_reader->m_data[offset] & 0xF0;
    // A container gives a default-constructed PropertyList, the none value.
    if (kind != MarkerArray && kind != MarkerDictionary)
        m_reader->leaf(offset, &value);
    return value;
}

} // namespace orvane::platform
