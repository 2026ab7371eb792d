/*
 * Builds the doubles the preferences tests share: a fixed voice list, an environment that wires an
 * in-memory settings store, a test backend, a synthesizer and a voices manager into a
 * PreferencesServices bundle, and a runner that answers password sheets from a script. Members are
 * constructed in declaration order, so the store and backend exist before the synthesizer and the
 * voices manager that use them. The installation settings point at a file in a temporary
 * directory, which setRecoveryCode writes or removes. The scripted runner counts each sheet
 * request and passes entries through the verifier and
 * EnterPasswordWindowController::isRecoveryCode.
 */
#include "PreferencesTestSupport.h"

#include "app/SettingsController.h"
#include "platform/foundation/PropertyList.h"
#include "speech/VoicesManager.h"

#include <QDir>

namespace orvane::test {

using namespace platform;

// Seven voices over six languages: "en-us" and "en-gb" both fall under English, and every other
// language has one voice.
std::vector<BackendVoice> preferencesVoices()
{
    return {
        engineVoice(QStringLiteral("Amy"), QStringLiteral("en-us"), 0),
        engineVoice(QStringLiteral("Bob"), QStringLiteral("en-gb"), 0),
        engineVoice(QStringLiteral("Hans"), QStringLiteral("de"), 0),
        engineVoice(QStringLiteral("Marie"), QStringLiteral("fr-fr"), 0),
        engineVoice(QStringLiteral("Pablo"), QStringLiteral("es"), 0),
        engineVoice(QStringLiteral("Gina"), QStringLiteral("it"), 0),
        engineVoice(QStringLiteral("Daan"), QStringLiteral("nl"), 0),
    };
}

PreferencesEnvironment::PreferencesEnvironment(QString creator)
    : backend(std::make_shared<TestBackend>(preferencesVoices(), std::move(creator))),
      synthesizer(makeSynthesizer(backend)),
      voices(VoicesManager::create(store.settings.get(), store.center.get(), synthesizer.get()))
{
    // Only "en" is active when construction ends, whatever the store held before.
    store.settings->setActiveLanguageCodes({QStringLiteral("en")});
    services.settings = store.settings.get();
    services.voices = voices.get();
    services.synthesizer = synthesizer.get();
    // This only forms the file path; no file is created here, so a fresh environment has no
    // recovery code, as the password tests expect.
    services.installation = InstallationSettings({QDir(installationDir.path()).filePath(InstallationSettings::FileName)});
}

PreferencesEnvironment::~PreferencesEnvironment() = default;

void PreferencesEnvironment::setRecoveryCode(const QString &code)
{
    const QString path = QDir(installationDir.path()).filePath(InstallationSettings::FileName);
    // An empty code removes the file rather than writing an empty entry, so "empty" and "none"
    // leave the same state on disk. A failed remove when no file exists is ignored.
    if (code.isEmpty()) {
        QFile::remove(path);
        return;
    }
    PropertyList::Dictionary dictionary;
    dictionary.insert(InstallationSettings::PreferencesRecoveryCodeKey, PropertyList::fromString(code));
    // Writes a one-key XML property list that replaces any earlier content of the file.
    PropertyList::fromDictionary(dictionary).writeFile(path, PropertyList::Format::Xml);
}

SecretText ScriptedSheets::runNewPasswordSheet(QWidget *)
{
    // adopt receives a local copy rather than newPassword itself, so the scripted value stays the
    // same for later runs.
    ++newSheets;
    QString text = newPassword;
    return SecretText::adopt(text);
}

EnterPasswordWindowController::Result ScriptedSheets::runUnlockSheet(QWidget *, Verifier verifier,
                                                                     const InstallationSettings &installation,
                                                                     HelpHandler)
{
    ++unlockSheets;
    // Checks in a fixed order: an empty entry means cancel, then the verifier decides, then the
    // recovery code. An entry that fails both checks ends at once; there is no retry loop.
    if (unlockEntry.isEmpty())
        return EnterPasswordWindowController::Result::Cancelled;
    if (verifier(unlockEntry))
        return EnterPasswordWindowController::Result::Password;
    if (EnterPasswordWindowController::isRecoveryCode(unlockEntry, installation))
        return EnterPasswordWindowController::Result::RecoveryCode;
    return EnterPasswordWindowController::Result::Cancelled; // a user who gave up after a wrong entry
}

SecretText ScriptedSheets::runChangePasswordSheet(QWidget *, Verifier verifier, std::function<void()>)
{
    ++changeSheets;
    // Records the verifier's answer for oldPassword. A refused old password yields an empty
    // secret, the same result as a cancelled sheet.
    changeVerifierAcceptsOld = verifier(oldPassword);
    QString text = changeVerifierAcceptsOld ? changedPassword : QString();
    return SecretText::adopt(text);
}

} // namespace orvane::test
