/*
 * Helpers shared by the voice tests: a scripted engine's record of spoken text, a factory for
 * engine voices, a synthesizer that plays into a null audio sink, a polling wait that pumps Qt
 * events, a settings bundle kept in memory, and a recorder that captures Qt log messages through a
 * process-wide handler. MemorySettings builds its notification center and settings controller over
 * two unnamed UserDefaults stores, and fixtures hand raw pointers into it to the voices manager.
 */
#include "VoicesTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <mutex>

#include "app/SettingsController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/speech/NullAudioSink.h"

namespace orvane::test {

using namespace platform;

// The text of each synthesis request the engine received, in order.
QStringList TestBackend::spokenTexts() const
{
    QStringList texts;
    for (const SynthesisRequest &request : m_engine.requests())
        texts << request.text;
    return texts;
}

BackendVoice engineVoice(const QString &displayName, const QString &languageTag, int16_t gender)
{
    // The identifier is the display name with a "test/" prefix, so display names must differ to
    // keep identifiers distinct.
    return BackendVoice{QStringLiteral("test/") + displayName, displayName, languageTag, gender, 0};
}

std::unique_ptr<SpeechSynthesizer> makeSynthesizer(std::shared_ptr<SynthesizerBackend> backend)
{
    // Every sink the synthesizer asks for is a NullAudioSink, so no audio device is needed.
    return std::make_unique<SpeechSynthesizer>(std::move(backend), [] { return std::make_unique<NullAudioSink>(nullptr); });
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Each round delivers posted events so that calls queued from other threads run here; the
    // function gives false once timeoutMs has passed with the condition still false.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// settings takes references to the other three members, so they must already exist when it is
// built.
MemorySettings::MemorySettings()
    : standard(std::make_unique<UserDefaults>(QString())), group(std::make_unique<UserDefaults>(QString())),
      center(std::make_unique<NotificationCenter>()),
      settings(std::make_unique<SettingsController>(*standard, *group, *center))
{
}

MemorySettings::~MemorySettings() = default;

namespace {
std::mutex g_logMutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

// Appends under the mutex, then forwards to the previous handler outside the lock.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        std::lock_guard lock(g_logMutex);
        g_lines << message;
    }
    if (g_previous)
        g_previous(type, context, message);
}
} // namespace

LogRecorder::LogRecorder()
{
    std::lock_guard lock(g_logMutex);
    g_lines.clear();
    // The handler is process-wide: every Qt message from now on is recorded until the destructor
    // puts the previous handler back.
    g_previous = qInstallMessageHandler(recordMessage);
}

LogRecorder::~LogRecorder()
{
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
}

QStringList LogRecorder::lines() const
{
    std::lock_guard lock(g_logMutex);
    return g_lines;
}

// Each line counts at most once, however often the fragment occurs in it.
int LogRecorder::count(const QString &fragment) const
{
    int n = 0;
    for (const QString &line : lines())
        n += line.contains(fragment) ? 1 : 0;
    return n;
}

} // namespace orvane::test
