#pragma once
// What text processing reads of the custom pronunciations: the entries that
// apply to a voice. The program hands over its PronunciationsManager
// (forPronunciationsManager); tests give lists of their own.
#include "Pronunciation.h"
#include "TTSVoice.h"

#include <memory>

namespace orvane {

class PronunciationsManager;

class SpeechPronunciationsSource {
public:
    virtual ~SpeechPronunciationsSource() = default;

    /// The entries of the voice's language for every voice or for this voice.
    virtual PronunciationList pronunciationsForVoice(const TTSVoicePtr &voice) = 0;

    /// A source over the store, which must outlive it; null without one.
    static std::shared_ptr<SpeechPronunciationsSource> forPronunciationsManager(PronunciationsManager *manager);
};

} // namespace orvane
