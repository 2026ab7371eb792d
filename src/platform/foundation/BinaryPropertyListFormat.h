#pragma once
// What the binary property-list writer and reader share: the layout's constants,
// the object markers and big-endian numbers. Private to the foundation library.
#include <QtGlobal>

#include <cstring>

namespace orvane::platform::bplist {

constexpr qint64 unixSecondsAt2001 = 978307200;
constexpr qsizetype headerSize = 8;
constexpr qsizetype trailerSize = 32;
// About ±3 million years: far beyond any real date, small enough to stay exact
// in milliseconds. Both the writer and the reader keep to it.
constexpr double maxDateSeconds = 1e14;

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
inline int neededBytes(quint64 value)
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

inline int log2Size(int size)
{
    return size == 8 ? 3 : size == 4 ? 2 : size == 2 ? 1 : 0;
}

inline quint64 realBits(double value)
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

} // namespace orvane::platform::bplist
