#pragma once
// Doubles for the voice and channel tests: an engine with a chosen voice list and
// creator code (speaking through the fake engine), a synthesizer over it with
// silent unpaced sinks, a settings store kept in memory, and a log recorder.
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/speech/FakeSynthesizer.h"
#include "platform/speech/SpeechSynthesizer.h"

namespace orvane {
class SettingsController;
namespace platform {
class NotificationCenter;
class UserDefaults;
} // namespace platform
} // namespace orvane

namespace orvane::test {

class TestBackend final : public platform::SynthesizerBackend {
public:
    TestBackend(std::vector<platform::BackendVoice> voices, QString creator = QStringLiteral("espk"))
        : m_voices(std::move(voices)), m_creator(std::move(creator))
    {
    }
    QString synthesizerName() const override { return QStringLiteral("espeak-ng"); }
    QString creatorCode() const override { return m_creator; }
    std::vector<platform::BackendVoice> listVoices() override { return m_voices; }
    /// The engine's list from now on (before any listing or between reloads).
    void setVoices(std::vector<platform::BackendVoice> voices) { m_voices = std::move(voices); }
    bool synthesize(const platform::SynthesisRequest &request, platform::SynthesisSink &sink) override
    {
        return m_engine.synthesize(request, sink);
    }
    /// The texts that reached the engine.
    QStringList spokenTexts() const;

private:
    std::vector<platform::BackendVoice> m_voices;
    QString m_creator;
    platform::FakeSynthesizer m_engine;
};

/// An engine voice: name "group/tag", display name, language tag, gender (1 male, 2 female).
platform::BackendVoice engineVoice(const QString &displayName, const QString &languageTag, int16_t gender = 2);

/// A synthesizer over `backend` whose speech plays into unpaced null sinks.
std::unique_ptr<platform::SpeechSynthesizer> makeSynthesizer(std::shared_ptr<platform::SynthesizerBackend> backend);

/// Runs the event loop until `condition` holds or `timeoutMs` have passed.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);

/// A settings store over two domains kept in memory, with its own notification centre.
struct MemorySettings {
    MemorySettings();
    ~MemorySettings();
    std::unique_ptr<platform::UserDefaults> standard, group;
    std::unique_ptr<platform::NotificationCenter> center;
    std::unique_ptr<SettingsController> settings;
};

/// Records the log lines written while it lives.
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    QStringList lines() const;
    int count(const QString &fragment) const;
};

} // namespace orvane::test
