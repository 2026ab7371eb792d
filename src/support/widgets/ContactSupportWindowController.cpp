/*
 * Runs the contact-support form as a modal dialog. sendAction checks that the name, e-mail and
 * message are filled and that the address is well formed; if not, it shows a window-modal sheet
 * that returns focus to the faulty field. Otherwise it builds a ContactSupportMessage with the
 * diagnostics report, hands it to the server interaction controller with a callback, and ends the
 * modal run at once. The answer arrives later in processServerResponse, which shows an
 * application-modal alert. On failure the user can choose openMailMessage, which builds a mailto
 * address from the installation's support e-mail address.
 */
#include "ContactSupportWindowController.h"

#include "AlertRunner.h"
#include "support/ContactSupportMail.h"
#include "support/ContactSupportProtocol.h"
#include "support/EmailAddressCheck.h"
#include "support/ServerInteractionController.h"
#include "support/SupportServerSettings.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

using platform::localized;

namespace {

// Looks up a localisation key given as a Latin-1 literal.
QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

} // namespace

ContactSupportWindowController::ContactSupportWindowController(SupportWindowServices services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services)), m_name(new QLineEdit(this)),
      m_organization(new QLineEdit(this)), m_email(new QLineEdit(this)), m_message(new QPlainTextEdit(this)),
      m_cc(new QCheckBox(text("ContactSupportSendCopyCheckBox"), this)),
      m_send(new QPushButton(text("ContactSupportSendButton"), this)),
      m_cancel(new QPushButton(text("Cancel"), this))
{
    setObjectName(QStringLiteral("ContactSupport"));
    setWindowTitle(text("ContactSupportWindowTitle"));
    // No zoom or minimise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_name->setObjectName(QStringLiteral("nameTextField"));
    m_organization->setObjectName(QStringLiteral("organizationTextField"));
    m_email->setObjectName(QStringLiteral("emailTextField"));
    m_message->setObjectName(QStringLiteral("messageTextView"));
    // Tab moves focus out of the message instead of inserting a tab character, so the whole form
    // can be crossed from the keyboard.
    m_message->setTabChangesFocus(true);
    m_email->setPlaceholderText(text("ContactSupportEmailPlaceholder"));
    m_organization->setPlaceholderText(text("ContactSupportOptionalPlaceholder"));
    buildLayout();
    connect(m_send, &QPushButton::clicked, this, &ContactSupportWindowController::sendAction);
    connect(m_cancel, &QPushButton::clicked, this, &ContactSupportWindowController::cancelAction);
}

ContactSupportWindowController::~ContactSupportWindowController() = default;

void ContactSupportWindowController::buildLayout()
{
    auto *intro = new QLabel(text("ContactSupportIntroText"), this);
    intro->setWordWrap(true);
    auto *form = new QFormLayout;
    form->addRow(text("ContactSupportNameLabel"), m_name);
    form->addRow(text("ContactSupportOrganizationLabel"), m_organization);
    form->addRow(text("ContactSupportEmailLabel"), m_email);
    form->addRow(text("ContactSupportMessageLabel"), m_message);
    form->addRow(QString(), m_cc);
    m_message->setMinimumSize(380, 200);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_send, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    // No button is default or auto-default, so Return in a line edit presses neither Send nor
    // Cancel.
    m_send->setDefault(false);
    m_send->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    // The form gets the stretch, so extra height goes to it rather than to the intro or the
    // buttons.
    layout->addLayout(form, 1);
    layout->addWidget(buttons);
}

void ContactSupportWindowController::clearForm()
{
    m_name->clear();
    m_email->clear();
    m_organization->clear();
    m_message->clear();
    m_cc->setChecked(false);
}

void ContactSupportWindowController::showModal()
{
    // Clearing before each run keeps text from an earlier, cancelled showing from coming back.
    clearForm();
    m_name->setFocus(Qt::OtherFocusReason);
    exec();
}

void ContactSupportWindowController::stopModal()
{
    // Every way out ends with Accepted, so the dialog's result code does not tell sending from
    // cancelling.
    done(QDialog::Accepted);
}

void ContactSupportWindowController::cancelAction()
{
    stopModal();
}

void ContactSupportWindowController::closeEvent(QCloseEvent *event)
{
    // The close is accepted and turned into the same done() as Cancel, so the title-bar button
    // ends exec the same way.
    event->accept();
    stopModal();
}

QMessageBox *ContactSupportWindowController::incompleteInformationSheet() const
{
    // Only a visible direct child counts, so a sheet that has already been closed is not returned
    // even while its object still exists.
    for (QMessageBox *box : findChildren<QMessageBox *>(Qt::FindDirectChildrenOnly)) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

void ContactSupportWindowController::showIncompleteInformationSheet(const QString &titleKey,
                                                                   const QString &messageKey, QWidget *field)
{
    auto *sheet = new QMessageBox(this);
    sheet->setObjectName(titleKey);
    // The sheet deletes itself once closed, because open() returns at once and nothing else holds
    // on to it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setIcon(QMessageBox::Warning);
    sheet->setText(localized(titleKey));
    sheet->setInformativeText(localized(messageKey));
    sheet->addButton(text("OK"), QMessageBox::AcceptRole);
    sheet->setWindowModality(Qt::WindowModal);
    // The QPointer becomes null if the field is destroyed before the sheet finishes, so the focus
    // call is skipped.
    QPointer<QWidget> focus(field);
    connect(sheet, &QMessageBox::finished, this, [focus] {
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    });
    // open() shows the sheet window-modally without a nested event loop, so sendAction returns and
    // the form's own modal run goes on.
    sheet->open();
}

void ContactSupportWindowController::sendAction()
{
    QWidget *incomplete = nullptr;
    // The fields are checked in form order, so the sheet points at the first empty one. With the
    // name filled and the e-mail empty, focus goes back to the e-mail field.
    if (m_name->text().isEmpty())
        incomplete = m_name;
    else if (m_email->text().isEmpty())
        incomplete = m_email;
    else if (m_message->toPlainText().isEmpty())
        incomplete = m_message;
    if (incomplete) {
        showIncompleteInformationSheet(QStringLiteral("RequiredInformationIncompleteTitle"),
                                       QStringLiteral("RequiredInformationIncompleteMessage"), incomplete);
        return;
    }
    // The form of the address is checked only after all required fields are non-empty.
    if (!isValidEmailAddress(m_email->text())) {
        showIncompleteInformationSheet(QStringLiteral("ContactSupportEmailAddressNotCompleteTitle"),
                                       QStringLiteral("ContactSupportEmailAddressNotCompleteMessage"), m_email);
        return;
    }
    ContactSupportMessage message;
    message.subject = ContactSupportMail::Subject;
    message.body = m_message->toPlainText();
    message.doSendCopyToUser = m_cc->isChecked();
    message.diagnosticsInfo = m_services.diagnosticsReport();
    message.userFullName = m_name->text();
    message.userCompanyName = m_organization->text();
    message.userEmail = m_email->text();
    if (m_services.server) {
        // The callback may run after the form has been destroyed; the QPointer turns it into a
        // no-op then.
        QPointer<ContactSupportWindowController> self(this);
        // The message is captured by value, so the mail fallback can reuse it even after a later
        // showing has cleared the form.
        m_services.server->contactSupport(message, [self, message](const std::optional<platform::Error> &error) {
            if (self)
                self->processServerResponse(error, message);
        });
    } else {
        OV_LOG(QStringLiteral("Cannot send a support message: no server interaction controller."));
        // Without a server, the failure is queued rather than reported here. It therefore appears
        // after stopModal below has ended the modal run, as a server answer would.
        QMetaObject::invokeMethod(
            this, [this, message] { processServerResponse(ContactSupportProtocol::cannotConnectError(), message); },
            Qt::QueuedConnection);
    }
    // The form closes straight away; the result is shown separately through processServerResponse.
    stopModal();
}

void ContactSupportWindowController::processServerResponse(const std::optional<platform::Error> &error,
                                                           const ContactSupportMessage &sent)
{
    AlertRunner &alerts = m_services.alertRunner();
    if (!error) {
        // The alerts have no parent and are application modal because stopModal has already closed
        // the form.
        alerts.run(nullptr, {QStringLiteral("ContactSupportSentSuccessfully"),
                             text("ContactSupportSentSuccessfullyTitle"), text("ContactSupportSentSuccessfullyMessage"),
                             {text("OK")}, QMessageBox::Information, true});
        return;
    }
    OV_LOG(QStringLiteral("Sending a support message failed: %1").arg(error->toString()));
    // escapeButton 1 makes Escape and the close button choose Cancel; only index 0, Open message,
    // starts the mail fallback.
    const int answer = alerts.run(nullptr, {QStringLiteral("ContactSupportFailed"), text("ContactSupportFailedTitle"),
                                            text("ContactSupportFailedMessage"), {text("Open message"), text("Cancel")},
                                            QMessageBox::Warning, true, 1});
    if (answer == 0)
        openMailMessage(sent);
}

bool ContactSupportWindowController::openMailMessage(const ContactSupportMessage &sent)
{
    // The raw configured address is passed to mailtoURL. An invalid resulting URL is logged and
    // then handled like a mail program that could not be opened.
    const QString address =
        m_services.installation.stringValue(SupportServerSettings::EmailAddressKey);
    const QUrl url = ContactSupportMail::mailtoURL(
        address, sent.subject, ContactSupportMail::mailBody(sent.body, m_services.diagnosticsReport()));
    if (!url.isValid())
        OV_LOG(QStringLiteral("No valid support e-mail address is configured."));
    // open is tried only for a valid URL; either failure leads to the same alert and a false
    // result.
    if (url.isValid() && m_services.open(url))
        return true;
    m_services.alertRunner().run(nullptr, {QStringLiteral("CantOpenMailApp"), text("CantOpenMailAppTitle"),
                                           text("CantOpenMailAppMessage"), {text("OK")}, QMessageBox::Warning, true});
    return false;
}

} // namespace orvane
