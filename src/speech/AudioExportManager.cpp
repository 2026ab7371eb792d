/*
 * Owns the audio exporters. Each export is created with the manager's services and held in
 * m_running. Aborting moves an exporter into m_ending, where it stays alive until its finish
 * callback calls take, which schedules its deletion. On success the file can be opened and a
 * desktop notification posted that brings the exporting window forward when clicked. Quitting or
 * destroying the manager aborts every exporter and waits for it.
 */
#include "AudioExportManager.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

#include "app/SettingsController.h"
#include "platform/desktop/DesktopNotifications.h"
#include "platform/desktop/Workspace.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"

namespace orvane {

using platform::localized;

AudioExportManager::AudioExportManager(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // Exports are aborted when the application is about to quit, before teardown starts.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AudioExportManager::abortAllExportsAndWait);
}

AudioExportManager::~AudioExportManager() { abortAllExportsAndWait(); }

bool AudioExportManager::isExportInProgressForWindowController(const QObject *windowController) const
{
    // A null controller never has an export.
    return windowController && std::any_of(m_running.begin(), m_running.end(), [&](const auto &exporter) {
               return exporter->delegateObject() == windowController;
           });
}

AudioExporter *AudioExportManager::startExportForWindowController(QObject *windowController,
                                                                  const platform::AttributedString &text,
                                                                  const QUrl &url, bool openIniTunes,
                                                                  bool informWheniTunesIsDone)
{
    // A controller that does not take export reports is only logged; the export still starts.
    if (windowController && !dynamic_cast<AudioExporterDelegate *>(windowController))
        OV_LOG(QStringLiteral("Audio export: the window controller does not take export reports."));
    AudioExporter::Services services;
    services.voicesManager = m_services.voicesManager;
    services.pronunciationsManager = m_services.pronunciationsManager;
    // Language auto-detection is off when no settings controller is given.
    services.useLanguageAutoDetection =
        m_services.settingsController && m_services.settingsController->isUsingAutoLanguageDetectionOnTheFly();
    services.synthesizer = m_services.synthesizer;
    services.temporaryDirectory = m_services.temporaryDirectory;
    services.conversion = m_services.conversion;
    auto exporter = std::make_unique<AudioExporter>(
        text, url, openIniTunes, informWheniTunesIsDone, windowController, services,
        [this](AudioExporter *done, bool success) { audioExporterDidFinishAudioFileCreating(done, success); });
    AudioExporter *raw = exporter.get();
    if (windowController) {
        // A window that goes away takes its export with it.
        connect(windowController, &QObject::destroyed, raw, [this, raw] {
            const auto it = std::find_if(m_running.begin(), m_running.end(),
                                         [raw](const auto &running) { return running.get() == raw; });
            // An exporter already moved out of m_running is left as it is.
            if (it == m_running.end())
                return;
            raw->abortExport();
            m_ending.push_back(std::move(*it));
            m_running.erase(it);
        });
    }
    m_running.push_back(std::move(exporter));
    return raw;
}

void AudioExportManager::abortExportForWindowController(const QObject *windowController)
{
    // Only the first exporter of that controller is aborted; a null controller matches none.
    const auto it = std::find_if(m_running.begin(), m_running.end(), [&](const auto &exporter) {
        return windowController && exporter->delegateObject() == windowController;
    });
    if (it == m_running.end())
        return;
    (*it)->abortExport();
    // It stays alive until its thread has removed its files and it has told the window.
    m_ending.push_back(std::move(*it));
    m_running.erase(it);
}

void AudioExportManager::abortAllExportsAndWait()
{
    for (const auto &exporter : m_running)
        exporter->abortExport();
    // Exporters already aborting are told again before the lists are cleared.
    for (const auto &exporter : m_ending)
        exporter->abortExport();
    m_running.clear(); // each waits for its thread
    m_ending.clear();
}

std::unique_ptr<AudioExporter> AudioExportManager::take(AudioExporter *exporter)
{
    // Both lists are searched, and ownership passes to the caller. An exporter held by neither
    // list gives null.
    for (auto *list : {&m_running, &m_ending}) {
        const auto it = std::find_if(list->begin(), list->end(), [&](const auto &e) { return e.get() == exporter; });
        if (it != list->end()) {
            std::unique_ptr<AudioExporter> taken = std::move(*it);
            list->erase(it);
            return taken;
        }
    }
    return nullptr;
}

void AudioExportManager::audioExporterDidFinishAudioFileCreating(AudioExporter *exporter, bool success)
{
    std::unique_ptr<AudioExporter> owned = take(exporter);
    // Deletion is deferred, so exporter remains usable for the rest of this method.
    if (owned) // the call comes from inside the exporter
        owned.release()->deleteLater();
    // A failed export, or one that should not open its file, ends here.
    if (!success || !exporter->openIniTunes())
        return;
    const QUrl url = exporter->audioFileURL();
    if (!platform::Workspace::openUrl(url)) {
        OV_LOG(QStringLiteral("Audio export: no application opened %1.").arg(url.toLocalFile()));
        return;
    }
    if (!exporter->doInformWheniTunesIsDone())
        return;
    platform::DesktopNotifications &notifications =
        m_services.notifications ? *m_services.notifications : platform::DesktopNotifications::shared();
    const QString title = localized(QStringLiteral("iTunesExportFinishedTitle"));
    const QString subtitle = platform::formatString(localized(QStringLiteral("iTunesExportFinishedMessage")),
                                                    {QFileInfo(url.toLocalFile()).completeBaseName()});
    const int64_t windowNumber = exporter->delegateWindowNumber();
    // The window and the manager are held by guarded pointers, so a window closed or a manager
    // destroyed before the click reads as null, and the click then does nothing.
    const QPointer<QObject> window = exporter->delegateObject();
    const QPointer<AudioExportManager> self = this;
    notifications.deliver(title, subtitle, [self, windowNumber, window] {
        if (self)
            self->userNotificationActivated(windowNumber, window);
    });
}

void AudioExportManager::userNotificationActivated(int64_t windowNumber, const QPointer<QObject> &windowController)
{
    if (auto *delegate = dynamic_cast<AudioExporterDelegate *>(windowController.data())) {
        // A window number of 0 matches any window; otherwise the delegate's window must still have
        // that number.
        if (windowNumber == 0 || delegate->audioExporterWindowNumber() == windowNumber)
            delegate->audioExporterShowWindow();
    }
}

} // namespace orvane
