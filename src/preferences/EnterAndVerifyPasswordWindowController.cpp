/*
 * A password sheet with two fields: new password and verification. Its confirm button is enabled
 * only when the first field is non-empty and both fields match exactly. Confirming takes the
 * password and stops the modal run. runModalWithParentWindow then returns that password, or an
 * empty SecretText when runSheet reports the sheet was not confirmed.
 */
#include "EnterAndVerifyPasswordWindowController.h"

#include "platform/foundation/Localization.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvane {

using platform::localized;

EnterAndVerifyPasswordWindowController::EnterAndVerifyPasswordWindowController(QWidget *parent)
    : PasswordSheet(parent), m_passwordTextField(addPasswordField()), m_passwordVerifyTextField(addPasswordField())
{
    setObjectName(QStringLiteral("EnterAndVerifyPreferencesPasswordWindow"));
    setWindowTitle(localized(QStringLiteral("EnterAndVerifyPasswordTitle")));
    auto *message = new QLabel(localized(QStringLiteral("EnterAndVerifyPasswordMessage")), this);
    message->setWordWrap(true);
    buildLayout(message, {{localized(QStringLiteral("NewPasswordLabel")), m_passwordTextField},
                          {localized(QStringLiteral("VerifyPasswordLabel")), m_passwordVerifyTextField}});
}

SecretText EnterAndVerifyPasswordWindowController::runModalWithParentWindow(QWidget *parent)
{
    // A sheet that was not confirmed yields an empty SecretText.
    if (!runSheet(parent))
        return {};
    return takeEnteredPassword();
}

void EnterAndVerifyPasswordWindowController::validateConfirmButton()
{
    const QString first = m_passwordTextField->text();
    // For example, "abc" and "abc" enable the button; "abc" and "abd", or two empty fields, do
    // not.
    confirmButton()->setEnabled(!first.isEmpty() && first == m_passwordVerifyTextField->text());
}

void EnterAndVerifyPasswordWindowController::confirm()
{
    // Taken from the first field only, since the enabled button already required both fields to be
    // equal.
    m_enteredPassword = SecretText::takeFrom(m_passwordTextField);
    stopModal();
}

} // namespace orvane
