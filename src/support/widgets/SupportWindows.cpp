/*
 * Makes the support windows on first request, keeps them, and gives each the shared services. Both
 * constructors end in one services value. The form's server controller is either the supplied one
 * or one owned here, made on first request, and the contact-support form receives a copy of the
 * services with that controller filled in. The diagnostics window gets the services as stored,
 * whose contact-support callback falls back to this object's own command when none was given.
 */
#include "SupportWindows.h"

#include "AboutWindowController.h"
#include "ContactSupportWindowController.h"
#include "DiagnosticsWindowController.h"
#include "support/ServerInteractionController.h"

namespace orvane {

namespace {

// Every field but settings keeps its default, so server is null and serverInteractionController
// later makes and owns its own controller.
SupportWindowServices servicesOver(const SettingsController *settings)
{
    SupportWindowServices services;
    services.settings = settings;
    return services;
}

} // namespace

SupportWindows::SupportWindows(const SettingsController *settings, QObject *parent)
    : SupportWindows(servicesOver(settings), parent)
{
}

SupportWindows::SupportWindows(SupportWindowServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // The diagnostics window's button leads here.
    if (!m_services.showContactSupport)
        m_services.showContactSupport = [this] { showContactSupport(); };
}

SupportWindows::~SupportWindows() = default;

ServerInteractionController *SupportWindows::serverInteractionController()
{
    if (m_services.server)
        return m_services.server;
    if (!m_server)
        m_server = std::make_unique<ServerInteractionController>();
    return m_server.get();
}

ContactSupportWindowController *SupportWindows::contactSupportWindowController()
{
    if (!m_contactSupport) {
        // Filled on a copy: m_services.server stays as given, so serverInteractionController can
        // still tell a supplied controller from the owned one.
        SupportWindowServices services = m_services;
        services.server = serverInteractionController();
        m_contactSupport = std::make_unique<ContactSupportWindowController>(services);
    }
    return m_contactSupport.get();
}

DiagnosticsWindowController *SupportWindows::diagnosticsWindowController()
{
    if (!m_diagnostics)
        m_diagnostics = std::make_unique<DiagnosticsWindowController>(m_services);
    return m_diagnostics.get();
}

AboutWindowController *SupportWindows::aboutWindowController()
{
    if (!m_about)
        m_about = std::make_unique<AboutWindowController>();
    return m_about.get();
}

void SupportWindows::showContactSupport()
{
    contactSupportWindowController()->showModal();
}

void SupportWindows::showDiagnostics()
{
    diagnosticsWindowController()->showModal();
}

void SupportWindows::showAbout()
{
    aboutWindowController()->show();
}

} // namespace orvane
