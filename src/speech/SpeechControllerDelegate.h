#pragma once
// What the playback engine asks of and tells the window being read. The window
// makes itself the engine's delegate before each command and must clear itself
// (setDelegate(nullptr)) before it goes away. All calls come on the main thread.
#include "platform/foundation/Range.h"
#include "tags/OVVoiceIdentifier.h"

#include <QString>

namespace orvane {

namespace platform {
class AttributedString;
}

class SpeechController;

class SpeechControllerDelegate {
public:
    virtual ~SpeechControllerDelegate() = default;

    /// The live document text; asked whenever the engine builds a processor, takes
    /// its plain-string copy or looks at tags. Must not be null.
    virtual const platform::AttributedString *textToSpeakForSpeechController(SpeechController *controller) = 0;
    /// Where play, rewind and forward start; the base of jumps.
    virtual platform::Range selectedRangeForSpeechController(SpeechController *controller) = 0;
    /// Asked when a processor is made.
    virtual bool speechControllerShouldUseLanguageAutoDetection(SpeechController *controller) = 0;
    /// Asked when a processor is made.
    virtual bool speechControllerShouldIgnoreTags(SpeechController *controller) = 0;
    /// After every successful play, rewind or forward, also when already speaking.
    virtual void speechDidStartForSpeechController(SpeechController *controller) = 0;
    /// After every stop that reports.
    virtual void speechDidStopForSpeechController(SpeechController *controller) = 0;
    /// The range of the document text to show: the spoken word or sentence, a
    /// caret, a word stepped to, the target of a jump.
    virtual void speechControllerSpeakingRangeDidChange(SpeechController *controller, platform::Range range) = 0;

    // Optional: the settings in force at the spoken word, told when the word
    // leaves the run over which they were last told.
    virtual void speechControllerLanguageCodeDidChangeByTag(SpeechController *controller, const QString &languageCode) {}
    virtual void speechControllerVoiceDidChangeByTag(SpeechController *controller,
                                                     const OVVoiceIdentifierPtr &voiceIdentifier) {}
    /// Words per minute, as written (not doubled in fast forward).
    virtual void speechControllerRateDidChangeByTag(SpeechController *controller, double rate) {}
    /// 0 to 1.
    virtual void speechControllerVolumeDidChangeByTag(SpeechController *controller, double volume) {}
};

} // namespace orvane
