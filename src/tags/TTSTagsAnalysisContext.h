#pragma once
// The state of a backward walk over the tags before a location, deciding which
// rate, volume, language and voice are in force there. Each tag met (nearest
// first) is handed to analyzeControlTag(); a closing tag remembers its id so
// that the opening tag of a pair lying wholly before the location is passed
// over, while an opening tag without a closing one (the location lies inside the
// pair) decides the value. The walk can stop once hasAllInformation().
#include "tags/OVVoiceIdentifier.h"

#include <QSet>
#include <QString>

namespace orvane {

class ControlTag;
class CustomTag;
class LanguageTag;
class RateTag;
class SpeechDefaultsProvider;
class VoiceTag;
class VolumeTag;

class TTSTagsAnalysisContext {
public:
    /// `voices` answers which language an installed voice speaks (see
    /// isVoiceFromCurrentLanguage); without it no voice passes the language test.
    /// Not owned; it must outlive the context.
    explicit TTSTagsAnalysisContext(const SpeechDefaultsProvider *voices = nullptr);

    /// Rate, volume, language and voice are all decided.
    bool hasAllInformation() const;

    /// One tag of the backward walk. Only the exact classes RateTag, VolumeTag,
    /// LanguageTag, CustomTag and VoiceTag are looked at, each only while what it
    /// could decide is still open.
    void analyzeControlTag(const ControlTag &tag);
    void analyzeRateTag(const RateTag &tag);
    void analyzeVolumeTag(const VolumeTag &tag);
    /// Does nothing once the language is decided.
    void analyzeLanguageTag(const LanguageTag &tag);
    /// Through the tag's effective (template or own) settings: volume, rate,
    /// voice, then language, each when still open and enabled on the tag.
    void analyzeCustomTag(const CustomTag &tag);
    /// A voice is decided only while no language is, or when it speaks the decided
    /// language; otherwise the walk goes on to earlier voice tags.
    void analyzeVoiceTag(const VoiceTag &tag);
    /// False without an identifier or a decided language code; otherwise whether the
    /// locale of the installed voice with that identifier begins with the code
    /// (false when no installed voice has it).
    bool isVoiceFromCurrentLanguage(const OVVoiceIdentifierPtr &voiceIdentifier) const;

    bool isRateSetuped() const { return m_isRateSetuped; }
    bool isVolumeSetuped() const { return m_isVolumeSetuped; }
    bool isLanguageSetuped() const { return m_isLanguageSetuped; }
    bool isVoiceSetuped() const { return m_isVoiceSetuped; }

    /// The decided language code; a null QString when none.
    const QString &languageCode() const { return m_languageCode; }
    /// The decided voice; null when none.
    const OVVoiceIdentifierPtr &voiceIdentifier() const { return m_voiceIdentifier; }
    /// The decided volume; -1.0 while not decided.
    double volume() const { return m_volume; }
    /// The decided rate; 0.0 while not decided.
    double rate() const { return m_rate; }

private:
    /// Shared by the rate, volume and language steps: a closing tag remembers its id,
    /// a global tag decides, an opening tag decides unless its closing tag was met.
    /// True when the tag decides.
    static bool decidesFromScope(const ControlTag &tag, QSet<QString> &closingIds);
    /// Takes the voice when no language is decided yet or the voice speaks it.
    void acceptVoice(const OVVoiceIdentifierPtr &voiceIdentifier);

    const SpeechDefaultsProvider *m_voices;
    bool m_isRateSetuped = false;
    bool m_isVolumeSetuped = false;
    bool m_isLanguageSetuped = false;
    bool m_isVoiceSetuped = false;
    QSet<QString> m_closingVoiceTagIDs;
    QSet<QString> m_closingLanguageTagIDs;
    QSet<QString> m_closingVolumeTagIDs;
    QSet<QString> m_closingRateTagIDs;
    QSet<QString> m_closingCustomTagIDs;
    QString m_languageCode;
    OVVoiceIdentifierPtr m_voiceIdentifier;
    double m_volume = -1.0;
    double m_rate = 0.0;
};

} // namespace orvane
