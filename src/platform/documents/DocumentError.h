#pragma once
// Errors of the document framework: one domain, codes by kind of failure, and
// descriptions a user can read.
#include "platform/foundation/Error.h"

#include <QString>

namespace orvane::platform {

inline const QString DocumentErrorDomain = QStringLiteral("DocumentErrorDomain");

enum class DocumentErrorCode : int {
    ReadUnknown = 256,
    ReadNoPermission = 257,
    ReadCorruptFile = 259,
    ReadNoSuchFile = 260,
    ReadUnsupportedScheme = 262,
    ReadTooLarge = 263,
    ReadUnknownType = 265,
    WriteUnknown = 512,
    WriteNoPermission = 513,
    WriteInvalidFileName = 514,
    WriteInapplicableType = 515,
    WriteIncomplete = 517,
    WriteOutOfSpace = 640,
    WriteVolumeReadOnly = 642,
    NoLocation = 700,
};

class DocumentError {
public:
    /// An error of the document domain: "The document “name” could not be opened."
    /// (or saved) with the reason for `code`.
    static Error reading(DocumentErrorCode code, const QString &path);
    static Error writing(DocumentErrorCode code, const QString &path);
    /// The reading or writing code for an `errno` value.
    static DocumentErrorCode readCodeForErrno(int error);
    static DocumentErrorCode writeCodeForErrno(int error);
    /// True for an error of this domain with `code`.
    static bool is(const Error &error, DocumentErrorCode code);
};

} // namespace orvane::platform
