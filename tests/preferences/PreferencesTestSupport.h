#pragma once
// The preferences over doubles: a settings store kept in memory, an engine with a
// few voices (speaking into silent unpaced sinks), the voices manager over them,
// and scripted answers for the password sheets.
#include "VoicesTestSupport.h"
#include "preferences/PasswordSheetRunner.h"
#include "preferences/PreferencesServices.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace orvane {
class SettingsWindowController;
class VoicesManager;
} // namespace orvane

namespace orvane::test {

/// Voices of six languages: English (two), German, French, Spanish, Italian, Dutch.
std::vector<platform::BackendVoice> preferencesVoices();

struct PreferencesEnvironment {
    /// `creator` is the engine's creator code ("AGix" gives voices of that kind).
    explicit PreferencesEnvironment(QString creator = QStringLiteral("espk"));
    ~PreferencesEnvironment();

    SettingsController &settings() const { return *store.settings; }
    /// An installation file holding this recovery code (empty: no file).
    void setRecoveryCode(const QString &code);

    MemorySettings store;
    std::shared_ptr<TestBackend> backend;
    std::unique_ptr<platform::SpeechSynthesizer> synthesizer;
    std::unique_ptr<VoicesManager> voices;
    QTemporaryDir installationDir;
    PreferencesServices services;
};

/// Answers the password sheets from a script and records what was asked.
class ScriptedSheets final : public PasswordSheetRunner {
public:
    QString newPassword;     // empty: cancelled
    QString changedPassword; // empty: cancelled
    /// What the unlock prompt is "typed"; empty: cancelled. It goes through the
    /// real checks (the verifier, then the recovery code).
    QString unlockEntry;
    int newSheets = 0;
    int unlockSheets = 0;
    int changeSheets = 0;
    bool changeVerifierAcceptsOld = false; // the old password given to the change sheet's verifier
    QString oldPassword;

    SecretText runNewPasswordSheet(QWidget *parent) override;
    EnterPasswordWindowController::Result runUnlockSheet(QWidget *parent, Verifier verifier,
                                                         const InstallationSettings &installation,
                                                         HelpHandler showHelp) override;
    SecretText runChangePasswordSheet(QWidget *parent, Verifier verifier,
                                      std::function<void()> showContactSupport) override;
};

} // namespace orvane::test
