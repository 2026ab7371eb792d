/*
 * Builds the sheet that changes the password on top of PasswordSheet: three password fields for
 * the old password, the new one and its repetition, laid out under a message.
 * runModalWithParentWindow, or prepareSheetWithVerifier in tests, stores the verifier first;
 * validateConfirmButton gates the confirm button, and confirm checks the old password with that
 * verifier. A wrong old password leaves the sheet open and shows a window-modal alert over it. A
 * right one takes the new password and ends the modal run, which hands it back.
 */
#include "ChangePasswordWindowController.h"

#include "platform/foundation/Localization.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace orvane {

using platform::localized;

// The three fields are made in the order their members are declared, which is also the order
// buildLayout shows them.
ChangePasswordWindowController::ChangePasswordWindowController(QWidget *parent)
    : PasswordSheet(parent),
      m_oldPasswordTextField(addPasswordField()),
      m_passwordTextField(addPasswordField()),
      m_passwordVerifyTextField(addPasswordField())
{
    setObjectName(QStringLiteral("ChangePreferencesPasswordWindow"));
    setWindowTitle(localized(QStringLiteral("ChangePasswordTitle")));
    auto *message = new QLabel(localized(QStringLiteral("ChangePasswordMessage")), this);
    message->setWordWrap(true);
    buildLayout(message, {{localized(QStringLiteral("OldPasswordLabel")), m_oldPasswordTextField},
                          {localized(QStringLiteral("NewPasswordLabel")), m_passwordTextField},
                          {localized(QStringLiteral("VerifyPasswordLabel")), m_passwordVerifyTextField}});
}

SecretText ChangePasswordWindowController::runModalWithParentWindow(QWidget *parent, Verifier verifier)
{
    m_oldPassword = std::move(verifier);
    if (!runSheet(parent))
        return {};
    // The verifier is dropped once a run has been confirmed.
    m_oldPassword = nullptr;
    return takeEnteredPassword();
}

void ChangePasswordWindowController::prepareSheetWithVerifier(QWidget *parent, Verifier verifier)
{
    m_oldPassword = std::move(verifier);
    prepareSheet(parent);
}

void ChangePasswordWindowController::validateConfirmButton()
{
    const QString password = m_passwordTextField->text();
    // Example: old "a", new "x" and repeated "x" enable the button; new "x" with a repeated "" or
    // "y" disables it, as does an empty old password.
    confirmButton()->setEnabled(!m_oldPasswordTextField->text().isEmpty() && !password.isEmpty()
                                && password == m_passwordVerifyTextField->text());
}

void ChangePasswordWindowController::confirm()
{
    // The old password is checked and forgotten at once.
    SecretText old = SecretText::takeFrom(m_oldPasswordTextField);
    // Without a verifier every old password counts as wrong.
    const bool correct = m_oldPassword && m_oldPassword(old.text());
    old.clear();
    if (!correct) {
        // Focus goes back to the old field so the user can type it again; m_enteredPassword stays
        // untouched.
        m_oldPasswordTextField->setFocus(Qt::OtherFocusReason);
        showIncorrectOldPasswordAlert();
        return;
    }
    m_enteredPassword = SecretText::takeFrom(m_passwordTextField);
    // Ends the modal run, so runModalWithParentWindow returns the password taken just above.
    stopModal();
}

void ChangePasswordWindowController::showIncorrectOldPasswordAlert()
{
    auto *alert = new QMessageBox(this);
    alert->setObjectName(QStringLiteral("IncorrectOldPasswordAlert"));
    // Each wrong try makes a new alert, and each one deletes itself when closed.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(localized(QStringLiteral("IncorrectOldPasswordTitle")));
    alert->setInformativeText(localized(QStringLiteral("IncorrectOldPasswordMessage")));
    alert->addButton(localized(QStringLiteral("OK")), QMessageBox::AcceptRole);
    QPushButton *contact = nullptr;
    if (m_showContactSupport)
        contact = alert->addButton(localized(QStringLiteral("ContactSupport")), QMessageBox::ActionRole);
    alert->setWindowModality(Qt::WindowModal);
    // The QPointer goes null if the button is destroyed before the alert finishes, so the lambda
    // never compares against a deleted button.
    QPointer<QPushButton> contactButton(contact);
    connect(alert, &QMessageBox::finished, this, [this, alert, contactButton] {
        // The callback is checked again because it may have been cleared while the alert was open.
        if (contactButton && alert->clickedButton() == contactButton && m_showContactSupport)
            m_showContactSupport();
    });
    // open() returns at once, so confirm returns without a nested event loop while the alert
    // shows.
    alert->open();
}

QMessageBox *ChangePasswordWindowController::incorrectOldPasswordAlert() const
{
    // Alerts are direct children of the sheet; a closed one is no longer visible, so only an alert
    // still on screen is returned.
    for (QMessageBox *box : findChildren<QMessageBox *>(Qt::FindDirectChildrenOnly)) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace orvane
