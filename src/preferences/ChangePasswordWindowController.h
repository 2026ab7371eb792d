#pragma once
// The sheet that changes the password: the old password (checked against the
// stored verifier; the recovery code does not count here) and the new one typed
// twice. A wrong old password shows an alert on the sheet, which stays open.
#include "PasswordSheet.h"
#include "SecretText.h"

#include <functional>

class QMessageBox;

namespace orvane {

class ChangePasswordWindowController : public PasswordSheet {
    Q_OBJECT
public:
    explicit ChangePasswordWindowController(QWidget *parent = nullptr);

    QLineEdit *oldPasswordTextField() const { return m_oldPasswordTextField; }
    QLineEdit *passwordTextField() const { return m_passwordTextField; }
    QLineEdit *passwordVerifyTextField() const { return m_passwordVerifyTextField; }

    /// Opens the contact-support form from the alert's second button; without
    /// one the alert has only "OK".
    void setShowContactSupport(std::function<void()> show) { m_showContactSupport = std::move(show); }

    /// Runs the sheet on `parent`, checking the old password with `verifier`; the
    /// new password, or an empty one after cancel.
    SecretText runModalWithParentWindow(QWidget *parent, Verifier verifier);
    /// As above without the modal loop (tests): prepareSheet with the verifier.
    void prepareSheetWithVerifier(QWidget *parent, Verifier verifier);
    SecretText takeEnteredPassword() { return std::move(m_enteredPassword); }
    /// The alert of a wrong old password while it shows; null otherwise.
    QMessageBox *incorrectOldPasswordAlert() const;

    void validateConfirmButton() override;
    void confirm() override;

protected:
    void resetForRun() override { m_enteredPassword.clear(); }

private:
    void showIncorrectOldPasswordAlert();

    QLineEdit *m_oldPasswordTextField;
    QLineEdit *m_passwordTextField;
    QLineEdit *m_passwordVerifyTextField;
    Verifier m_oldPassword;
    SecretText m_enteredPassword;
    std::function<void()> m_showContactSupport;
};

} // namespace orvane
