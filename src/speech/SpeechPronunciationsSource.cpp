/*
 * Adapts a PronunciationsManager to SpeechPronunciationsSource by holding a reference to it and
 * forwarding each voice query unchanged. The factory gives null instead of an adapter when there
 * is no manager.
 */
#include "SpeechPronunciationsSource.h"

#include "PronunciationsManager.h"

namespace orvane {

namespace {

class PronunciationsManagerSource final : public SpeechPronunciationsSource {
public:
    explicit PronunciationsManagerSource(PronunciationsManager &manager) : m_manager(manager) {}

    PronunciationList pronunciationsForVoice(const TTSVoicePtr &voice) override
    {
        return m_manager.pronunciationsForVoice(voice);
    }

private:
    PronunciationsManager &m_manager;
};

} // namespace

std::shared_ptr<SpeechPronunciationsSource>
SpeechPronunciationsSource::forPronunciationsManager(PronunciationsManager *manager)
{
    if (!manager)
        return nullptr;
    return std::make_shared<PronunciationsManagerSource>(*manager);
}

} // namespace orvane
