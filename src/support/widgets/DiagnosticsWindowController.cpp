/*
 * Shows the diagnostics report in a read-only, monospaced text view inside a modal dialog.
 * showModal reloads the report from the services before each exec. Each button ends the modal run
 * through stopModal. Copy first puts the shown text on the clipboard. Contact support queues the
 * services' showContactSupport, so the contact form starts only after this window's exec has
 * returned. The contact button is shown only when that callback is set.
 */
#include "DiagnosticsWindowController.h"

#include "platform/foundation/Localization.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

using platform::localized;

DiagnosticsWindowController::DiagnosticsWindowController(SupportWindowServices services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services)), m_textView(new QPlainTextEdit(this)),
      m_copy(new QPushButton(localized(QStringLiteral("DiagnosticsCopyToClipboardButton")), this)),
      m_contact(new QPushButton(localized(QStringLiteral("ContactSupport")), this)),
      m_close(new QPushButton(localized(QStringLiteral("DiagnosticsCloseButton")), this))
{
    setObjectName(QStringLiteral("DiagnosticsWindowController"));
    setWindowTitle(localized(QStringLiteral("DiagnosticsWindowTitle")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_textView->setObjectName(QStringLiteral("diagnosticsTextView"));
    m_textView->setReadOnly(true);
    m_textView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_textView->setMinimumSize(560, 380);
    // With no showContactSupport callback, the button is hidden, so contactSupport cannot be
    // reached from it.
    m_contact->setVisible(bool(m_services.showContactSupport));
    auto *intro = new QLabel(localized(QStringLiteral("DiagnosticsIntroText")), this);
    intro->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    // Contact sits on the left, and the stretch pushes Close and Copy to the right edge.
    buttons->addWidget(m_contact);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    buttons->addWidget(m_copy);
    // No button is auto-default, so Return in the dialog presses none of them.
    for (QPushButton *button : {m_copy, m_contact, m_close})
        button->setAutoDefault(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_textView, 1);
    layout->addLayout(buttons);
    connect(m_copy, &QPushButton::clicked, this, &DiagnosticsWindowController::copyDiagnosticsToClipboard);
    connect(m_contact, &QPushButton::clicked, this, &DiagnosticsWindowController::contactSupport);
    connect(m_close, &QPushButton::clicked, this, &DiagnosticsWindowController::closeAction);
}

DiagnosticsWindowController::~DiagnosticsWindowController() = default;

void DiagnosticsWindowController::reloadReport()
{
    m_textView->setPlainText(m_services.diagnosticsReport());
}

void DiagnosticsWindowController::showModal()
{
    reloadReport();
    exec();
}

void DiagnosticsWindowController::copyDiagnosticsToClipboard()
{
    // The text view's content is copied, which is the report as it was loaded at the last
    // showModal.
    QGuiApplication::clipboard()->setText(m_textView->toPlainText());
    stopModal();
}

void DiagnosticsWindowController::contactSupport()
{
    stopModal();
    // The form opens once this window's modal run has ended.
    if (m_services.showContactSupport)
        QMetaObject::invokeMethod(this, [this] { m_services.showContactSupport(); }, Qt::QueuedConnection);
}

void DiagnosticsWindowController::closeAction()
{
    stopModal();
}

void DiagnosticsWindowController::stopModal()
{
    done(QDialog::Accepted);
}

void DiagnosticsWindowController::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Closing from the title bar ends the run the same way as the Close button.
    stopModal();
}

} // namespace orvane
