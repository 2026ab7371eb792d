#pragma once
// The contact-support form: name, organisation, e-mail address, a message and a
// check box that asks for a copy to the user. Send checks the required fields
// and the form of the address, closes the form at once and hands the message,
// with the diagnostics report, to the server interaction controller. The answer
// comes back later as an alert: success, or failure with the offer to write the
// same message with the user's mail program instead.
//
// The application keeps one form for the life of the process and calls
// showModal() each time; each showing starts from an empty form.
#include "SupportWindowServices.h"
#include "support/ContactSupportMessage.h"
#include "platform/foundation/Error.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;

namespace orvane {

class ContactSupportWindowController : public QDialog {
    Q_OBJECT
public:
    explicit ContactSupportWindowController(SupportWindowServices services, QWidget *parent = nullptr);
    ~ContactSupportWindowController() override;

    /// Empties the form and runs it modally; returns when it closes.
    void showModal();
    /// Empties the name, e-mail and organisation fields and the message and
    /// unchecks the copy box (showModal's first step).
    void clearForm();

    void sendAction();
    void cancelAction();
    /// Hides the form and ends its modal run.
    void stopModal();
    /// Shows the outcome of a sent message; `sent` is the message as it was
    /// sent, which the mail fallback writes again. Main thread.
    void processServerResponse(const std::optional<platform::Error> &error, const ContactSupportMessage &sent);
    /// Hands the message to the mail program; false (after the alert that says
    /// so) when it could not be opened.
    bool openMailMessage(const ContactSupportMessage &sent);

    QLineEdit *nameTextField() const { return m_name; }
    QLineEdit *organizationTextField() const { return m_organization; }
    QLineEdit *emailTextField() const { return m_email; }
    QPlainTextEdit *messageTextView() const { return m_message; }
    QCheckBox *ccCheckBox() const { return m_cc; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }
    /// The required-information sheet while it is shown.
    QMessageBox *incompleteInformationSheet() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void showIncompleteInformationSheet(const QString &titleKey, const QString &messageKey, QWidget *field);

    SupportWindowServices m_services;
    QLineEdit *m_name;
    QLineEdit *m_organization;
    QLineEdit *m_email;
    QPlainTextEdit *m_message;
    QCheckBox *m_cc;
    QPushButton *m_send;
    QPushButton *m_cancel;
};

} // namespace orvane
