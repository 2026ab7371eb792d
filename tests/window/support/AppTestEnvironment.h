#pragma once
// A running application for the application and window tests: an AppController
// over settings kept in memory, a fake synthesizer (voices "fake/en-US", "fake/de",
// "fake/fr-FR"), recent documents in memory and private data, state and config
// folders. Documents open with MainWindowController windows; the helpers wait for
// asynchronous opening and find the alerts and panels that windows show.
#include "app/controller/AppController.h"
#include "document/Document.h"
#include "platform/foundation/AttributedString.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QFileDialog;
class QMessageBox;

namespace orvane {
class MainWindowController;
class SettingsController;
namespace platform {
class SpeechSynthesizer;
class UserDefaults;
} // namespace platform
} // namespace orvane

namespace orvane::test {

class AppTestEnvironment {
public:
    /// `firstLaunch`: whether the settings say this is the first launch (the help
    /// document then opens at launch).
    /// `adjust` may change what the controller is made over.
    explicit AppTestEnvironment(bool firstLaunch = false,
                                const std::function<void(AppControllerServices &)> &adjust = {});
    /// Closes every document without asking and ends the application.
    ~AppTestEnvironment();

    AppController &app() { return *m_app; }
    SettingsController &settings();
    /// The two launch steps, without opening anything.
    void startWithoutDocuments();
    /// A path in the private folder.
    QString path(const QString &name) const;

    /// Opens `path` through the document framework (as the Open command does) and
    /// waits for it; the document, or null.
    std::shared_ptr<Document> open(const QString &path);
    /// A new untitled document with its window.
    std::shared_ptr<Document> newDocument();
    static MainWindowController *controllerOf(const Document &document);
    /// Runs the main menu's item of `command` as a click would, validation first,
    /// with `window` (when given) shown and active; false when refused.
    bool runMenuItem(MainWindowController *window, const QString &command);

    /// A text with a local rate pair around "slow", a silence tag and plain words.
    static platform::AttributedString taggedText();
    /// Writes a package holding `text` (the tagged text when none) at `path`.
    static bool writePackage(const QString &path, const platform::AttributedString &text = taggedText());
    /// A package whose header says it needs a later version (compatibility version 3).
    static bool writeNewerPackage(const QString &path);

    /// Runs the event loop until `condition` holds; false after `timeoutMs`.
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);
    /// The alert shown now (waits for one); null when none came.
    static QMessageBox *waitForAlert(int timeoutMs = 3000);
    /// The open or save panel shown now (waits for one); null when none came.
    static QFileDialog *waitForPanel(int timeoutMs = 3000);
    /// Clicks the alert's button named `objectName` ("saveButton", "dontSaveButton", …).
    static void answerAlert(QMessageBox *alert, const QString &objectName);
    /// Chooses `path` in the panel and accepts it.
    static void answerPanel(QFileDialog *panel, const QString &path);

private:
    QTemporaryDir m_folder;
    std::unique_ptr<platform::UserDefaults> m_standard;
    std::unique_ptr<platform::UserDefaults> m_group;
    std::unique_ptr<platform::UserDefaults> m_recent;
    std::unique_ptr<platform::SpeechSynthesizer> m_synthesizer;
    std::unique_ptr<AppController> m_app;
};

} // namespace orvane::test
