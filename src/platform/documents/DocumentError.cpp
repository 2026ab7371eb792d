/*
 * Builds document-domain errors whose description names the file and whose reason is a localized
 * string chosen by code, and maps errno values to reading or writing codes. reading and writing
 * differ only in the description key they pass to make, which supplies the file name (or the
 * localized "Untitled" for an empty path) and the reason text. is compares domain and numeric
 * code, so callers can test an Error without looking at its text.
 */
#include "DocumentError.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"

#include <QFileInfo>

#include <cerrno>

namespace orvane::platform {

namespace {

// Maps a code to the localization key of its reason. The two no-permission codes share one key,
// and both unknown codes fall through to an empty key, so their errors carry no reason text.
QString reasonKey(DocumentErrorCode code)
{
    switch (code) {
    case DocumentErrorCode::ReadNoPermission:
    case DocumentErrorCode::WriteNoPermission:
        return QStringLiteral("DocumentErrorNoPermissionReason");
    case DocumentErrorCode::ReadNoSuchFile:
        return QStringLiteral("DocumentErrorNoSuchFileReason");
    case DocumentErrorCode::ReadCorruptFile:
        return QStringLiteral("DocumentErrorCorruptFileReason");
    case DocumentErrorCode::ReadUnsupportedScheme:
        return QStringLiteral("DocumentErrorNotLocalFileReason");
    case DocumentErrorCode::ReadTooLarge:
        return QStringLiteral("DocumentErrorTooLargeReason");
    case DocumentErrorCode::ReadUnknownType:
        return QStringLiteral("DocumentErrorUnknownTypeReason");
    case DocumentErrorCode::WriteInvalidFileName:
        return QStringLiteral("DocumentErrorInvalidFileNameReason");
    case DocumentErrorCode::WriteInapplicableType:
        return QStringLiteral("DocumentErrorInapplicableTypeReason");
    case DocumentErrorCode::WriteIncomplete:
        return QStringLiteral("DocumentErrorIncompleteReason");
    case DocumentErrorCode::WriteOutOfSpace:
        return QStringLiteral("DocumentErrorOutOfSpaceReason");
    case DocumentErrorCode::WriteVolumeReadOnly:
        return QStringLiteral("DocumentErrorReadOnlyVolumeReason");
    case DocumentErrorCode::NoLocation:
        return QStringLiteral("DocumentErrorNoLocationReason");
    case DocumentErrorCode::ReadUnknown:
    case DocumentErrorCode::WriteUnknown:
        break;
    }
    return {};
}

// The description is the localized key formatted with the path's last component, so
// "/a/b/Notes.txt" gives "Notes.txt". A reason is added only when reasonKey found a key; otherwise
// a null string is passed.
Error make(DocumentErrorCode code, const QString &path, const QString &descriptionKey)
{
    const QString name = path.isEmpty() ? localized(QStringLiteral("Untitled")) : QFileInfo(path).fileName();
    const QString key = reasonKey(code);
    return Error(DocumentErrorDomain, static_cast<int64_t>(code), formatString(localized(descriptionKey), {name}),
                 key.isEmpty() ? QString() : localized(key));
}

} // namespace

Error DocumentError::reading(DocumentErrorCode code, const QString &path)
{
    return make(code, path, QStringLiteral("DocumentErrorCouldNotOpen"));
}

Error DocumentError::writing(DocumentErrorCode code, const QString &path)
{
    return make(code, path, QStringLiteral("DocumentErrorCouldNotSave"));
}

// ENOENT and ENOTDIR both mean the path does not lead to a file, and EFBIG and ENOMEM are reported
// as too large. Any other value becomes ReadUnknown, which has no reason text.
DocumentErrorCode DocumentError::readCodeForErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return DocumentErrorCode::ReadNoSuchFile;
    case EACCES:
    case EPERM:
        return DocumentErrorCode::ReadNoPermission;
    case EFBIG:
    case ENOMEM:
        return DocumentErrorCode::ReadTooLarge;
    default:
        return DocumentErrorCode::ReadUnknown;
    }
}

// When writing, EFBIG is grouped with out-of-space rather than with too large as in reading, and
// ENAMETOOLONG and EINVAL are treated as a bad file name.
DocumentErrorCode DocumentError::writeCodeForErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return DocumentErrorCode::WriteNoPermission;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return DocumentErrorCode::WriteOutOfSpace;
    case EROFS:
        return DocumentErrorCode::WriteVolumeReadOnly;
    case ENAMETOOLONG:
    case EINVAL:
        return DocumentErrorCode::WriteInvalidFileName;
    default:
        return DocumentErrorCode::WriteUnknown;
    }
}

// The code is widened to int64_t the same way make stores it, so the comparison matches errors
// built here.
bool DocumentError::is(const Error &error, DocumentErrorCode code)
{
    return error.domain == DocumentErrorDomain && error.code == static_cast<int64_t>(code);
}

} // namespace orvane::platform
