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

private:
    class Writer;
    class Reader;
};

} // namespace orvane::platform
