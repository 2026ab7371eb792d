#pragma once
// The installed voices of the synthesizer as TTSVoice records, and the voice to
// use when nothing else is chosen.
#include <QHash>
#include <QString>

#include <optional>

#include "TTSVoice.h"

namespace orvane {

namespace platform {
class SpeechSynthesizer;
}

class TTSUtils {
public:
    /// The voice that stands in when nothing matches the system default voice.
    static inline const QString FallbackVoiceId = QStringLiteral("espeak-ng:gmw/en-US");

    /// Every installed voice, in the synthesizer's order; none when the voices
    /// cannot be counted. A voice that cannot be read is logged and left out.
    /// `synthesizer` null: the program's synthesizer.
    static std::optional<TTSVoiceList> availableVoices(platform::SpeechSynthesizer *synthesizer = nullptr);

    /// The voice of `voices` to use when nothing else is chosen: the system default
    /// voice, else one of its locale, else one of its language, else the fallback
    /// voice, else the first. Null only for an empty list.
    static TTSVoicePtr defaultVoiceFromVoices(const TTSVoiceList &voices, platform::SpeechSynthesizer *synthesizer = nullptr);

    /// Voice name → system voice identifier. A name that two or more voices share
    /// maps to nothing (one log line per such name).
    static QHash<QString, QString> cocoaVoicesDictionary(platform::SpeechSynthesizer *synthesizer = nullptr);
};

} // namespace orvane
