/*
 * Implements speech channels over a shared Core. Public calls change per-channel state under
 * Core's mutex and hand Utterances to the SpeechWorker. Reports come back on the main thread,
 * either through the queue's data callback, which creates and pumps a PlaybackStream, or through
 * AiffFileOutput's callbacks. Each report carries the generation its utterance started with.
 * stopLocked raises the generation, and both it and endUtterance clear busy, so reports of an
 * ended utterance are dropped. User callbacks are called with the lock released.
 */
#include "SpeechSynthesizer.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <cmath>
#include <map>
#include <mutex>

#include "AiffFileOutput.h"
#include "EspeakSynthesizer.h"
#include "PlaybackQueue.h"
#include "PlaybackStream.h"
#include "SpeechWorker.h"
#include "VoiceCatalog.h"
#include "platform/foundation/Log.h"

namespace orvane::platform {

namespace {

// A channel's settings and the utterance in progress; read and changed under Core::mutex.
struct ChannelState {
    SpeechChannel id = 0;
    SpeechVoiceDescription voice;
    double rate = SpeechRateDefault;
    double volume = 1;
    // setSpeechProperty accepts pitch values from 0 to 127.
    double pitchBase = 50;
    double pitchMod = 50;
    QString characterMode = SpeechModeNormal;
    QString numberMode = SpeechModeNormal;
    QString inputMode = SpeechModeText;
    uint64_t refCon = 0;
    QString outputFile;
    SpeechDoneCallback done;
    SpeechWordCallback word;
    SpeechErrorCallback error;

    // The utterance in progress; `generation` tells its reports from older ones.
    uint64_t generation = 0;
    std::shared_ptr<Utterance> utterance;
    std::shared_ptr<PlaybackQueue> queue;
    QPointer<PlaybackStream> stream; // lives on the main thread
    QString text;
    // Start of the last word reported, clamped to the text's length; Status subtracts it from the
    // length to give charactersLeft.
    uint64_t wordLocation = 0;
    bool busy = false;
    // Whether a pause was asked for. The stream may reach it only later, at the next word or
    // sentence event.
    bool paused = false;
    // Kept so that a stream created after the pause request is paused the same way.
    SpeechPauseMode pauseMode = SpeechPauseMode::Immediate;
};

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // False without an application object, so callers then take the queued path.
    return app && QThread::currentThread() == app->thread();
}

/// Runs `function` on the main thread, later (never inside the caller).
template <typename Function> void postToMainThread(Function function)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        // Logged once per process, however many reports are dropped.
        static std::once_flag logged;
        std::call_once(logged, [] { OV_LOG(QStringLiteral("Speech reports need an application object; none is running.")); });
        return;
    }
    // Queued on the application object, so it runs from the main thread's event loop after the
    // caller returns, even when the caller is on the main thread.
    QMetaObject::invokeMethod(app, std::move(function), Qt::QueuedConnection);
}

/// Ends a stream on the main thread.
void disposeStream(QPointer<PlaybackStream> stream)
{
    if (!stream)
        return;
    // On the main thread the stream is stopped at once so that it reports nothing more; deletion
    // waits for the event loop because this may run inside one of the stream's own callbacks.
    if (onMainThread()) {
        stream->stop();
        stream->deleteLater();
    } else {
        // From another thread both steps are queued to the stream's thread; the captured QPointer
        // tells whether the stream was deleted in the meantime.
        QMetaObject::invokeMethod(stream.data(), [stream] {
            if (stream) {
                stream->stop();
                stream->deleteLater();
            }
        }, Qt::QueuedConnection);
    }
}

std::optional<double> numberFrom(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Strings are refused even when they would parse, so the text "1.5" is a bad parameter while
    // the number 1.5 is accepted. NaN and infinities are refused too.
    if (!ok || !std::isfinite(number) || value.metaType().id() == QMetaType::QString)
        return std::nullopt;
    return number;
}

} // namespace

// Owned by the synthesizer and held only weakly by every report callback, so a report that arrives
// after the synthesizer is gone fails to lock it and does nothing.
struct SpeechSynthesizer::Core : std::enable_shared_from_this<SpeechSynthesizer::Core> {
    std::shared_ptr<SynthesizerBackend> backend;
    AudioSinkFactory sinkFactory;
    std::unique_ptr<SpeechWorker> worker;

    std::mutex mutex;
    std::map<SpeechChannel, std::shared_ptr<ChannelState>> channels;
    SpeechChannel nextChannel = 1;
    // The voice list is built on first use and kept until reloadVoices clears this flag.
    bool voicesLoaded = false;
    std::vector<SpeechVoiceDescription> voiceList;
    // voiceLocked treats any negative index as having no default voice.
    int defaultVoiceIndex = -1;

    void loadVoicesLocked()
    {
        if (voicesLoaded)
            return;
        voiceList = VoiceCatalog::build(backend->listVoices(), backend->synthesizerName(), backend->creatorCode());
        defaultVoiceIndex = VoiceCatalog::defaultVoiceIndex(voiceList, QLocale::system());
        voicesLoaded = true;
    }

    const SpeechVoiceDescription *voiceLocked(const SpeechVoiceSpec *spec)
    {
        loadVoicesLocked();
        // A null spec asks for the default voice.
        if (!spec)
            return defaultVoiceIndex >= 0 ? &voiceList[size_t(defaultVoiceIndex)] : nullptr;
        for (const SpeechVoiceDescription &voice : voiceList) {
            // The first voice with an equal spec wins. The pointer points into voiceList, so
            // callers copy the description before they release the lock; reloadVoices replaces the
            // list.
            if (voice.spec == *spec)
                return &voice;
        }
        return nullptr;
    }

    std::shared_ptr<ChannelState> channelLocked(SpeechChannel id)
    {
        const auto it = channels.find(id);
        return it == channels.end() ? nullptr : it->second;
    }

    /// Runs `function` on the channel's state with the lock held; ChannelNotFound when there is none.
    template <typename Function> SpeechStatusCode withChannel(SpeechChannel id, Function function)
    {
        std::lock_guard lock(mutex);
        const auto state = channelLocked(id);
        return state ? function(*state) : SpeechErrorChannelNotFound;
    }

    /// Ends the utterance in progress so that nothing more of it is reported.
    /// Returns the stream to dispose of outside the lock.
    QPointer<PlaybackStream> stopLocked(ChannelState &channel)
    {
        QPointer<PlaybackStream> stream = channel.stream;
        // cancelled is how the worker learns to drop the utterance it may still be writing.
        if (channel.utterance)
            channel.utterance->cancelled = true;
        // Raising the generation makes every report already posted for the old utterance fail the
        // checks in deliverWord, endUtterance and pumpPlayback. Example: reports of generation 3
        // that arrive after a new speakString raised it to 4 are dropped.
        ++channel.generation;
        channel.utterance.reset();
        channel.queue.reset();
        channel.stream = nullptr;
        channel.busy = false;
        channel.paused = false;
        channel.wordLocation = 0;
        // Returned rather than deleted: the stream must be ended on the main thread and outside
        // the lock.
        return stream;
    }

    // Main-thread ends of the reports -------------------------------------------

    static void deliverWord(const std::weak_ptr<Core> &weak, SpeechChannel id, uint64_t generation, Range range)
    {
        const std::shared_ptr<Core> core = weak.lock();
        if (!core)
            return;
        SpeechWordCallback callback;
        uint64_t refCon = 0;
        QString text;
        {
            std::lock_guard lock(core->mutex);
            const auto channel = core->channelLocked(id);
            // Reports of an older or already ended utterance stop here.
            if (!channel || channel->generation != generation || !channel->busy)
                return;
            // Clamped so that charactersLeft in Status cannot wrap below zero; a range that starts
            // past the end counts as the end.
            channel->wordLocation = std::min<uint64_t>(range.location, uint64_t(channel->text.size()));
            // The callback, refCon and text are copied so the user's code runs without the lock
            // and may call back into the synthesizer.
            callback = channel->word;
            refCon = channel->refCon;
            text = channel->text;
        }
        if (callback)
            callback(id, refCon, text, range);
    }

    /// Ends the utterance of `generation` (when it is still the channel's) and
    /// calls `report` with the channel's callbacks, outside the lock.
    template <typename Report>
    static void endUtterance(const std::weak_ptr<Core> &weak, SpeechChannel id, uint64_t generation, Report report)
    {
        const std::shared_ptr<Core> core = weak.lock();
        if (!core)
            return;
        SpeechDoneCallback done;
        SpeechErrorCallback error;
        uint64_t refCon = 0;
        QPointer<PlaybackStream> stream;
        {
            std::lock_guard lock(core->mutex);
            const auto channel = core->channelLocked(id);
            if (!channel || channel->generation != generation || !channel->busy)
                return;
            stream = channel->stream;
            if (channel->utterance)
                channel->utterance->cancelled = true; // the worker may still be writing
            channel->utterance.reset();
            channel->queue.reset();
            channel->stream = nullptr;
            channel->busy = false;
            channel->paused = false;
            channel->wordLocation = 0;
            done = channel->done;
            error = channel->error;
            refCon = channel->refCon;
        }
        // deleteLater rather than delete: this can run from inside the stream's own pump, through
        // onDone or onFailed.
        if (stream)
            stream->deleteLater();
        report(done, error, refCon);
    }

    static void deliverDone(const std::weak_ptr<Core> &weak, SpeechChannel id, uint64_t generation)
    {
        endUtterance(weak, id, generation, [id](const SpeechDoneCallback &done, const SpeechErrorCallback &, uint64_t refCon) {
            if (done)
                done(id, refCon);
        });
    }

    static void deliverFailure(const std::weak_ptr<Core> &weak, SpeechChannel id, uint64_t generation,
                               const QString &reason)
    {
        endUtterance(weak, id, generation,
                     [id, reason](const SpeechDoneCallback &done, const SpeechErrorCallback &error, uint64_t refCon) {
                         // Without an error callback the failure is reported as done, so a client
                         // that set only a done callback still learns that the utterance ended.
                         if (error)
                             error(id, refCon, SpeechErrorOutputFailed, reason);
                         else if (done)
                             done(id, refCon);
                     });
        // The worker was told to drop the utterance; let it see that now.
        if (const std::shared_ptr<Core> core = weak.lock())
            core->worker->wake();
    }

    static void pumpPlayback(const std::weak_ptr<Core> &weak, SpeechChannel id, uint64_t generation)
    {
        const std::shared_ptr<Core> core = weak.lock();
        if (!core)
            return;
        QPointer<PlaybackStream> stream;
        {
            std::lock_guard lock(core->mutex);
            const auto channel = core->channelLocked(id);
            // A channel without a queue is writing to a file and has no stream.
            if (!channel || channel->generation != generation || !channel->busy || !channel->queue)
                return;
            // Created on the first data notification, which runs on the main thread, so the stream
            // lives there. Its callbacks carry the same generation as the queue's.
            if (!channel->stream) {
                channel->stream = new PlaybackStream(
                    channel->queue, core->sinkFactory,
                    [weak, id, generation](Range range) { deliverWord(weak, id, generation, range); },
                    [weak, id, generation] { deliverDone(weak, id, generation); },
                    [weak, id, generation](const QString &reason) { deliverFailure(weak, id, generation, reason); });
                // A pause asked for before the stream existed is applied now.
                if (channel->paused)
                    channel->stream->pause(channel->pauseMode);
            }
            stream = channel->stream;
        }
        // Pumped outside the lock, because pump() fires callbacks that take the lock again.
        if (stream)
            stream->pump();
    }
};

namespace {
std::mutex g_sharedMutex;
std::unique_ptr<SpeechSynthesizer> g_shared;
} // namespace

SpeechSynthesizer::SpeechSynthesizer(std::shared_ptr<SynthesizerBackend> backend, AudioSinkFactory sinkFactory)
    : m_core(std::make_shared<Core>())
{
    m_core->backend = std::move(backend);
    m_core->sinkFactory = std::move(sinkFactory);
    m_core->worker = std::make_unique<SpeechWorker>(m_core->backend);
}

SpeechSynthesizer::~SpeechSynthesizer()
{
    std::vector<QPointer<PlaybackStream>> streams;
    {
        std::lock_guard lock(m_core->mutex);
        for (auto &entry : m_core->channels)
            streams.push_back(m_core->stopLocked(*entry.second));
        m_core->channels.clear();
    }
    // On the main thread the stream is deleted at once; elsewhere stopping and deletion are
    // queued. Reports posted earlier hold only a weak Core and find nothing.
    for (auto &stream : streams) {
        if (stream && onMainThread())
            delete stream.data();
        else
            disposeStream(stream);
    }
    // The worker goes last, after every utterance has been marked cancelled.
    m_core->worker.reset();
}

SpeechSynthesizer &SpeechSynthesizer::shared()
{
    std::lock_guard lock(g_sharedMutex);
    // Built on first use with an EspeakSynthesizer backend. It is built under g_sharedMutex, so
    // concurrent first calls create only one.
    if (!g_shared)
        g_shared = std::make_unique<SpeechSynthesizer>(std::make_shared<EspeakSynthesizer>());
    return *g_shared;
}

void SpeechSynthesizer::installShared(std::unique_ptr<SpeechSynthesizer> synthesizer)
{
    // `old` is destroyed when the function returns, after the mutex is released, so its destructor
    // does not run under g_sharedMutex.
    std::unique_ptr<SpeechSynthesizer> old;
    {
        std::lock_guard lock(g_sharedMutex);
        old = std::move(g_shared);
        g_shared = std::move(synthesizer);
    }
}

// Voices -------------------------------------------------------------------------

SpeechStatusCode SpeechSynthesizer::countVoices(int64_t *count)
{
    if (!count)
        return SpeechErrorBadParameter;
    std::lock_guard lock(m_core->mutex);
    m_core->loadVoicesLocked();
    if (m_core->voiceList.empty())
        return SpeechErrorEngineUnavailable; // an engine without a single voice cannot speak
    *count = int64_t(m_core->voiceList.size());
    return SpeechNoError;
}

SpeechStatusCode SpeechSynthesizer::voiceAtIndex(int64_t index, SpeechVoiceSpec *voice)
{
    if (!voice)
        return SpeechErrorBadParameter;
    std::lock_guard lock(m_core->mutex);
    m_core->loadVoicesLocked();
    // Indices are 1-based: with 3 voices, 1 to 3 are valid and 0 or 4 are out of range.
    if (index < 1 || index > int64_t(m_core->voiceList.size()))
        return SpeechErrorVoiceIndexOutOfRange;
    *voice = m_core->voiceList[size_t(index - 1)].spec;
    return SpeechNoError;
}

SpeechStatusCode SpeechSynthesizer::voiceDescription(const SpeechVoiceSpec *voice, SpeechVoiceDescription *description)
{
    if (!description)
        return SpeechErrorBadParameter;
    std::lock_guard lock(m_core->mutex);
    // A null spec gives the default voice.
    const SpeechVoiceDescription *found = m_core->voiceLocked(voice);
    if (!found)
        return SpeechErrorVoiceNotFound;
    *description = *found;
    return SpeechNoError;
}

std::vector<SpeechVoiceDescription> SpeechSynthesizer::voices()
{
    std::lock_guard lock(m_core->mutex);
    m_core->loadVoicesLocked();
    // Returns a copy, so the caller is unaffected by a later reload.
    return m_core->voiceList;
}

std::optional<SpeechVoiceDescription> SpeechSynthesizer::voiceWithIdentifier(const QString &identifier)
{
    std::lock_guard lock(m_core->mutex);
    m_core->loadVoicesLocked();
    for (const SpeechVoiceDescription &voice : m_core->voiceList) {
        if (voice.identifier == identifier)
            return voice;
    }
    return std::nullopt;
}

std::optional<SpeechVoiceDescription> SpeechSynthesizer::defaultVoice()
{
    std::lock_guard lock(m_core->mutex);
    const SpeechVoiceDescription *voice = m_core->voiceLocked(nullptr);
    return voice ? std::optional(*voice) : std::nullopt;
}

void SpeechSynthesizer::reloadVoices()
{
    std::lock_guard lock(m_core->mutex);
    // Cleared so that loadVoicesLocked rebuilds the list. Existing channels keep the descriptions
    // they copied.
    m_core->voicesLoaded = false;
    m_core->loadVoicesLocked();
}

// Channels -----------------------------------------------------------------------

SpeechStatusCode SpeechSynthesizer::speechChannelNew(const SpeechVoiceSpec *voice, SpeechChannel *channel)
{
    if (!channel)
        return SpeechErrorBadParameter;
    *channel = 0;
    std::lock_guard lock(m_core->mutex);
    const SpeechVoiceDescription *found = m_core->voiceLocked(voice);
    if (!found)
        return m_core->voiceList.empty() ? SpeechErrorEngineUnavailable : SpeechErrorVoiceNotFound;
    auto state = std::make_shared<ChannelState>();
    // Ids count up from 1 and are not handed out again after a dispose.
    state->id = m_core->nextChannel++;
    state->voice = *found;
    m_core->channels.emplace(state->id, state);
    *channel = state->id;
    return SpeechNoError;
}

SpeechStatusCode SpeechSynthesizer::speechChannelDispose(SpeechChannel channel)
{
    QPointer<PlaybackStream> stream;
    {
        std::lock_guard lock(m_core->mutex);
        const auto state = m_core->channelLocked(channel);
        if (!state)
            return SpeechErrorChannelNotFound;
        stream = m_core->stopLocked(*state);
        m_core->channels.erase(channel);
    }
    disposeStream(stream);
    // Woken so the worker can notice the cancelled utterance.
    m_core->worker->wake();
    return SpeechNoError;
}

SpeechStatusCode SpeechSynthesizer::speakString(SpeechChannel channel, const QString &text)
{
    QPointer<PlaybackStream> oldStream;
    std::shared_ptr<Utterance> utterance;
    {
        std::lock_guard lock(m_core->mutex);
        const auto state = m_core->channelLocked(channel);
        if (!state)
            return SpeechErrorChannelNotFound;
        // Any utterance in progress is ended first, which also raises the generation.
        oldStream = m_core->stopLocked(*state);
        // Read after the raise: every report of the new utterance carries this value.
        const uint64_t generation = state->generation;

        UtteranceSettings settings;
        settings.voiceName = state->voice.backendName;
        settings.rate = state->rate;
        settings.volume = state->volume;
        // Compared without case, although setSpeechProperty stores only the allowed spelling.
        settings.literal = state->characterMode.compare(SpeechModeLiteral, Qt::CaseInsensitive) == 0;
        settings.digitsLiteral = state->numberMode.compare(SpeechModeLiteral, Qt::CaseInsensitive) == 0;
        settings.pitchBase = state->pitchBase;
        settings.pitchMod = state->pitchMod;
        utterance = std::make_shared<Utterance>(text, settings, nullptr);

        const std::weak_ptr<Core> weak = m_core;
        // An output file takes the place of the speakers. Its reports come from the worker thread
        // and are posted to the main thread.
        if (!state->outputFile.isEmpty()) {
            auto file = std::make_shared<AiffFileOutput>(
                [weak, channel, generation](Range range) {
                    postToMainThread([weak, channel, generation, range] { Core::deliverWord(weak, channel, generation, range); });
                },
                [weak, channel, generation] {
                    postToMainThread([weak, channel, generation] { Core::deliverDone(weak, channel, generation); });
                },
                &utterance->cancelled, &utterance->paused);
            // When the file cannot be opened, stopLocked has already ended the old utterance, so
            // its stream is still disposed of and the channel is left idle.
            if (!file->open(state->outputFile)) {
                disposeStream(oldStream);
                return SpeechErrorOutputFailed;
            }
            utterance->output = file;
        } else {
            // The data callback posts a pump to the main thread, where the stream is created on
            // first use. The space callback wakes the worker; it is called from the reader.
            state->queue = std::make_shared<PlaybackQueue>(
                [weak, channel, generation] {
                    postToMainThread([weak, channel, generation] { Core::pumpPlayback(weak, channel, generation); });
                },
                [weak] {
                    if (const auto core = weak.lock())
                        core->worker->wake();
                });
            utterance->output = state->queue;
        }
        state->utterance = utterance;
        state->text = text;
        state->busy = true;
    }
    disposeStream(oldStream);
    // Submitted after the lock is released.
    m_core->worker->submit(utterance);
    return SpeechNoError;
}

SpeechStatusCode SpeechSynthesizer::stopSpeech(SpeechChannel channel)
{
    QPointer<PlaybackStream> stream;
    const SpeechStatusCode status = m_core->withChannel(channel, [&](ChannelState &state) {
        // Stopping an idle channel changes nothing and still succeeds; the generation is raised
        // only when something was playing.
        if (state.busy)
            stream = m_core->stopLocked(state);
        return SpeechNoError;
    });
    disposeStream(stream);
    m_core->worker->wake();
    return status;
}

SpeechStatusCode SpeechSynthesizer::pauseSpeechAt(SpeechChannel channel, SpeechPauseMode mode)
{
    QPointer<PlaybackStream> stream;
    const SpeechStatusCode status = m_core->withChannel(channel, [&](ChannelState &state) {
        if (!state.busy || state.paused)
            return SpeechNoError;
        state.paused = true;
        state.pauseMode = mode;
        // Speech to a file pauses between steps; the speakers pause where asked and
        // may buffer up to that point.
        if (mode == SpeechPauseMode::Immediate || !state.queue)
            state.utterance->paused = true;
        stream = state.stream;
        return SpeechNoError;
    });
    if (stream) {
        // A direct call on the main thread, so the pause is applied before this returns; from
        // other threads it is queued to the stream's thread.
        QMetaObject::invokeMethod(stream.data(), [stream, mode] {
            if (stream)
                stream->pause(mode);
        }, onMainThread() ? Qt::DirectConnection : Qt::QueuedConnection);
    }
    return status;
}

SpeechStatusCode SpeechSynthesizer::continueSpeech(SpeechChannel channel)
{
    QPointer<PlaybackStream> stream;
    bool resumed = false;
    const SpeechStatusCode status = m_core->withChannel(channel, [&](ChannelState &state) {
        if (state.busy && state.paused) {
            state.paused = false;
            // Cleared whatever the mode, since an Immediate pause or a file pause also set it.
            state.utterance->paused = false;
            stream = state.stream;
            resumed = true;
        }
        return SpeechNoError;
    });
    if (!resumed)
        return status;
    // Woken so that a worker held by the pause goes on.
    m_core->worker->wake();
    if (stream) {
        QMetaObject::invokeMethod(stream.data(), [stream] {
            if (stream)
                stream->resume();
        }, onMainThread() ? Qt::DirectConnection : Qt::QueuedConnection);
    }
    return status;
}

SpeechStatusCode SpeechSynthesizer::copySpeechProperty(SpeechChannel channel, SpeechProperty property, QVariant *value)
{
    if (!value)
        return SpeechErrorBadParameter;
    std::lock_guard lock(m_core->mutex);
    const auto state = m_core->channelLocked(channel);
    if (!state)
        return SpeechErrorChannelNotFound;
    switch (property) {
    case SpeechProperty::Rate: *value = state->rate; break;
    case SpeechProperty::Volume: *value = state->volume; break;
    case SpeechProperty::PitchBase: *value = state->pitchBase; break;
    case SpeechProperty::PitchMod: *value = state->pitchMod; break;
    case SpeechProperty::CharacterMode: *value = state->characterMode; break;
    case SpeechProperty::NumberMode: *value = state->numberMode; break;
    case SpeechProperty::InputMode: *value = state->inputMode; break;
    case SpeechProperty::RefCon: *value = QVariant::fromValue<quint64>(state->refCon); break;
    // Without an output file the value is an invalid QVariant.
    case SpeechProperty::OutputToFile: *value = state->outputFile.isEmpty() ? QVariant() : QVariant(state->outputFile); break;
    case SpeechProperty::Status: {
        SpeechStatusInfo status;
        status.outputBusy = state->busy;
        status.outputPaused = state->busy && state->paused;
        // Characters from the last reported word to the end. Example: a text of 20 with the last
        // word at 12 leaves 8.
        status.charactersLeft = state->busy ? uint64_t(state->text.size()) - state->wordLocation : 0;
        *value = QVariant::fromValue(status);
        break;
    }
    default: return SpeechErrorUnknownProperty;
    }
    return SpeechNoError;
}

SpeechStatusCode SpeechSynthesizer::setSpeechProperty(SpeechChannel channel, SpeechProperty property, const QVariant &value)
{
    std::lock_guard lock(m_core->mutex);
    const auto state = m_core->channelLocked(channel);
    if (!state)
        return SpeechErrorChannelNotFound;
    // Stores the allowed spelling rather than the caller's, so later comparisons meet a single
    // form.
    auto mode = [&](QString *target, std::initializer_list<QString> allowed) {
        const QString text = value.toString();
        for (const QString &candidate : allowed) {
            if (text.compare(candidate, Qt::CaseInsensitive) == 0) {
                *target = candidate;
                return SpeechNoError;
            }
        }
        return SpeechErrorBadParameter;
    };
    switch (property) {
    case SpeechProperty::Rate: {
        const auto rate = numberFrom(value);
        // Also refuses strings and non-finite numbers through numberFrom.
        if (!rate || *rate < SpeechRateMinimum || *rate > SpeechRateMaximum)
            return SpeechErrorBadParameter;
        state->rate = *rate;
        return SpeechNoError;
    }
    case SpeechProperty::Volume: {
        const auto volume = numberFrom(value);
        if (!volume || *volume < 0 || *volume > 1)
            return SpeechErrorBadParameter;
        state->volume = *volume;
        return SpeechNoError;
    }
    case SpeechProperty::PitchBase:
    case SpeechProperty::PitchMod: {
        const auto pitch = numberFrom(value);
        if (!pitch || *pitch < 0 || *pitch > 127)
            return SpeechErrorBadParameter;
        (property == SpeechProperty::PitchBase ? state->pitchBase : state->pitchMod) = *pitch;
        return SpeechNoError;
    }
    case SpeechProperty::CharacterMode: return mode(&state->characterMode, {SpeechModeNormal, SpeechModeLiteral});
    case SpeechProperty::NumberMode: return mode(&state->numberMode, {SpeechModeNormal, SpeechModeLiteral});
    case SpeechProperty::InputMode:
        // Phoneme input gets its own code; any value other than text is a bad parameter.
        if (value.toString().compare(SpeechModePhoneme, Qt::CaseInsensitive) == 0)
            return SpeechErrorNotSupported;
        return mode(&state->inputMode, {SpeechModeText});
    case SpeechProperty::RefCon: {
        bool ok = false;
        const quint64 refCon = value.toULongLong(&ok);
        if (!ok)
            return SpeechErrorBadParameter;
        state->refCon = refCon;
        return SpeechNoError;
    }
    case SpeechProperty::OutputToFile:
        // A URL must be empty or a local file. An empty URL clears the output file, because its
        // local path is empty.
        if (value.metaType().id() == QMetaType::QUrl) {
            const QUrl url = value.toUrl();
            if (!url.isEmpty() && !url.isLocalFile())
                return SpeechErrorBadParameter;
            state->outputFile = url.toLocalFile();
            return SpeechNoError;
        }
        // Invalid and null values also clear the file by converting to an empty string; types
        // other than string are refused.
        if (value.isValid() && !value.isNull() && value.metaType().id() != QMetaType::QString)
            return SpeechErrorBadParameter;
        state->outputFile = value.toString();
        return SpeechNoError;
    // Status can only be read.
    case SpeechProperty::Status: return SpeechErrorBadParameter;
    }
    // Reached only for values outside the listed properties.
    return SpeechErrorUnknownProperty;
}

SpeechStatusCode SpeechSynthesizer::setSpeechDoneCallback(SpeechChannel channel, SpeechDoneCallback callback)
{
    return m_core->withChannel(channel, [&](ChannelState &state) {
        state.done = std::move(callback);
        return SpeechNoError;
    });
}

SpeechStatusCode SpeechSynthesizer::setWordCallback(SpeechChannel channel, SpeechWordCallback callback)
{
    return m_core->withChannel(channel, [&](ChannelState &state) {
        state.word = std::move(callback);
        return SpeechNoError;
    });
}

SpeechStatusCode SpeechSynthesizer::setErrorCallback(SpeechChannel channel, SpeechErrorCallback callback)
{
    return m_core->withChannel(channel, [&](ChannelState &state) {
        state.error = std::move(callback);
        return SpeechNoError;
    });
}

size_t SpeechSynthesizer::bufferedAudioPeakBytes(SpeechChannel channel)
{
    std::lock_guard lock(m_core->mutex);
    const auto state = m_core->channelLocked(channel);
    // Zero for file output, for an idle channel or once an utterance has ended, since only a
    // speaker utterance in progress holds a queue.
    return state && state->queue ? state->queue->peakBytes() : 0;
}

} // namespace orvane::platform
