#pragma once
// The running audio exports of the document windows, at most one per window as
// the window asks. The window starts an export with its document's text, can
// ask whether one runs and can cancel it; the manager opens a finished file in
// its default application when asked to and then announces it with a desktop
// notification that brings the window back when clicked.
//
// A window is a QObject that implements AudioExporterDelegate. The manager holds
// it weakly: when it is destroyed, its export is aborted and it hears nothing
// more. Quitting the application aborts every export and waits for each to
// remove its temporary files.
//
// Main thread.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

#include "AudioExporter.h"

namespace orvane {

namespace platform {
class DesktopNotifications;
class SpeechSynthesizer;
} // namespace platform

class PronunciationsManager;
class SettingsController;
class VoicesManager;

class AudioExportManager final : public QObject {
    Q_OBJECT
public:
    struct Services {
        VoicesManager *voicesManager = nullptr;
        PronunciationsManager *pronunciationsManager = nullptr;
        /// Read for the automatic language detection setting when an export starts.
        SettingsController *settingsController = nullptr;
        /// Null: the program's synthesizer.
        platform::SpeechSynthesizer *synthesizer = nullptr;
        /// Null: the desktop's notifications on the session bus.
        platform::DesktopNotifications *notifications = nullptr;
        /// Empty: the user's private temporary folder.
        QString temporaryDirectory;
        platform::M4aExportSession::Settings conversion;
    };

    /// The key of the window number kept with a notification.
    static inline const QString WindowNumberKey = QStringLiteral("windowNumber");

    explicit AudioExportManager(Services services, QObject *parent = nullptr);
    /// Aborts every running export and waits for them to clean up.
    ~AudioExportManager() override;

    /// Whether an export runs with `windowController` as its delegate.
    bool isExportInProgressForWindowController(const QObject *windowController) const;
    /// Starts exporting `text` (copied now) to `url` for `windowController`. The
    /// caller checks isExportInProgressForWindowController first.
    AudioExporter *startExportForWindowController(QObject *windowController, const platform::AttributedString &text,
                                                  const QUrl &url, bool openIniTunes, bool informWheniTunesIsDone);
    /// Aborts the export of `windowController`; it leaves the running set at once.
    void abortExportForWindowController(const QObject *windowController);
    /// Aborts every export and waits for each to remove its files (the
    /// application quits); the windows hear nothing more.
    void abortAllExportsAndWait();

    /// The exporter's end: opens the file and announces it when asked to.
    void audioExporterDidFinishAudioFileCreating(AudioExporter *exporter, bool success);
    /// The notification of a finished export was clicked: the window that made
    /// it comes to the front, when it still exists.
    void userNotificationActivated(int64_t windowNumber, const QPointer<QObject> &windowController);

    /// Running exports (not counting aborted ones still cleaning up).
    int runningExportCount() const { return int(m_running.size()); }
    /// Aborted exports still cleaning up.
    int endingExportCount() const { return int(m_ending.size()); }

private:
    std::unique_ptr<AudioExporter> take(AudioExporter *exporter);

    Services m_services;
    std::vector<std::unique_ptr<AudioExporter>> m_running;
    std::vector<std::unique_ptr<AudioExporter>> m_ending;
};

} // namespace orvane
