#pragma once
// Checks on raw binary property-list bytes made before they are parsed: the
// reader follows references, and every shared object of a binary file counts
// once per reference in the value read, so deep, cyclic or self-multiplying
// input must be refused first. (The XML reader keeps its own limits as it goes.)
#include <QByteArray>

namespace orvane::platform {

class PropertyListScan
{
public:
    /// A binary ("bplist00") file whose trailer, offset table and container
    /// references are in bounds, with no reference cycle, no nesting deeper than
    /// maxDepth, at most maxNodes values once shared objects are expanded, and no
    /// dictionary key with a NUL character (such a key could not be written back).
    /// `overLimits` tells whether a refusal was for the depth or the value count.
    static bool binaryShapeOk(const QByteArray &bytes, int maxDepth, qint64 maxNodes, bool *overLimits = nullptr);
};

} // namespace orvane::platform
