/*
 * Exports the window's text to an M4A audio file. A save panel picks the file; the text is then
 * handed to the app's AudioExportManager, keyed by this controller, while a window-modal progress
 * sheet shows. The manager reports back through the audioExporter methods. Once windowWillClose
 * sets m_windowClosed, no new panel or export starts, a failure raises no alert, and the window is
 * not shown. The manager pointer is fetched on first need, and destruction aborts any export still
 * registered for this controller.
 */
#include "window/WindowExportController.h"

#include "app/controller/AppController.h"
#include "document/Document.h"
#include "platform/appkit/CommandTarget.h"
#include "platform/appkit/DocumentAlerts.h"
#include "platform/appkit/DocumentPanels.h"
#include "platform/documents/DocumentTypeRegistry.h"
#include "platform/foundation/Localization.h"
#include "speech/AudioExportManager.h"
#include "speech/AudioExporter.h"
#include "window/MainWindowController.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>

namespace orvane {

using platform::localized;

namespace {

/// The one type the save panel offers.
std::shared_ptr<const platform::DocumentTypeRegistry> m4aRegistry()
{
    // Built once on the first call and shared by every panel after that. It registers only the M4A
    // type, in the exporter role.
    static const std::shared_ptr<const platform::DocumentTypeRegistry> registry = [] {
        auto made = std::make_shared<platform::DocumentTypeRegistry>();
        platform::DocumentType type;
        type.identifier = WindowExportController::M4aTypeIdentifier;
        type.extensions = {WindowExportController::M4aExtension};
        type.mimeTypes = {QStringLiteral("audio/mp4"), QStringLiteral("audio/x-m4a")};
        type.role = platform::DocumentRole::Exporter;
        made->registerType(type);
        return made;
    }();
    return registry;
}

/// Window numbers name a window for the notification of its finished export.
int64_t nextWindowNumber()
{
    // The counter starts at 0, so the first window gets 1. Numbers are never reused within a run,
    // and the atomic keeps them distinct across threads.
    static std::atomic<int64_t> last{0};
    return ++last;
}

constexpr int ProgressMaximum = 100;

// QProgressBar shows its busy animation when both ends of its range are 0; this test tells whether
// a real progress report has arrived yet.
bool isIndeterminate(const QProgressBar *bar) { return bar->minimum() == 0 && bar->maximum() == 0; }

} // namespace

// The window is the QObject parent, so the controller lives and dies with it.
WindowExportController::WindowExportController(MainWindowController &window)
    : QObject(&window), m_window(window), m_windowNumber(nextWindowNumber())
{
}

WindowExportController::~WindowExportController()
{
    // Only a manager already fetched can hold an export for this controller, so a null pointer
    // needs no abort.
    if (m_manager)
        m_manager->abortExportForWindowController(this);
}

void WindowExportController::registerCommands(platform::CommandTable &table)
{
    // Both commands run the same method; the flag decides whether the result goes on to iTunes.
    table.add(QStringLiteral("exportDocumentToAudioFileAction:"),
              [this](QObject *) { exportDocumentToAudioFileOpenIniTunes(false); });
    table.add(QStringLiteral("exportDocumentToiTunesAction:"),
              [this](QObject *) { exportDocumentToAudioFileOpenIniTunes(true); });
}

AudioExportManager *WindowExportController::manager()
{
    if (!m_manager) {
        // With no app controller the pointer stays null, and the lookup is tried again on the next
        // call.
        if (AppController *app = AppController::appController())
            m_manager = app->audioExportManager();
    }
    return m_manager;
}

bool WindowExportController::isExportInProgress() const
{
    return m_manager && m_manager->isExportInProgressForWindowController(this);
}

// The save panel ----------------------------------------------------------------------------

void WindowExportController::exportDocumentToAudioFileOpenIniTunes(bool openIniTunes)
{
    Document *document = m_window.mainDocument();
    QMainWindow *window = m_window.window();
    // A second request while the panel is showing is ignored, so only one save panel is open per
    // window.
    if (!document || !window || m_windowClosed || (m_savePanel && m_savePanel->isVisible()))
        return;
    const QUrl fileUrl = document->fileUrl();
    // The suggested name and folder come from the saved file. For /a/b/Story.v2.rtf the name is
    // "Story.v2" and the folder "/a/b". An unsaved document offers its display name and no folder.
    const QString name = fileUrl.isLocalFile() ? QFileInfo(fileUrl.toLocalFile()).completeBaseName()
                                               : document->displayName();
    const QString directory = fileUrl.isLocalFile() ? QFileInfo(fileUrl.toLocalFile()).absolutePath() : QString();
    // The QPointer lets the completion callback do nothing if the controller is destroyed before
    // the panel finishes.
    const QPointer<WindowExportController> self = this;
    m_savePanel = platform::DocumentPanels::runSavePanel(
        window, m4aRegistry(), {M4aTypeIdentifier}, M4aTypeIdentifier, name, directory,
        [self, openIniTunes](const QUrl &url, const QString &) {
            // An empty URL (a cancelled panel) starts nothing. The one flag is passed both as
            // whether to open in iTunes and as whether to report when iTunes is done.
            if (self && !url.isEmpty())
                self->exportDocumentToAudioFile(url, openIniTunes, openIniTunes);
        });
}

// Starting and cancelling ---------------------------------------------------------------------

void WindowExportController::loadProgressSheet()
{
    // The sheet is built once and reused for every later export.
    if (m_sheet)
        return;
    QMainWindow *window = m_window.window();
    auto *sheet = new QDialog(window);
    sheet->setObjectName(QStringLiteral("AudioCreationProgress"));
    sheet->setWindowTitle(localized(QStringLiteral("AudioCreationProgressTitle")));
    auto *layout = new QVBoxLayout(sheet);
    auto *label = new QLabel(localized(QStringLiteral("AudioCreationProgressMessage")), sheet);
    auto *bar = new QProgressBar(sheet);
    bar->setObjectName(QStringLiteral("creationProgressIndicator"));
    bar->setRange(0, ProgressMaximum);
    bar->setMinimumWidth(320);
    auto *buttons = new QDialogButtonBox(sheet);
    auto *cancel = buttons->addButton(localized(QStringLiteral("AudioCreationProgressCancelButton")),
                                      QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelCreationProgressButton"));
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addWidget(buttons);
    // The button, Escape and the sheet's close button all cancel; an export that
    // ends by itself closes the sheet without a rejection.
    connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    // endProgressSheet closes the sheet with done(Accepted), so a normal end never goes through
    // this rejection and is never taken for a cancel.
    connect(sheet, &QDialog::rejected, this, &WindowExportController::cancelExportToiTunesOrAudioButtonAction);
    m_sheet = sheet;
    m_indicator = bar;
    m_cancelButton = cancel;
}

void WindowExportController::exportDocumentToAudioFile(const QUrl &url, bool openIniTunes,
                                                       bool informWheniTunesIsDone)
{
    Document *document = m_window.mainDocument();
    AudioExportManager *exports = manager();
    if (!document || !exports || m_windowClosed || !m_window.window())
        return;
    // The sheet is loaded before the in-progress check, so m_indicator exists even when the
    // request is then dropped.
    loadProgressSheet();
    // A window runs one export at a time; a second request is dropped quietly.
    if (exports->isExportInProgressForWindowController(this))
        return;
    m_indicator->setRange(0, 0); // indeterminate and moving until the first report
    m_indicator->setValue(0);
    // This controller is the key the manager uses for later progress, abort and in-progress
    // lookups.
    exports->startExportForWindowController(this, document->textStorage().realStorage(), url, openIniTunes,
                                            informWheniTunesIsDone);
    // Another sheet still over the window (the save panel on its way out) goes first.
    if (m_savePanel && m_savePanel->isVisible())
        m_savePanel->close();
    // open() shows the sheet window-modal and returns at once; progress and the end arrive later
    // through the report methods.
    m_sheet->open();
}

void WindowExportController::cancelExportToiTunesOrAudioButtonAction()
{
    // The bar is set to busy so that endProgressSheet resets it to its fixed range and it stops
    // moving.
    if (m_indicator)
        m_indicator->setRange(0, 0);
    if (m_manager)
        m_manager->abortExportForWindowController(this);
    // When reached through the sheet's rejection the sheet is already hidden, so endProgressSheet
    // does not close it a second time.
    endProgressSheet();
}

void WindowExportController::endProgressSheet()
{
    // Only a bar still busy is reset; a bar that has shown real progress keeps its last value.
    if (m_indicator && isIndeterminate(m_indicator))
        m_indicator->setRange(0, ProgressMaximum); // the bar stops moving
    // The visibility check makes repeated ends harmless: after a cancel, a close and the finish
    // report, only the first closes the sheet.
    if (m_sheet && m_sheet->isVisible())
        m_sheet->done(QDialog::Accepted);
}

void WindowExportController::windowWillClose()
{
    // Set first, so reports that arrive during the rest of the teardown already see the window as
    // closed.
    m_windowClosed = true;
    if (m_savePanel)
        m_savePanel->reject();
    if (m_manager)
        m_manager->abortExportForWindowController(this);
    endProgressSheet();
}

// Reports of the export ------------------------------------------------------------------------

void WindowExportController::audioExporterDidChangeAudioFileCreationProgress(AudioExporter *, uint64_t progress)
{
    if (!m_indicator)
        return;
    // The first report switches the bar from busy to a 0–100 range. A report of 250 is clamped and
    // shows 100.
    m_indicator->setRange(0, ProgressMaximum);
    m_indicator->setValue(int(std::min<uint64_t>(progress, ProgressMaximum)));
}

void WindowExportController::audioExporterDidFinishAudioFileCreating(AudioExporter *exporter, bool success)
{
    endProgressSheet();
    // A failure is said, with its reason; a cancelled export needs no word.
    if (success || !exporter || exporter->isAborted() || exporter->error().isNull() || m_windowClosed)
        return;
    if (QMainWindow *window = m_window.window())
        platform::DocumentAlerts::presentError(window, exporter->error());
}

void WindowExportController::audioExporterShowWindow()
{
    // Brings the window forward on the exporter's request unless the window has already closed.
    if (!m_windowClosed)
        m_window.showWindow();
}

} // namespace orvane
