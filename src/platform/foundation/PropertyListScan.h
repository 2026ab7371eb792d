#pragma once
// Checks on raw property-list bytes made before libplist sees them: libplist
// parses nesting recursively without a limit and expands every shared object of
// a binary file into its own copy, so deep or self-multiplying input must be
// refused first.
#include <QByteArray>

namespace orvane::platform {

class PropertyListScan
{
public:
    /// A binary ("bplist00") file whose trailer, offset table and container
    /// references are in bounds, with no reference cycle, no nesting deeper than
    /// maxDepth, at most maxNodes values once shared objects are expanded, and no
    /// dictionary key with a NUL character (libplist aborts on those).
    static bool binaryShapeOk(const QByteArray &bytes, int maxDepth, qint64 maxNodes);
    /// An XML file of at most maxNodes elements whose <array>/<dict> nesting
    /// stays within maxDepth, without NUL bytes or character references to NUL.
    /// Tags are counted wherever they appear (also in comments), so the check can
    /// only be stricter than the parser.
    static bool xmlShapeOk(const QByteArray &bytes, int maxDepth, qint64 maxNodes);
};

} // namespace orvane::platform
