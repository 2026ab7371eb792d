#pragma once
// Exporting a document window's reading to an M4A audio file. This controller is
// the window's side of it: the two export commands, the save panel that asks for
// the target, the progress sheet with its cancel button, and the reports of the
// export (progress, end, the notification's click that brings the window back).
// The export itself belongs to the application's AudioExportManager; a window
// runs at most one at a time.
//
// A window that closes, or a controller that goes away, takes its export with it:
// the export is aborted (its temporary files removed, the target left as it was)
// and never reports to a window that is gone. Main thread only.
#include "speech/AudioExporterDelegate.h"

#include <QDialog>
#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include <cstdint>

namespace orvane {

namespace platform {
class CommandTable;
}

class AudioExportManager;
class MainWindowController;

class WindowExportController : public QObject, public AudioExporterDelegate {
    Q_OBJECT
public:
    /// The type offered by the save panel, and its file-name extension.
    static inline const QString M4aTypeIdentifier = QStringLiteral("com.apple.m4a-audio");
    static inline const QString M4aExtension = QStringLiteral("m4a");

    explicit WindowExportController(MainWindowController &window);
    /// Aborts this window's running export.
    ~WindowExportController() override;

    /// Adds the export commands to the window's table.
    void registerCommands(platform::CommandTable &table);

    /// Asks for a target and exports there; with `openIniTunes` the finished file
    /// opens in its default application and its end is announced.
    void exportDocumentToAudioFileOpenIniTunes(bool openIniTunes);
    /// Starts exporting the document's text as it is now to `url`, with the
    /// progress sheet over the window; nothing when this window already exports.
    void exportDocumentToAudioFile(const QUrl &url, bool openIniTunes, bool informWheniTunesIsDone);
    /// The progress sheet's cancel button (and Escape): the export is aborted and
    /// the sheet goes at once.
    void cancelExportToiTunesOrAudioButtonAction();

    /// This window's export runs.
    bool isExportInProgress() const;
    /// The window closes: a running export is aborted, an open save panel dismissed.
    void windowWillClose();

    /// The progress sheet and its parts; null until the first export.
    QDialog *creationProgressWindow() const { return m_sheet; }
    QProgressBar *creationProgressIndicator() const { return m_indicator; }
    QPushButton *cancelCreationProgressButton() const { return m_cancelButton; }

    // ---- AudioExporterDelegate

    void audioExporterDidFinishAudioFileCreating(AudioExporter *exporter, bool success) override;
    void audioExporterDidChangeAudioFileCreationProgress(AudioExporter *exporter, uint64_t progress) override;
    int64_t audioExporterWindowNumber() const override { return m_windowNumber; }
    void audioExporterShowWindow() override;

private:
    AudioExportManager *manager();
    /// Makes the progress sheet over the window, once.
    void loadProgressSheet();
    /// Stops the bar and orders the sheet out (nothing when it is not shown).
    void endProgressSheet();

    MainWindowController &m_window;
    QPointer<AudioExportManager> m_manager;
    QPointer<QDialog> m_sheet;
    QPointer<QProgressBar> m_indicator;
    QPointer<QPushButton> m_cancelButton;
    QPointer<QFileDialog> m_savePanel;
    int64_t m_windowNumber;
    bool m_windowClosed = false;
};

} // namespace orvane
