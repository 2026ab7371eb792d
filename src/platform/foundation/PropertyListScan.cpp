/*
 * Checks a binary property list's object graph before it is parsed. The check is a depth-first
 * walk from the root through the offset table. An object is marked Visiting while its children are
 * walked, so a reference back to it is a cycle. Once Done, its count of values with shared objects
 * expanded is stored, so each later reference adds that count without walking it again.
 * binaryShapeOk runs one BinaryScan and reports whether a refusal came from the depth or value
 * limits.
 */
#include "PropertyListScan.h"

#include "BinaryPropertyListFormat.h"

#include <QList>

#include <cstring>

namespace orvane::platform {

namespace {

using bplist::headerSize;
using bplist::readBigEndian;
using bplist::trailerSize;

class BinaryScan
{
public:
    BinaryScan(const QByteArray &bytes, int maxDepth, qint64 maxNodes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(bytes.size()),
          m_maxDepth(maxDepth), m_maxNodes(maxNodes)
    {
    }

    bool run()
    {
        // The input must hold at least the header and trailer and begin with the eight magic
        // bytes.
        if (m_size < headerSize + trailerSize || std::memcmp(m_data, "bplist00", 8) != 0)
            return false;
        const uchar *trailer = m_data + m_size - trailerSize;
        // Trailer bytes 6 and 7 give the widths of table offsets and object references. Three
        // big-endian 8-byte fields follow: object count, root index and table offset.
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        const quint64 count = readBigEndian(trailer + 8, 8);
        const quint64 root = readBigEndian(trailer + 16, 8);
        const quint64 tableOffset = readBigEndian(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return false;
        m_tableEnd = quint64(m_size - trailerSize);
        // The table must start after the header and fit its `count` entries before the trailer.
        // Dividing rather than multiplying keeps count times the width from overflowing.
        if (count == 0 || root >= count || tableOffset < quint64(headerSize) || tableOffset > m_tableEnd
            || count > (m_tableEnd - tableOffset) / m_offsetSize)
            return false;
        m_table = m_data + tableOffset;
        // Objects lie before the offset table, so every object read is bounded by tableOffset.
        m_objectsEnd = tableOffset;
        m_count = count;
        // Both lists have one entry per object, and `count` was bounded by the file size just
        // above.
        m_state.fill(Unvisited, qsizetype(count));
        m_expanded.fill(0, qsizetype(count));
        // The root is at depth 1, so maxDepth levels of nesting are allowed.
        return visit(root, 1);
    }

    bool overLimits() const { return m_overLimits; }

private:
    enum State : uchar { Unvisited, Visiting, Done };

    // Reads the size of a container or string: the low nibble, or an integer object after it.
    bool containerCount(quint64 &offset, quint64 &count) const
    {
        const uchar marker = m_data[offset];
        count = marker & 0x0F;
        ++offset;
        if (count != 0x0F)
            return true;
        if (offset >= m_objectsEnd || (m_data[offset] & 0xF0) != 0x10)
            return false;
        // The low nibble is a power of two, so only 1, 2, 4 or 8 bytes pass. For example, 0x5F
        // followed by 0x11 0x01 0x00 gives a count of 256.
        const int size = 1 << (m_data[offset] & 0x0F);
        ++offset;
        if (size > 8 || offset + quint64(size) > m_objectsEnd)
            return false;
        count = readBigEndian(m_data + offset, size);
        offset += quint64(size);
        return true;
    }

    // A dictionary key with a NUL character in it could not be written back, so
    // such keys are refused here. Keys are ASCII (0x5n) or UTF-16 (0x6n) strings.
    bool keyOk(quint64 index) const
    {
        quint64 offset = readBigEndian(m_table + index * m_offsetSize, m_offsetSize);
        if (offset < quint64(headerSize) || offset >= m_objectsEnd)
            return false;
        const uchar kind = m_data[offset] >> 4;
        if (kind != 0x5 && kind != 0x6)
            return true; // not a string: the parser refuses it itself
        quint64 count = 0;
        if (!containerCount(offset, count))
            return false;
        const quint64 unit = kind == 0x6 ? 2 : 1;
        // Division keeps count times unit from overflowing when checking that the characters fit
        // before the table.
        if (count > (m_objectsEnd - offset) / unit)
            return false;
        for (quint64 i = 0; i < count; ++i) {
            const uchar *p = m_data + offset + i * unit;
            // A NUL is one zero byte in ASCII or a zero unit of two bytes in UTF-16.
            if (p[0] == 0 && (unit == 1 || p[1] == 0))
                return false;
        }
        return true;
    }

    bool visit(quint64 index, int depth)
    {
        if (depth > m_maxDepth) {
            m_overLimits = true;
            return false;
        }
        // Visiting means the object is on the current path, so reaching it again is a cycle.
        if (m_state[qsizetype(index)] == Visiting)
            return false; // a reference cycle
        if (m_state[qsizetype(index)] == Done)
            return true;
        m_state[qsizetype(index)] = Visiting;
        quint64 offset = readBigEndian(m_table + index * m_offsetSize, m_offsetSize);
        if (offset < quint64(headerSize) || offset >= m_objectsEnd)
            return false;
        const uchar kind = m_data[offset] >> 4;
        qint64 nodes = 1;
        if (kind == 0xA || kind == 0xC || kind == 0xD) {
            quint64 count = 0;
            if (!containerCount(offset, count))
                return false;
            // A dictionary lists `count` key references, then `count` value references, so i <
            // count are keys.
            const quint64 refs = kind == 0xD ? count * 2 : count;
            // Bounding `count` by the object area also keeps count * 2 from overflowing.
            if (count > m_objectsEnd || refs > (m_objectsEnd - offset) / m_refSize)
                return false;
            for (quint64 i = 0; i < refs; ++i) {
                const quint64 child = readBigEndian(m_data + offset + i * m_refSize, m_refSize);
                if (child >= m_count || !visit(child, depth + 1))
                    return false;
                if (kind == 0xD && i < count && !keyOk(child))
                    return false;
                // For example, an array holding two references to one 3-value dictionary counts 1
                // + 3 + 3 = 7.
                nodes += m_expanded[qsizetype(child)];
                // Each stored count is at most maxNodes, and the sum is checked after each child,
                // so it cannot overflow.
                if (nodes > m_maxNodes) {
                    m_overLimits = true;
                    return false;
                }
            }
        }
        m_expanded[qsizetype(index)] = nodes;
        m_state[qsizetype(index)] = Done;
        return true;
    }

    const uchar *m_data;
    qsizetype m_size;
    int m_maxDepth;
    qint64 m_maxNodes;
    int m_offsetSize = 0;
    int m_refSize = 0;
    const uchar *m_table = nullptr;
    quint64 m_tableEnd = 0;
    quint64 m_objectsEnd = 0;
    quint64 m_count = 0;
    QList<State> m_state;
    // The value count of each Done object with its shared objects expanded, read by each parent
    // that refers to it.
    QList<qint64> m_expanded;
    bool m_overLimits = false;
};

} // namespace

bool PropertyListScan::binaryShapeOk(const QByteArray &bytes, int maxDepth, qint64 maxNodes, bool *overLimits)
{
    BinaryScan scan(bytes, maxDepth, maxNodes);
    const bool ok = scan.run();
    if (overLimits)
        *overLimits = scan.overLimits();
    return ok;
}

} // namespace orvane::platform
