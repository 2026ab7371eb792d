#pragma once
// The support windows of the running program, as the application's commands
// reach them: the contact-support form and the diagnostics window (each made on
// first use, kept, and run modally at each command), the About window (made on
// first use and kept), and the one server interaction controller that sends the
// form's messages.
#include "SupportWindowServices.h"

#include <QObject>

#include <memory>

namespace orvane {

class AboutWindowController;
class ContactSupportWindowController;
class DiagnosticsWindowController;
class ServerInteractionController;

class SupportWindows : public QObject {
    Q_OBJECT
public:
    /// Over the application's settings store (which must outlive this).
    explicit SupportWindows(const SettingsController *settings, QObject *parent = nullptr);
    /// Over the given services; `services.server` null: the program's own
    /// controller, made on first use.
    explicit SupportWindows(SupportWindowServices services, QObject *parent = nullptr);
    ~SupportWindows() override;

    /// The application identifier and version of the running program, the
    /// installation's support server. Made on first use.
    ServerInteractionController *serverInteractionController();

    /// The "showContactSupport:" command: an empty form, run modally.
    void showContactSupport();
    /// The "showDiagnostics:" command: a fresh report, run modally.
    void showDiagnostics();
    /// The "showAbout:" command.
    void showAbout();

    ContactSupportWindowController *contactSupportWindowController();
    DiagnosticsWindowController *diagnosticsWindowController();
    AboutWindowController *aboutWindowController();

private:
    SupportWindowServices m_services;
    std::unique_ptr<ServerInteractionController> m_server;
    std::unique_ptr<ContactSupportWindowController> m_contactSupport;
    std::unique_ptr<DiagnosticsWindowController> m_diagnostics;
    std::unique_ptr<AboutWindowController> m_about;
};

} // namespace orvane
