/*
 * Test doubles and a harness for driving a SpeechController without wall-clock timers or real
 * audio. A fake timer source fires timers only when a test advances its clock, and a recording
 * delegate turns every callback into a text event. A tagged-text builder appends plain pieces and
 * control-tag attachments into one attributed string, and a recording sink copies queued samples
 * into a shared vector. The harness wires synthesizer, settings, voices, fake timers and a
 * notification center into a controller. It then steps the Qt event loop and a manual audio clock
 * in 5 ms slices until a test's condition holds.
 */
#include "SpeechControllerTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

#include "VoicesTestSupport.h"
#include "app/SettingsController.h"
#include "platform/speech/NullAudioSink.h"
#include "platform/speech/PlaybackQueue.h"
#include "speech/VoicesManager.h"

namespace orvane::test {

using namespace platform;

// Fake timers ---------------------------------------------------------------------------

namespace {

// The handle and the source share one entry; destroying the handle invalidates the entry, so it
// never fires again and is pruned at the next advance.
class FakeTimer final : public SpeechTimerSource::Timer {
public:
    explicit FakeTimer(std::shared_ptr<FakeSpeechTimerSource::Entry> entry) : m_entry(std::move(entry)) {}
    ~FakeTimer() override { invalidate(); }
    void invalidate() override { m_entry->valid = false; }
    bool isValid() const override { return m_entry->valid; }

private:
    std::shared_ptr<FakeSpeechTimerSource::Entry> m_entry;
};

} // namespace

// failNext makes exactly one request return nullptr and then resets, so a test can hit the path
// where no timer could be made. Due times are on the fake clock: at m_now 2.0, interval 0.5 is due
// at 2.5.
std::unique_ptr<SpeechTimerSource::Timer> FakeSpeechTimerSource::scheduledTimer(double interval, bool repeats,
                                                                              std::function<void()> action)
{
    if (failNext) {
        failNext = false;
        return nullptr;
    }
    auto entry = std::make_shared<Entry>();
    entry->due = m_now + interval;
    entry->interval = interval;
    entry->repeats = repeats;
    entry->action = std::move(action);
    m_entries.push_back(entry);
    ++m_created;
    return std::make_unique<FakeTimer>(entry);
}

// Fires timers one at a time in due order and rescans after each action, because an action may
// schedule or invalidate timers. From 0, advance(3) with a repeating 1-second timer fires it at 1,
// 2 and 3. The 1e-9 slack keeps float sums from missing the target.
void FakeSpeechTimerSource::advance(double seconds)
{
    const double target = m_now + seconds;
    for (;;) {
        std::shared_ptr<Entry> next;
        for (const auto &weak : m_entries) {
            const auto entry = weak.lock();
            if (entry && entry->valid && entry->due <= target + 1e-9 && (!next || entry->due < next->due))
                next = entry;
        }
        if (!next)
            break;
        // The clock never moves backward, even if an entry's due time lies behind it.
        m_now = std::max(m_now, next->due);
        if (next->repeats)
            next->due += next->interval;
        else
            next->valid = false;
        const auto action = next->action; // the timer may go away inside
        action();
    }
    // The clock lands on the target even when the last timer was due earlier; entries whose handle
    // is gone or that are no longer valid are then dropped.
    m_now = target;
    std::erase_if(m_entries, [](const std::weak_ptr<Entry> &weak) {
        const auto entry = weak.lock();
        return !entry || !entry->valid;
    });
}

// A one-shot timer that has fired counts as inactive even before it is pruned, since it was marked
// invalid.
int FakeSpeechTimerSource::activeTimers() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const std::weak_ptr<Entry> &weak) {
        const auto entry = weak.lock();
        return entry && entry->valid;
    }));
}

// Recording delegate ------------------------------------------------------------------------

void RecordingDelegate::speechControllerSpeakingRangeDidChange(SpeechController *, Range range)
{
    // Events read like "range 12+5". The range also becomes the selection, as a highlighting text
    // view would show it.
    events << QStringLiteral("range %1+%2").arg(range.location).arg(range.length);
    ranges.push_back(range);
    selection = range;
    if (onRange)
        onRange(range);
}

void RecordingDelegate::speechControllerLanguageCodeDidChangeByTag(SpeechController *, const QString &code)
{
    events << QStringLiteral("language ") + code;
}

void RecordingDelegate::speechControllerVoiceDidChangeByTag(SpeechController *, const OVVoiceIdentifierPtr &voice)
{
    // A null voice is recorded as "voice none".
    events << QStringLiteral("voice ") + (voice ? voice->voiceName() : QStringLiteral("none"));
}

void RecordingDelegate::speechControllerRateDidChangeByTag(SpeechController *, double rate)
{
    events << QStringLiteral("rate ") + QString::number(rate);
}

void RecordingDelegate::speechControllerVolumeDidChangeByTag(SpeechController *, double volume)
{
    events << QStringLiteral("volume ") + QString::number(volume);
}

// Keeps order; "rate " yields just the rate events.
QStringList RecordingDelegate::only(const QString &prefix) const
{
    QStringList out;
    for (const QString &event : events) {
        if (event.startsWith(prefix))
            out << event;
    }
    return out;
}

// Slices the delegate's current text, so ranges reported before a setText are read against the new
// text.
QStringList RecordingDelegate::rangeTexts() const
{
    QStringList out;
    for (const Range &range : ranges)
        out << text.string().mid(qsizetype(range.location), qsizetype(range.length));
    return out;
}

// Tagged text ---------------------------------------------------------------------------------

TaggedText &TaggedText::operator<<(const char *piece) { return *this << QString::fromUtf8(piece); }

TaggedText &TaggedText::operator<<(const QString &piece)
{
    text.append(AttributedString(piece));
    return *this;
}

TaggedText &TaggedText::operator<<(const std::shared_ptr<ControlTag> &tag)
{
    text.append(AttributedString::withAttachment(tag));
    return *this;
}

// First voice whose identifier matches wins; nullptr when none does.
OVVoiceIdentifierPtr espeakVoice(VoicesManager &voices, const QString &identifier)
{
    for (const TTSVoicePtr &voice : voices.availableVoices()) {
        if (voice->voiceIdentifier()->cocoaVoiceId() == identifier)
            return voice->voiceIdentifier();
    }
    return nullptr;
}

// Recording sink -------------------------------------------------------------------------------

bool RecordingAudioSink::start(PlaybackQueue *queue)
{
    m_queue = queue;
    m_running = true;
    return true;
}

void RecordingAudioSink::stop()
{
    m_running = false;
    m_queue = nullptr;
}

// Drains the queue in 4096-sample blocks until a read returns 0; it does nothing before start or
// after stop.
void RecordingAudioSink::pump()
{
    if (!m_running || !m_queue)
        return;
    int16_t block[4096];
    size_t read = 0;
    while ((read = m_queue->read(block, std::size(block))) > 0) {
        m_recording->insert(m_recording->end(), block, block + read);
        m_played += read;
    }
}

// Every sink the factory makes appends to the same shared vector, which outlives the sinks.
AudioSinkFactory RecordingAudioSink::factory(std::shared_ptr<std::vector<int16_t>> recording)
{
    return [recording] { return std::make_unique<RecordingAudioSink>(recording); };
}

// Harness ---------------------------------------------------------------------------------------

SpeechControllerHarness::SpeechControllerHarness()
    : backend(std::make_shared<FakeSynthesizer>()), audioClock(std::make_shared<ManualSpeechClock>())
{
    // One English and one German voice, so voice tags have two voices to switch between.
    backend->setVoices({{QStringLiteral("fake/en-US"), QStringLiteral("Ada"), QStringLiteral("en-us"), 0, 0},
                        {QStringLiteral("fake/de"), QStringLiteral("Bernd"), QStringLiteral("de"), 0, 0}});
    setUp(backend, [clock = audioClock] { return std::make_unique<NullAudioSink>(clock); },
          {QStringLiteral("en"), QStringLiteral("de")});
}

SpeechControllerHarness::SpeechControllerHarness(std::shared_ptr<SynthesizerBackend> engine,
                                                 const QStringList &languages, AudioSinkFactory sinks)
    : audioClock(std::make_shared<ManualSpeechClock>())
{
    // Without a factory, each sink is a NullAudioSink with no clock.
    if (!sinks)
        sinks = [] { return std::make_unique<NullAudioSink>(nullptr); };
    setUp(std::move(engine), std::move(sinks), languages);
}

void SpeechControllerHarness::setUp(std::shared_ptr<SynthesizerBackend> engine, AudioSinkFactory sinks,
                                    const QStringList &languages)
{
    // Order matters: the voices manager takes the synthesizer and settings, and the controller
    // takes the voices manager.
    synthesizer = std::make_unique<SpeechSynthesizer>(std::move(engine), std::move(sinks));
    settings = std::make_unique<MemorySettings>();
    settings->settings->setActiveLanguageCodes(languages);
    voices = VoicesManager::create(settings->settings.get(), settings->center.get(), synthesizer.get());
    SpeechController::Services services;
    services.synthesizer = synthesizer.get();
    services.timers = &timers;
    services.notificationCenter = &center;
    controller = SpeechController::create(voices.get(), nullptr, services);
    controller->setShouldUseWordCallbacks(true); // highlighting on, word by word
    center.addObserver(this, SpeechController::DidChangeStateNotification, controller.get(),
                       [this](const Notification &) { ++m_stateNotifications; });
    controller->setDelegate(&delegate);
    // Events and state notifications from setup are cleared, so tests count only what they cause.
    delegate.events.clear();
    m_stateNotifications = 0;
}

// The observer is removed first, so its lambda capturing this cannot run during teardown; draining
// afterwards delivers events the controller's teardown posted.
SpeechControllerHarness::~SpeechControllerHarness()
{
    center.removeObserver(this);
    controller.reset();
    drain();
}

void SpeechControllerHarness::setText(const AttributedString &text, uint64_t caret)
{
    delegate.text = text;
    delegate.selection = Range{caret, 0};
    // The controller processes the text again on its next reading rather than reusing the old
    // result.
    controller->invalidatePreprocessedTextToSpeak();
}

void SpeechControllerHarness::drain()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Each slice drains events, sleeps briefly, drains again, then moves the audio clock; 12 ms runs
// as 5, 5 and 2.
void SpeechControllerHarness::runAudio(int milliseconds)
{
    for (int done = 0; done < milliseconds; done += 5) {
        drain();
        QThread::usleep(100); // lets the worker write
        drain();
        audioClock->advanceMilliseconds(std::min(5, milliseconds - done));
    }
    drain();
}

// The condition is checked before and after each sleep, and the clock moves only while it is
// false. After maxAudioMs of simulated audio, one last check decides. Fake timers are not advanced
// here.
bool SpeechControllerHarness::runUntil(const std::function<bool()> &condition, int maxAudioMs)
{
    for (int done = 0; done < maxAudioMs; done += 5) {
        drain();
        if (condition())
            return true;
        QThread::usleep(100);
        drain();
        if (condition())
            return true;
        audioClock->advanceMilliseconds(5);
    }
    drain();
    return condition();
}

bool SpeechControllerHarness::runToStop(int maxAudioMs)
{
    return runUntil([this] { return controller->state() == SpeechControllerStateStopped; }, maxAudioMs);
}

// Polls in wall-clock time every 200 µs; the requests are checked at least once, even with a zero
// timeout.
bool SpeechControllerHarness::waitForRequest(const std::function<bool(const SynthesisRequest &)> &match, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    do {
        for (const SynthesisRequest &request : requests()) {
            if (match(request))
                return true;
        }
        QThread::usleep(200);
    } while (timer.elapsed() < timeoutMs);
    return false;
}

// Matches the display name and returns the first hit, or nullptr.
OVVoiceIdentifierPtr SpeechControllerHarness::voiceId(const QString &name) const
{
    for (const TTSVoicePtr &voice : voices->availableVoices()) {
        if (voice->name() == name)
            return voice->voiceIdentifier();
    }
    return nullptr;
}

QString SpeechControllerHarness::voiceName(const OVVoiceIdentifierPtr &id) const
{
    const TTSVoicePtr voice = voices->voiceWithIdentifier(id);
    return voice ? voice->name() : QString();
}

// Values outside the listed states give "?".
const char *stateName(SpeechControllerState state)
{
    switch (state) {
    case SpeechControllerStateStopped: return "Stopped";
    case SpeechControllerStatePlaying: return "Playing";
    case SpeechControllerStateRewind: return "Rewind";
    case SpeechControllerStateForward: return "Forward";
    case SpeechControllerStateRewindWithoutReading: return "RewindWithoutReading";
    case SpeechControllerStateForwardWithoutReading: return "ForwardWithoutReading";
    }
    return "?";
}

} // namespace orvane::test
