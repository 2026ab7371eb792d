#pragma once
// Errors of audio export, in words for the user.
#include <QString>

#include "platform/foundation/Error.h"

namespace orvane {

inline const QString AudioExportErrorDomain = QStringLiteral("AudioExportErrorDomain");

enum class AudioExportErrorCode : int {
    /// No private temporary folder could be made.
    NoTemporaryFolder = 1,
    /// The text holds nothing to speak (or no voice is installed).
    NothingToSpeak = 2,
    /// Speech could not be written to its files or joined into one.
    SpeechFailed = 3,
    /// The audio could not be converted to M4A.
    ConversionFailed = 4,
    /// The finished file could not be put at the target.
    CouldNotWrite = 5,
};

class AudioExportError {
public:
    /// An error about the target file `path`, with `reason` (may be empty).
    static platform::Error make(AudioExportErrorCode code, const QString &path, const QString &reason = {});
};

} // namespace orvane
