#pragma once
// The running state of one processing pass: the three switches fixed when the
// context is made, and the speech settings in force at the place the pass has
// reached (changed by the tag handlers).
#include "SpeechPlayMode.h"
#include "tags/OVVoiceIdentifier.h"

#include <QString>

namespace orvane {

struct TTSContext {
    TTSContext(SpeechPlayMode mode, bool ignoreTags, bool useAutoLanguageDetection)
        : playMode(mode), doIgnoreTags(ignoreTags), doUseAutoLanguageDetection(useAutoLanguageDetection)
    {
    }

    const SpeechPlayMode playMode;
    const bool doIgnoreTags;
    const bool doUseAutoLanguageDetection;
    QString languageCode;
    OVVoiceIdentifierPtr voiceIdentifier;
    /// Words per minute.
    double rate = 0;
    /// 0 to 1.
    double volume = 0;
    bool skipText = false;
    bool isCharacterByCharacterMode = false;
};

} // namespace orvane
