/*
 * Drives libespeak-ng in synchronous mode for one request at a time. synthesize() takes the engine
 * mutex, starts the library once, selects the voice only when it changed, sets rate and pitch, and
 * prepares UTF-8 text with a map from each code point back to the request. While espeak_Synth
 * runs, g_context points at a CallbackContext on synthesize's stack. synthCallback uses it to turn
 * espeak's events into word and sentence reports and to pass audio on to the sink, which can stop
 * the synthesis by refusing samples.
 */
#include "EspeakSynthesizer.h"

#include <espeak-ng/speak_lib.h>

#include <QByteArray>
#include <algorithm>
#include <cmath>

#include "SpeechTypes.h"
#include "platform/foundation/Log.h"

namespace orvane::platform {

namespace {

// Process-wide library state, shared by every EspeakSynthesizer.
bool g_initialized = false;
bool g_initFailed = false;
QString g_selectedVoice;
struct CallbackContext;
/// The request being synthesised (set while espeak_Synth runs, under the engine mutex).
CallbackContext *g_context = nullptr;

/// Say-as value that makes espeak-ng spell the following text character by character,
/// given to it as an in-text command at the start of a run ("\001" "18Y").
constexpr int SayAsCharacters = 0x12;

/// What the callback needs while espeak_Synth runs.
struct CallbackContext {
    SynthesisSink *sink = nullptr;
    /// Maps code points of the text handed to espeak to code points of the request.
    const std::vector<uint32_t> *sourceOf = nullptr;
    uint32_t requestCodePoints = 0;
    bool stopped = false;
};

uint32_t mapCodePoint(const CallbackContext &context, int espeakPosition)
{
    // espeak reports 1-based positions in the text it was given, markup included.
    const auto &map = *context.sourceOf;
    // Positions before 1 map to the request's start, and positions past the end are clamped to the
    // last mapped code point.
    if (espeakPosition < 1 || map.empty())
        return 0;
    const size_t index = std::min(size_t(espeakPosition - 1), map.size() - 1);
    return map[index];
}

int synthCallback(short *wav, int count, espeak_EVENT *events)
{
    CallbackContext *context = g_context;
    // Returning 1 asks espeak-ng to abort. Once the sink has refused samples, every further
    // callback does so.
    if (!context || context->stopped)
        return 1;
    for (espeak_EVENT *event = events; event && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        // Event times are milliseconds turned into samples: 200 ms at a 22050 Hz SpeechSampleRate
        // gives sample 4410.
        const uint64_t sample = uint64_t(std::max(0, event->audio_position)) * SpeechSampleRate / 1000;
        if (event->type == espeakEVENT_WORD) {
            const uint32_t first = mapCodePoint(*context, event->text_position);
            // The word spans from its first to its last mapped code point. The length is at least
            // 1, even when espeak reports none or the map runs backwards.
            const uint32_t last = mapCodePoint(*context, event->text_position + std::max(1, event->length) - 1);
            context->sink->word(sample, first, std::max<uint32_t>(last + 1, first + 1) - first);
        } else if (event->type == espeakEVENT_SENTENCE) {
            context->sink->sentence(sample);
        }
    }
    // The events of a callback are reported before its audio.
    if (wav && count > 0 && !context->sink->samples(reinterpret_cast<const int16_t *>(wav), size_t(count))) {
        context->stopped = true;
        return 1;
    }
    return 0;
}

/// The UTF-8 text for espeak and, per code point of it, the request's code point.
struct PreparedText {
    QByteArray utf8;
    std::vector<uint32_t> sourceOf;
};

PreparedText prepareText(const SynthesisRequest &request)
{
    PreparedText prepared;
    QString out;
    out.reserve(request.text.size() + 8);
    if (request.literal) {
        const QString prefix = QChar(1) + QString::number(SayAsCharacters) + QLatin1Char('Y');
        out += prefix;
        // The prefix characters map to code point 0 of the request.
        prepared.sourceOf.assign(size_t(prefix.size()), 0);
    }
    uint32_t codePoint = 0;
    const QString &text = request.text;
    bool previousDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is two UTF-16 units but one code point, so it gets one map entry, in
        // step with espeak's character positions.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            previousDigit = false;
        } else {
            const bool digit = c.isDigit();
            // With digitsLiteral and without spelling, a space goes between consecutive digits,
            // and the space maps to the following digit: "123" becomes "1 2 3" with the map
            // 0,1,1,2,2.
            if (request.digitsLiteral && !request.literal && digit && previousDigit) {
                out += QLatin1Char(' ');
                prepared.sourceOf.push_back(codePoint);
            }
            previousDigit = digit;
            // A lone surrogate cannot be encoded in UTF-8, so it is replaced by U+FFFD.
            out += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
        }
        prepared.sourceOf.push_back(codePoint);
        ++codePoint;
    }
    prepared.utf8 = out.toUtf8();
    return prepared;
}

// Pitch settings are taken in the range 0 to 100 and rounded: 55.5 gives 56.
int espeakPercent(double value) { return int(std::lround(std::clamp(value, 0.0, 100.0))); }

} // namespace

std::mutex &EspeakSynthesizer::engineMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool EspeakSynthesizer::ensureInitialized()
{
    if (g_initialized)
        return true;
    // A failed start is remembered, so later calls fail at once without retrying.
    if (g_initFailed)
        return false;
    // Synchronous output delivers the audio through the callback; 100 is the buffer length in
    // milliseconds.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 100, nullptr, 0);
    if (rate <= 0) {
        g_initFailed = true;
        OV_LOG(QStringLiteral("espeak_Initialize: Error #%1 returned.").arg(rate));
        return false;
    }
    // A different rate is only logged; sample positions are still computed at SpeechSampleRate.
    if (rate != SpeechSampleRate)
        OV_LOG(QStringLiteral("espeak-ng runs at %1 Hz, expected %2 Hz.").arg(rate).arg(SpeechSampleRate));
    espeak_SetSynthCallback(synthCallback);
    g_initialized = true;
    return true;
}

void EspeakSynthesizer::forgetSelectedVoice() { g_selectedVoice.clear(); }

std::vector<BackendVoice> EspeakSynthesizer::listVoices()
{
    std::lock_guard lock(engineMutex());
    std::vector<BackendVoice> voices;
    if (!ensureInitialized())
        return voices;
    const espeak_VOICE **list = espeak_ListVoices(nullptr);
    for (const espeak_VOICE **entry = list; entry && *entry; ++entry) {
        const espeak_VOICE *voice = *entry;
        if (!voice->identifier || !voice->name)
            continue;
        BackendVoice out;
        out.name = QString::fromUtf8(voice->identifier);
        out.displayName = QString::fromUtf8(voice->name).replace(QLatin1Char('_'), QLatin1Char(' '));
        // languages: a priority byte, then a NUL-terminated tag, repeated; the first is the main one.
        if (voice->languages && voice->languages[0])
            out.languageTag = QString::fromUtf8(voice->languages + 1);
        // Genders other than 1 and 2 are reported as 0.
        out.gender = voice->gender == 2 ? 2 : voice->gender == 1 ? 1 : 0;
        out.age = voice->age;
        voices.push_back(std::move(out));
    }
    return voices;
}

bool EspeakSynthesizer::synthesize(const SynthesisRequest &request, SynthesisSink &sink)
{
    std::lock_guard lock(engineMutex());
    if (!ensureInitialized())
        return false;
    // The voice is switched only when its name differs from the last one selected. A failure
    // clears that name, so the next request selects a voice again.
    if (request.voiceName != g_selectedVoice) {
        const espeak_ERROR error = espeak_SetVoiceByName(request.voiceName.toUtf8().constData());
        if (error != EE_OK) {
            OV_LOG(QStringLiteral("espeak_SetVoiceByName(%1): Error #%2 returned.").arg(request.voiceName).arg(int(error)));
            g_selectedVoice.clear();
            return false;
        }
        g_selectedVoice = request.voiceName;
    }
    // The callback is registered on every call, so this request's audio reaches synthCallback even
    // if the callback was replaced since initialisation.
    espeak_SetSynthCallback(synthCallback);
    espeak_SetParameter(espeakRATE, int(std::lround(std::clamp(request.rate, SpeechRateSlowest, SpeechRateFastest))), 0);
    // espeak's own volume always stays at 100 here.
    espeak_SetParameter(espeakVOLUME, 100, 0);
    espeak_SetParameter(espeakPITCH, espeakPercent(request.pitchBase), 0);
    espeak_SetParameter(espeakRANGE, espeakPercent(request.pitchMod), 0);

    const PreparedText prepared = prepareText(request);
    CallbackContext context;
    context.sink = &sink;
    context.sourceOf = &prepared.sourceOf;
    unsigned int flags = espeakCHARS_UTF8;
    if (request.endPause)
        flags |= espeakENDPAUSE;
    g_context = &context;
    // The length includes the terminating NUL of the UTF-8 buffer.
    const espeak_ERROR error = espeak_Synth(prepared.utf8.constData(), size_t(prepared.utf8.size()) + 1, 0,
                                            POS_CHARACTER, 0, flags, nullptr, nullptr);
    g_context = nullptr;
    // An error that follows the sink stopping the synthesis counts as success.
    if (error != EE_OK && !context.stopped) {
        OV_LOG(QStringLiteral("espeak_Synth: Error #%1 returned.").arg(int(error)));
        return false;
    }
    return true;
}

} // namespace orvane::platform
