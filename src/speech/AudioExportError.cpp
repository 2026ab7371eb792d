/*
 * Turns an audio export code into a platform error whose message is the localized text for that
 * code, with the target's file name filled in.
 */
#include "AudioExportError.h"

#include <QFileInfo>

#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"

namespace orvane {

using platform::localized;

// Only the file name of path goes into the message, never its folders. The code's number is the
// error code in AudioExportErrorDomain, and reason is passed through unchanged.
platform::Error AudioExportError::make(AudioExportErrorCode code, const QString &path, const QString &reason)
{
    QString key;
    switch (code) {
    case AudioExportErrorCode::NoTemporaryFolder:
        key = QStringLiteral("AudioExportErrorNoTemporaryFolder");
        break;
    case AudioExportErrorCode::NothingToSpeak:
        key = QStringLiteral("AudioExportErrorNothingToSpeak");
        break;
    case AudioExportErrorCode::SpeechFailed:
        key = QStringLiteral("AudioExportErrorSpeechFailed");
        break;
    case AudioExportErrorCode::ConversionFailed:
        key = QStringLiteral("AudioExportErrorConversionFailed");
        break;
    case AudioExportErrorCode::CouldNotWrite:
        key = QStringLiteral("AudioExportErrorCouldNotWrite");
        break;
    }
    return platform::Error(AudioExportErrorDomain, int64_t(code),
                           platform::formatString(localized(key), {QFileInfo(path).fileName()}), reason);
}

} // namespace orvane
