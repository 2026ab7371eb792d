#pragma once
// Errors of the attributed-string readers and writers.
#include "platform/foundation/Error.h"

namespace orvane::platform {

namespace TextFormatError {
inline const QString Domain = QStringLiteral("OVTextFormatErrorDomain");
enum Code : int64_t {
    /// The data are not in the format asked for.
    NotInFormat = 1,
    /// The data are larger than a reader accepts.
    TooLarge = 2,
    /// The data nest deeper than a reader accepts.
    TooDeep = 3,
    /// A file or folder could not be read or written.
    FileError = 4,
};
inline Error make(Code code, const QString &description) { return Error(Domain, code, description); }
} // namespace TextFormatError

} // namespace orvane::platform
