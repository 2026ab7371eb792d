#pragma once
// The sheet that sets a new password: typed twice, confirmed when both entries
// are equal and not empty.
#include "PasswordSheet.h"
#include "SecretText.h"

namespace orvane {

class EnterAndVerifyPasswordWindowController : public PasswordSheet {
    Q_OBJECT
public:
    explicit EnterAndVerifyPasswordWindowController(QWidget *parent = nullptr);

    QLineEdit *passwordTextField() const { return m_passwordTextField; }
    QLineEdit *passwordVerifyTextField() const { return m_passwordVerifyTextField; }

    /// Runs the sheet on `parent`; the new password, or an empty one after cancel.
    SecretText runModalWithParentWindow(QWidget *parent);
    /// The confirmed password (taken: a second call gives an empty one).
    SecretText takeEnteredPassword() { return std::move(m_enteredPassword); }

    void validateConfirmButton() override;
    void confirm() override;

protected:
    void resetForRun() override { m_enteredPassword.clear(); }

private:
    QLineEdit *m_passwordTextField;
    QLineEdit *m_passwordVerifyTextField;
    SecretText m_enteredPassword;
};

} // namespace orvane
