/*
 * Turns tagged text into a list of speakable segments by running it through the spoken-text
 * processor that reading aloud uses. Each processed segment then contributes its slice of the
 * processed text, plus the rate, volume and character mode in force at its start. Segments whose
 * voice is not installed are logged and dropped. A processor that cannot be created marks the plan
 * as having no voice, with no segments.
 */
#include "AudioExportPlan.h"

#include "SpokenTextProcessor.h"
#include "VoicesManager.h"
#include "platform/foundation/Log.h"

namespace orvane {

AudioExportPlan AudioExportPlan::make(const platform::AttributedString &text, VoicesManager *voicesManager,
                                      PronunciationsManager *pronunciationsManager, bool useLanguageAutoDetection)
{
    AudioExportPlan plan;
    const std::unique_ptr<SpokenTextProcessor> processor = SpokenTextProcessor::create(
        &text, SpeechPlayModeNormal, false, useLanguageAutoDetection, voicesManager, pronunciationsManager);
    if (!processor) {
        plan.noVoice = true;
        return plan;
    }
    const QString &processed = processor->processedText();
    plan.outputLength = uint64_t(processed.size());
    for (const ProcessedTextSegment &segment : processor->processedTextSegments()) {
        AudioExportSegment out;
        out.voice = voicesManager->voiceWithIdentifier(segment.voiceIdentifier);
        if (!out.voice) {
            OV_LOG(QStringLiteral("Audio export: no installed voice for %1; its text is left out.")
                       .arg(segment.description()));
            continue;
        }
        // The channel is set up with the values in force where the segment starts.
        const uint64_t original = processor->convertLocationToOriginalText(segment.range.location);
        out.text = processed.mid(qsizetype(segment.range.location), qsizetype(segment.range.length));
        out.rate = processor->rateForOriginalTextLocation(original, nullptr, false);
        out.volume = processor->volumeForOriginalTextLocation(original);
        out.characterMode = processor->isCharacterByCharacterModeForOriginalTextLocation(original);
        out.processedLocation = segment.range.location;
        plan.segments.push_back(std::move(out));
    }
    return plan;
}

} // namespace orvane
