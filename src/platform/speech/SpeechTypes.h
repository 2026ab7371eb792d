#pragma once
// Shared vocabulary of the speech layer: status codes, channel handles, voice
// specifications and descriptions, channel properties and callbacks.
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/foundation/Range.h"

namespace orvane::platform {

/// Result of every speech call: 0 success, a negative code otherwise.
using SpeechStatusCode = int16_t;

inline constexpr SpeechStatusCode SpeechNoError = 0;
/// A value out of range or of the wrong type (rate, volume, mode, pause mode).
inline constexpr SpeechStatusCode SpeechErrorBadParameter = -3001;
/// The channel handle names no open channel (never opened or disposed of).
inline constexpr SpeechStatusCode SpeechErrorChannelNotFound = -3002;
/// The voice specification names no installed voice.
inline constexpr SpeechStatusCode SpeechErrorVoiceNotFound = -3003;
/// The property is not one the layer knows.
inline constexpr SpeechStatusCode SpeechErrorUnknownProperty = -3004;
/// The property value is valid but not supported by the synthesizer (phoneme input).
inline constexpr SpeechStatusCode SpeechErrorNotSupported = -3005;
/// The output file could not be created.
inline constexpr SpeechStatusCode SpeechErrorOutputFailed = -3006;
/// The synthesizer engine could not be started or lists no voice at all.
inline constexpr SpeechStatusCode SpeechErrorEngineUnavailable = -3007;
/// A voice index outside 1…count.
inline constexpr SpeechStatusCode SpeechErrorVoiceIndexOutOfRange = -3008;

/// Handle of an open speech channel; 0 is never a channel.
using SpeechChannel = uint64_t;

/// Samples per second of every stream the layer produces (Int16, mono).
inline constexpr int SpeechSampleRate = 22050;

/// Rates the layer accepts, in words per minute. The synthesizer speaks no slower
/// than SpeechRateSlowest (slower requests are spoken at that rate, but read back
/// as set) and no faster than SpeechRateFastest.
inline constexpr double SpeechRateMinimum = 1.0;
inline constexpr double SpeechRateMaximum = 2000.0;
inline constexpr double SpeechRateSlowest = 80.0;
inline constexpr double SpeechRateFastest = 1000.0;
inline constexpr double SpeechRateDefault = 175.0;

/// A voice as the synthesizer numbers it: a four-character creator code and a
/// voice number that stays the same between runs for the same installed voice.
struct SpeechVoiceSpec {
    uint32_t creator = 0;
    uint32_t id = 0;
    friend bool operator==(const SpeechVoiceSpec &, const SpeechVoiceSpec &) = default;
};

/// Four-character code from its text ("espk" → 0x6573706B); shorter texts are padded with spaces.
uint32_t fourCharCode(const QString &text);
/// Text of a four-character code.
QString fourCharCodeText(uint32_t code);

/// Gender numbering of voice descriptions.
enum SpeechVoiceDescriptionGender : int16_t {
    SpeechVoiceDescriptionNeuter = 0,
    SpeechVoiceDescriptionMale = 1,
    SpeechVoiceDescriptionFemale = 2,
};

/// Everything the layer knows about one installed voice.
struct SpeechVoiceDescription {
    SpeechVoiceSpec spec;
    /// Stable identifier string, e.g. "espeak-ng:gmw/en-US" or "espeak-ng:gmw/en-US+f3".
    QString identifier;
    QString name;
    /// Locale identifier made from the language tag: "en-us" → "en_US".
    QString localeIdentifier;
    /// The synthesizer's own language tag, e.g. "en-us".
    QString languageTag;
    /// Language code of the locale ("en").
    QString languageCode;
    int16_t gender = SpeechVoiceDescriptionMale;
    int16_t age = 0;
    /// A short sentence in the voice's language.
    QString demoText;
    /// Name of the voice inside the backend (what it is selected by).
    QString backendName;
};

/// Where `pauseSpeechAt` stops.
enum class SpeechPauseMode { Immediate, EndOfWord, EndOfSentence };

/// Channel properties read with copySpeechProperty and written with setSpeechProperty.
/// Value types (QVariant): Rate, Volume, PitchBase, PitchMod double; CharacterMode,
/// NumberMode, InputMode QString (the Speech…Mode constants, case-insensitive on
/// write); Status SpeechStatusInfo (read only); RefCon quint64; OutputToFile QString
/// path (or local-file QUrl on write) of an AIFF file, null or empty meaning the speakers.
/// Pitch: 0…127 is accepted, 50 is the voice's own pitch (base) and pitch range (mod);
/// values above 100 are spoken as 100.
enum class SpeechProperty {
    Rate,
    Volume,
    PitchBase,
    PitchMod,
    CharacterMode,
    NumberMode,
    InputMode,
    Status,
    RefCon,
    OutputToFile,
};

/// Mode values of the CharacterMode, NumberMode and InputMode properties.
inline const QString SpeechModeNormal = QStringLiteral("NORM");
inline const QString SpeechModeLiteral = QStringLiteral("LTRL");
inline const QString SpeechModeText = QStringLiteral("TEXT");
inline const QString SpeechModePhoneme = QStringLiteral("PHON");

/// Value of the Status property.
struct SpeechStatusInfo {
    /// An utterance is in progress (synthesising or playing; also while paused).
    bool outputBusy = false;
    bool outputPaused = false;
    /// UTF-16 units of the spoken string from the current word to its end.
    uint64_t charactersLeft = 0;
};

/// Called on the main thread when an utterance has been played (or written) to its end.
using SpeechDoneCallback = std::function<void(SpeechChannel channel, uint64_t refCon)>;
/// Called on the main thread when an utterance cannot go on (its sound device
/// stopped working); nothing more of it is reported. Channels without one hear of
/// such an end through their done callback.
using SpeechErrorCallback =
    std::function<void(SpeechChannel channel, uint64_t refCon, SpeechStatusCode error, const QString &reason)>;
/// Called on the main thread when a word is about to be heard; `range` is in
/// UTF-16 units of `text`, the string handed to speakString (commands included).
using SpeechWordCallback =
    std::function<void(SpeechChannel channel, uint64_t refCon, const QString &text, Range range)>;

} // namespace orvane::platform

Q_DECLARE_METATYPE(orvane::platform::SpeechStatusInfo)
