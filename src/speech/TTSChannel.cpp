/*
 * Wraps one synthesizer channel bound to one voice. Opening it registers done, word and error
 * reports, which reach the channel only through a shared Link. The Link's recursive mutex guards
 * every member, and its token, written as the channel's reference, marks which reports are still
 * wanted. Speak, stop and pause set or clear that reference so reports of abandoned utterances are
 * dropped, forward to the synthesizer and track m_isSpeaking. Word reports of "purr" voices may be
 * shifted past embedded command blocks, depending on a process-wide probe run when the first such
 * voice is set.
 */
#include "TTSChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/speech/SpeechSynthesizer.h"

namespace orvane {

using namespace platform;

/// What the synthesizer's reports reach: the channel while it lives. The reports
/// hold it weakly and take its lock, so a channel destroyed on its own thread is
/// never entered by a report on the main thread.
struct TTSChannel::Link {
    // Recursive because locked methods call others that lock again, e.g. speakString calls
    // stopSpeech and resetHighlightData while holding it.
    std::recursive_mutex mutex;
    // Cleared by the destructor under the mutex; a report that finds it null does nothing.
    TTSChannel *channel = nullptr;
    // Drawn from g_nextToken, which starts at 1, so it is not 0, the reference value every report
    // handler drops.
    uint64_t token = 0; // the channel's reference while reports are wanted
};

namespace {

// Channels and probes draw from the same counter, so a probe's token differs from every channel
// token drawn before it wraps.
std::atomic<uint64_t> g_nextToken{1};
// Process-wide: once set, later purr voices in any channel skip the probe.
std::atomic<bool> g_pureVoicesTestDone{false};
// The probe's verdict; when true, speakString keeps the spoken string so word ranges get
// corrected.
std::atomic<bool> g_pureVoicesIgnoreCommandsInLocations{false};

// Gives the property's name for log lines; a value outside the switch yields "unknown".
const char *propertyName(SpeechProperty property)
{
    switch (property) {
    case SpeechProperty::Rate: return "kSpeechRateProperty";
    case SpeechProperty::Volume: return "kSpeechVolumeProperty";
    case SpeechProperty::PitchBase: return "kSpeechPitchBaseProperty";
    case SpeechProperty::PitchMod: return "kSpeechPitchModProperty";
    case SpeechProperty::CharacterMode: return "kSpeechCharacterModeProperty";
    case SpeechProperty::NumberMode: return "kSpeechNumberModeProperty";
    case SpeechProperty::InputMode: return "kSpeechInputModeProperty";
    case SpeechProperty::Status: return "kSpeechStatusProperty";
    case SpeechProperty::RefCon: return "kSpeechRefConProperty";
    case SpeechProperty::OutputToFile: return "kSpeechOutputToFileURLProperty";
    }
    return "unknown";
}

// Property null: the message names only the call.
void logStatus(const char *call, const char *property, SpeechStatusCode status)
{
    if (property)
        OV_LOG(QStringLiteral("%1(%2): Error #%3 returned.").arg(QLatin1String(call), QLatin1String(property)).arg(status));
    else
        OV_LOG(QStringLiteral("%1: Error #%2 returned.").arg(QLatin1String(call)).arg(status));
}

// False also before a QCoreApplication exists, so the probe then waits on its semaphore instead of
// pumping events.
bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Shared through shared_ptr with the probe's word callback, so the callback stays valid if it
// fires after the probe returned; reported lets only the first report release the semaphore.
struct ProbeState {
    uint64_t token = 0;
    std::atomic<bool> reported{false};
    QSemaphore semaphore;
};

} // namespace

// A null synthesizer means the shared one. If opening the synthesizer channel fails, the channel
// is still returned, with hasSpeechChannel false.
std::unique_ptr<TTSChannel> TTSChannel::create(TTSVoicePtr voice, SpeechSynthesizer *synthesizer)
{
    if (!voice)
        return nullptr;
    std::unique_ptr<TTSChannel> channel(new TTSChannel(synthesizer ? *synthesizer : SpeechSynthesizer::shared()));
    channel->setVoice(std::move(voice));
    return channel;
}

TTSChannel::TTSChannel(SpeechSynthesizer &synthesizer) : m_synthesizer(synthesizer), m_link(std::make_shared<Link>())
{
    m_link->channel = this;
    m_link->token = g_nextToken++;
}

// Clearing Link::channel under the mutex makes any report waiting for the lock find no channel;
// the reference is set to 0 before disposal, the value every handler ignores.
TTSChannel::~TTSChannel()
{
    std::lock_guard lock(m_link->mutex);
    m_link->channel = nullptr;
    if (m_speechChannel) {
        m_synthesizer.setSpeechProperty(m_speechChannel, SpeechProperty::RefCon, QVariant::fromValue<quint64>(0));
        m_synthesizer.speechChannelDispose(m_speechChannel);
    }
}

// Voice and delegate -----------------------------------------------------------

void TTSChannel::setVoice(TTSVoicePtr voice)
{
    if (!voice) {
        OV_LOG(QStringLiteral("Input voice parametr is nil"));
        return;
    }
    // The local copy keeps the Link, and the mutex locked below, alive for the whole call.
    const std::shared_ptr<Link> link = m_link;
    std::lock_guard lock(link->mutex);
    // Compares pointers only: a distinct voice object with equal contents still opens a new
    // synthesizer channel.
    if (voice == m_voice)
        return;
    m_voice = std::move(voice);
    // The probe runs before this voice's own channel opens; it leaves a channel with only its own
    // word callback, which createNewSpeechChannel then disposes and replaces.
    if (m_voice->hasPurrCreator() && !g_pureVoicesTestDone) {
        runPureVoicesTestWaitingUntilDone();
        g_pureVoicesTestDone = true;
    }
    createNewSpeechChannel(m_voice);
}

TTSVoicePtr TTSChannel::voice() const
{
    std::lock_guard lock(m_link->mutex);
    return m_voice;
}

void TTSChannel::setDelegate(TTSChannelDelegate *delegate)
{
    std::lock_guard lock(m_link->mutex);
    m_delegate = delegate;
}

TTSChannelDelegate *TTSChannel::delegate() const
{
    std::lock_guard lock(m_link->mutex);
    return m_delegate;
}

bool TTSChannel::isSpeaking() const
{
    std::lock_guard lock(m_link->mutex);
    return m_isSpeaking;
}

bool TTSChannel::hasSpeechChannel() const
{
    std::lock_guard lock(m_link->mutex);
    return m_speechChannel != 0;
}

// Opening ----------------------------------------------------------------------

TTSChannel::StatusCode TTSChannel::disposeChannel()
{
    // Whatever the old channel was saying ends with it, unreported.
    const SpeechStatusCode status = m_synthesizer.speechChannelDispose(m_speechChannel);
    // Cleared even when disposal fails, so the channel counts as closed either way.
    m_speechChannel = 0;
    m_isSpeaking = false;
    resetHighlightData();
    if (status != SpeechNoError)
        logStatus("DisposeSpeechChannel", nullptr, status);
    return status;
}

TTSChannel::StatusCode TTSChannel::createNewSpeechChannel(const TTSVoicePtr &voice)
{
    if (!voice) {
        OV_LOG(QStringLiteral("Input voice parametr is nil"));
        return SpeechErrorBadParameter;
    }
    const std::shared_ptr<Link> link = m_link;
    std::lock_guard lock(link->mutex);
    // A failed disposal returns before anything is opened, with m_speechChannel already 0.
    if (m_speechChannel) {
        const SpeechStatusCode disposed = disposeChannel();
        if (disposed != SpeechNoError)
            return disposed;
    }
    SpeechChannel channel = 0;
    SpeechStatusCode status = m_synthesizer.speechChannelNew(&voice->voiceSpec(), &channel);
    if (status != SpeechNoError) {
        logStatus("NewSpeechChannel", nullptr, status);
        return status;
    }
    // Stored before the callbacks are registered, so if a registration fails the channel stays
    // open with only the earlier reports.
    m_speechChannel = channel;
    // Held weakly: callbacks never keep the Link alive, so once the channel and its Link are gone,
    // lock() fails and the report is dropped.
    const std::weak_ptr<Link> weak = link;
    status = m_synthesizer.setSpeechDoneCallback(channel, [weak](SpeechChannel, uint64_t refCon) {
        const std::shared_ptr<Link> strong = weak.lock();
        // A reference of 0 means stop, pause or destruction cleared it, so no utterance wants this
        // report.
        if (!strong || refCon == 0)
            return;
        std::lock_guard guard(strong->mutex);
        // Only a report carrying this channel's token reaches it.
        if (strong->channel && refCon == strong->token)
            strong->channel->speechIsDone();
    });
    if (status != SpeechNoError) {
        logStatus("SetSpeechProperty", "kSpeechSpeechDoneCallBack", status);
        return status;
    }
    status = m_synthesizer.setWordCallback(channel, [weak](SpeechChannel, uint64_t refCon, const QString &, Range range) {
        const std::shared_ptr<Link> strong = weak.lock();
        if (!strong || refCon == 0)
            return;
        std::lock_guard guard(strong->mutex);
        if (strong->channel && refCon == strong->token)
            strong->channel->highlightWordWithRange(range);
    });
    if (status != SpeechNoError) {
        logStatus("SetSpeechProperty", "kSpeechWordCFCallBack", status);
        return status;
    }
    status = m_synthesizer.setErrorCallback(
        channel, [weak](SpeechChannel, uint64_t refCon, SpeechStatusCode error, const QString &reason) {
            const std::shared_ptr<Link> strong = weak.lock();
            if (!strong || refCon == 0)
                return;
            std::lock_guard guard(strong->mutex);
            if (strong->channel && refCon == strong->token)
                strong->channel->speechDidFail(error, reason);
        });
    if (status != SpeechNoError)
        logStatus("SetSpeechProperty", "kSpeechErrorCFCallBack", status);
    return status;
}

// Speaking ---------------------------------------------------------------------

void TTSChannel::setReference(bool on, bool logErrors) const
{
    // The token when on, else 0, which every handler drops.
    const SpeechStatusCode status = m_synthesizer.setSpeechProperty(
        m_speechChannel, SpeechProperty::RefCon, QVariant::fromValue<quint64>(on ? m_link->token : 0));
    if (status != SpeechNoError && logErrors)
        logStatus("SetSpeechProperty", propertyName(SpeechProperty::RefCon), status);
}

TTSChannel::StatusCode TTSChannel::speakString(const QString &string)
{
    std::lock_guard lock(m_link->mutex);
    if (!m_speechChannel) {
        // Resets m_isSpeaking and the correction state before the -1 return.
        stopSpeech();
        return -1;
    }
    // Each utterance starts the word-range correction from the string's start.
    resetHighlightData();
    // Kept only after the probe found the voice reports positions without its commands; otherwise
    // it stays null and word ranges pass through unchanged.
    if (g_pureVoicesIgnoreCommandsInLocations && m_voice && m_voice->hasPurrCreator())
        m_lastSpeakString = string;
    // Set before speaking so the utterance's first reports are accepted.
    setReference(true, true);
    const SpeechStatusCode status = m_synthesizer.speakString(m_speechChannel, string);
    if (status == SpeechNoError)
        m_isSpeaking = true;
    return status;
}

TTSChannel::StatusCode TTSChannel::stopSpeech()
{
    std::lock_guard lock(m_link->mutex);
    SpeechStatusCode result = SpeechNoError;
    // isBusy is also true while paused, so a paused utterance is stopped too; without a channel or
    // busy output the synthesizer is not called and the result stays 0.
    if (isBusy()) {
        // Cleared first, so that nothing more of this utterance reaches the channel.
        setReference(false, true);
        result = m_synthesizer.stopSpeech(m_speechChannel);
    }
    // Cleared in every case, so a later done report for this utterance fails speechIsDone's check
    // and the delegate hears nothing.
    m_isSpeaking = false;
    resetHighlightData();
    return result;
}

TTSChannel::StatusCode TTSChannel::pauseSpeech()
{
    std::lock_guard lock(m_link->mutex);
    if (isPaused())
        return SpeechNoError;
    // Reports during the pause are dropped; continueSpeech sets the reference again.
    setReference(false, true);
    const SpeechStatusCode status = m_synthesizer.pauseSpeechAt(m_speechChannel, SpeechPauseMode::Immediate);
    // False while paused, so speechIsDone and speechDidFail do nothing until continued.
    if (status == SpeechNoError)
        m_isSpeaking = false;
    return status;
}

TTSChannel::StatusCode TTSChannel::continueSpeech()
{
    std::lock_guard lock(m_link->mutex);
    if (!isPaused())
        return SpeechNoError;
    setReference(true, true);
    const SpeechStatusCode status = m_synthesizer.continueSpeech(m_speechChannel);
    if (status == SpeechNoError)
        m_isSpeaking = true;
    return status;
}

// Reports ----------------------------------------------------------------------

void TTSChannel::speechIsDone()
{
    const std::shared_ptr<Link> link = m_link; // the delegate may destroy the channel
    std::lock_guard lock(link->mutex);
    // Ignored unless an utterance is in progress and the synthesizer no longer reports output
    // busy.
    if (!m_isSpeaking || isBusy())
        return;
    // State is cleared before the delegate call, which may start a new utterance or destroy the
    // channel; no member is touched after it.
    m_isSpeaking = false;
    resetHighlightData();
    if (TTSChannelDelegate *delegate = m_delegate)
        delegate->speechDidFinishForChannel(this);
}

void TTSChannel::speechDidFail(StatusCode error, const QString &reason)
{
    const std::shared_ptr<Link> link = m_link; // the delegate may destroy the channel
    std::lock_guard lock(link->mutex);
    // A stopped or paused utterance produces no failure report.
    if (!m_isSpeaking)
        return;
    m_isSpeaking = false;
    resetHighlightData();
    if (TTSChannelDelegate *delegate = m_delegate)
        delegate->speechDidFailForChannel(this, error, reason);
}

void TTSChannel::highlightWordWithRange(Range range)
{
    const std::shared_ptr<Link> link = m_link;
    std::lock_guard lock(link->mutex);
    Range reported = range;
    if (!m_lastSpeakString.isEmpty())
        reported = correctedWordRange(m_lastSpeakString, range, m_nextHighligthTextBlockLocation, m_highlightOffset);
    if (TTSChannelDelegate *delegate = m_delegate)
        delegate->TTSChannelWillSpeakWordAtRange(this, reported);
}

void TTSChannel::resetHighlightData()
{
    std::lock_guard lock(m_link->mutex);
    // A null string switches correction off until speakString keeps one.
    m_lastSpeakString = QString();
    m_nextHighligthTextBlockLocation = 0;
    m_highlightOffset = 0;
}

// Example: spoken "ab", w=0: no "[[" is found, n becomes 2 and k 1, giving 0+1-1 = 0. Spoken
// "[[a]]Hi", w=0: the block opens at 0 and closes at 3, so n=5 and k=1; 5 > 1+0 ends the loop and
// the location is 0.
Range TTSChannel::correctedWordRange(const QString &spoken, Range reported, uint64_t &next, uint64_t &offset)
{
    const uint64_t length = uint64_t(spoken.size());
    uint64_t n = next;
    uint64_t k = offset;
    const uint64_t w = reported.location;
    // Scans on while the search position lies at or before the reported location plus the blocks
    // counted so far; each closed block adds one to k.
    while (n < length && n <= k + w) {
        const qsizetype open = spoken.indexOf(QLatin1String("[["), qsizetype(n));
        if (open < 0) {
            // No further block: the scan ends at the string's end and k takes one more, which the
            // final subtraction of 1 takes back.
            n = length;
            ++k;
            break;
        }
        const qsizetype close = spoken.indexOf(QLatin1String("]]"), open + 2);
        if (close < 0) {
            n = length;
            break;
        }
        ++k;
        n = uint64_t(close) + 2;
    }
    // Written back for the next word report of the same utterance.
    next = n;
    offset = k;
    // An unclosed block adds nothing; never move a report before the string's start.
    return Range{w + k >= 1 ? w + k - 1 : 0, reported.length};
}

bool TTSChannel::pureVoicesTestDone() { return g_pureVoicesTestDone; }
bool TTSChannel::pureVoicesIgnoreCommandsInLocations() { return g_pureVoicesIgnoreCommandsInLocations; }

// Overrides both process-wide flags, so a test can make setVoice skip or rerun the probe.
void TTSChannel::setPureVoicesTestStateForTesting(bool done, bool ignoreCommandsInLocations)
{
    g_pureVoicesTestDone = done;
    g_pureVoicesIgnoreCommandsInLocations = ignoreCommandsInLocations;
}

// Opens a synthesizer channel for the voice with only a word callback under a fresh probe token,
// speaks the demo text behind a near-silent 17-unit volume command, and waits up to
// PureVoicesTestTimeoutMs for the first word report, whose location sets
// g_pureVoicesIgnoreCommandsInLocations.
void TTSChannel::runPureVoicesTestWaitingUntilDone()
{
    const std::shared_ptr<Link> link = m_link;
    std::lock_guard lock(link->mutex);
    if (!m_voice)
        return;
    // Any open channel is disposed first; if that fails, nothing is probed.
    if (m_speechChannel && disposeChannel() != SpeechNoError)
        return;
    SpeechChannel channel = 0;
    SpeechStatusCode status = m_synthesizer.speechChannelNew(&m_voice->voiceSpec(), &channel);
    if (status != SpeechNoError) {
        logStatus("NewSpeechChannel", nullptr, status);
        return;
    }
    // Stays as m_speechChannel after the probe, with only the probe's word callback registered.
    m_speechChannel = channel;
    auto probe = std::make_shared<ProbeState>();
    probe->token = g_nextToken++;
    status = m_synthesizer.setWordCallback(channel, [probe](SpeechChannel, uint64_t refCon, const QString &, Range range) {
        if (refCon == 0 || refCon != probe->token)
            return;
        // A location below 17, inside the leading command, sets the flag true; a location at 17 or
        // more sets it false.
        g_pureVoicesIgnoreCommandsInLocations = range.location < PureVoicesTestCommandLength;
        // Only the first report releases the semaphore; later ones may still rewrite the flag.
        if (!probe->reported.exchange(true))
            probe->semaphore.release();
    });
    if (status != SpeechNoError) {
        logStatus("SetSpeechProperty", "kSpeechWordCFCallBack", status);
        return;
    }
    // This reference is what lets the probe's reports pass the callback's token check.
    m_synthesizer.setSpeechProperty(channel, SpeechProperty::RefCon, QVariant::fromValue<quint64>(probe->token));
    const QString text = m_voice->demoText().trimmed();
    // Empty demo text or a failed speak skips the wait, and the flag keeps its earlier value.
    if (!text.isEmpty()
        && m_synthesizer.speakString(channel, QStringLiteral("[[volm 0.000001]]") + text) == SpeechNoError) {
        // Reports come through the main thread: there the wait has to let them in.
        QElapsedTimer timer;
        timer.start();
        if (onMainThread()) {
            while (!probe->reported && timer.elapsed() < PureVoicesTestTimeoutMs) {
                // Lets reports run during the wait, in slices of at most 10 ms, while user input
                // stays queued.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
                if (!probe->reported)
                    QThread::msleep(1);
            }
        } else {
            // Ends when the callback releases the semaphore or after the timeout.
            probe->semaphore.tryAcquire(1, PureVoicesTestTimeoutMs);
        }
    }
    // Cleared before stopping, so the probe's remaining reports fail the token check.
    m_synthesizer.setSpeechProperty(channel, SpeechProperty::RefCon, QVariant::fromValue<quint64>(0));
    m_synthesizer.stopSpeech(channel);
}

// Properties -------------------------------------------------------------------

bool TTSChannel::copyProperty(SpeechProperty property, QVariant *value) const
{
    // On failure the call is logged and false returned; the getters then fall back to 0, false or
    // an empty result.
    const SpeechStatusCode status = m_synthesizer.copySpeechProperty(m_speechChannel, property, value);
    if (status != SpeechNoError) {
        logStatus("CopySpeechProperty", propertyName(property), status);
        return false;
    }
    return true;
}

bool TTSChannel::setProperty(SpeechProperty property, const QVariant &value) const
{
    const SpeechStatusCode status = m_synthesizer.setSpeechProperty(m_speechChannel, property, value);
    if (status != SpeechNoError) {
        logStatus("SetSpeechProperty", propertyName(property), status);
        return false;
    }
    return true;
}

double TTSChannel::rate() const
{
    QVariant value;
    // Rounded through single precision, the precision setRate writes.
    return copyProperty(SpeechProperty::Rate, &value) ? double(float(value.toDouble())) : 0;
}

void TTSChannel::setRate(double rate)
{
    std::lock_guard lock(m_link->mutex);
    if (!m_speechChannel)
        return;
    // Every other write is moved by one word per minute, below the smaller ceiling.
    double written = rate;
    // Example: setRate(200) with the offset 0 and 200 below RateCeilingAGix - 1 writes 201 and
    // sets the offset to 1; a second setRate(200) writes 200 and clears it.
    if (m_lastUsedRateOffset != 0) {
        m_lastUsedRateOffset = 0;
    } else if (rate < TTSVoice::RateCeilingAGix - 1) {
        m_lastUsedRateOffset = 1;
        written = rate + 1;
    } else {
        // At or above the ceiling minus one the value moves down, so the write stays below the
        // ceiling.
        m_lastUsedRateOffset = -1;
        written = rate - 1;
    }
    setProperty(SpeechProperty::Rate, double(float(written)));
}

double TTSChannel::volume() const
{
    QVariant value;
    return copyProperty(SpeechProperty::Volume, &value) ? double(float(value.toDouble())) : 0;
}

void TTSChannel::setVolume(double volume)
{
    std::lock_guard lock(m_link->mutex);
    if (!m_speechChannel)
        return;
    double written = volume;
    // Same alternation: setVolume(0.5) writes 0.51, then 0.5; setVolume(1.0) from offset 0 writes
    // 0.99.
    if (m_lastUsedVolumeOffset != 0) {
        m_lastUsedVolumeOffset = 0;
    } else if (volume < 0.99) {
        m_lastUsedVolumeOffset = 1;
        written = volume + 0.01;
    } else {
        m_lastUsedVolumeOffset = -1;
        written = volume - 0.01;
    }
    setProperty(SpeechProperty::Volume, double(float(written)));
}

// True only when the mode equals `on`, ignoring case; a mode other than `on` or normal is logged
// under the reader's name and counts as false.
bool TTSChannel::modeProperty(SpeechProperty property, const QString &on, const char *reader) const
{
    QVariant value;
    if (!copyProperty(property, &value))
        return false;
    const QString mode = value.toString();
    if (mode.compare(on, Qt::CaseInsensitive) == 0)
        return true;
    if (mode.compare(SpeechModeNormal, Qt::CaseInsensitive) != 0)
        OV_LOG(QStringLiteral("%1. There is no value for %2").arg(QLatin1String(reader), mode));
    return false;
}

bool TTSChannel::isCharacterByCharacterMode() const
{
    return modeProperty(SpeechProperty::CharacterMode, SpeechModeLiteral, "isCharacterByCharacterMode");
}

void TTSChannel::setCharacterByCharacterMode(bool on)
{
    // Without a synthesizer channel the setters write nothing and log nothing.
    if (hasSpeechChannel())
        setProperty(SpeechProperty::CharacterMode, on ? SpeechModeLiteral : SpeechModeNormal);
}

bool TTSChannel::isDigitByDigitMode() const
{
    return modeProperty(SpeechProperty::NumberMode, SpeechModeLiteral, "isDigitByDigitMode");
}

void TTSChannel::setDigitByDigitMode(bool on)
{
    if (hasSpeechChannel())
        setProperty(SpeechProperty::NumberMode, on ? SpeechModeLiteral : SpeechModeNormal);
}

bool TTSChannel::isPhonemesMode() const
{
    QVariant value;
    return copyProperty(SpeechProperty::InputMode, &value)
        && value.toString().compare(SpeechModePhoneme, Qt::CaseInsensitive) == 0;
}

void TTSChannel::setPhonemesMode(bool on)
{
    if (hasSpeechChannel())
        setProperty(SpeechProperty::InputMode, on ? SpeechModePhoneme : SpeechModeText);
}

SpeechStatusInfo TTSChannel::status(bool *ok) const
{
    QVariant value;
    *ok = copyProperty(SpeechProperty::Status, &value);
    // On failure a default-constructed status is returned, and callers read its fields.
    return *ok ? value.value<SpeechStatusInfo>() : SpeechStatusInfo{};
}

bool TTSChannel::isBusy() const
{
    // Without a channel no status is read, so nothing is logged.
    if (!hasSpeechChannel())
        return false;
    bool ok = false;
    return status(&ok).outputBusy;
}

bool TTSChannel::isPaused() const
{
    // Unlike isBusy, no channel check: a failed read is logged and the default status's field
    // returned.
    bool ok = false;
    return status(&ok).outputPaused;
}

uint64_t TTSChannel::numberOfCharactersLeft() const
{
    bool ok = false;
    return status(&ok).charactersLeft;
}

double TTSChannel::pitchBase() const
{
    QVariant value;
    return copyProperty(SpeechProperty::PitchBase, &value) ? value.toDouble() : 0;
}

void TTSChannel::setPitchBase(double pitch)
{
    if (hasSpeechChannel())
        setProperty(SpeechProperty::PitchBase, pitch);
}

double TTSChannel::pitchMod() const
{
    QVariant value;
    return copyProperty(SpeechProperty::PitchMod, &value) ? value.toDouble() : 0;
}

void TTSChannel::setPitchMod(double pitch)
{
    if (hasSpeechChannel())
        setProperty(SpeechProperty::PitchMod, pitch);
}

QUrl TTSChannel::outFileURL() const
{
    QVariant value;
    // An empty stored path counts as output to the speakers.
    if (!copyProperty(SpeechProperty::OutputToFile, &value) || value.toString().isEmpty())
        return {};
    return QUrl::fromLocalFile(value.toString());
}

void TTSChannel::setOutFileURL(const QUrl &url)
{
    // An empty URL is written as a null QVariant.
    setProperty(SpeechProperty::OutputToFile, url.isEmpty() ? QVariant() : QVariant(url));
}

} // namespace orvane
