#pragma once
// What the support windows are given by the application.
#include "app/InstallationSettings.h"
#include "support/MachineInfo.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace orvane {

class AlertRunner;
class ServerInteractionController;
class SettingsController;

struct SupportWindowServices {
    /// The settings block of the diagnostics report; required, must outlive the windows.
    const SettingsController *settings = nullptr;
    /// Sends the contact-support form's messages; required by the form.
    ServerInteractionController *server = nullptr;
    /// Where the support e-mail address of the mail fallback is read.
    InstallationSettings installation;
    /// The machine the report describes.
    MachineInfo machine;
    /// Opens the contact-support form (the diagnostics window's button); empty:
    /// the button is hidden.
    std::function<void()> showContactSupport;
    /// Hands a URL to the desktop's program for it; empty: QDesktopServices.
    std::function<bool(const QUrl &url)> openUrl;
    /// Runs the modal alerts; null: the standard runner.
    AlertRunner *alerts = nullptr;

    AlertRunner &alertRunner() const;
    bool open(const QUrl &url) const;
    /// A freshly built diagnostics report.
    QString diagnosticsReport() const;
};

} // namespace orvane
