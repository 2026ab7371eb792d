/*
 * Builds and drives the password prompt. The constructor lays out the lock image, the message, the
 * contact text, one password field and a help button through the PasswordSheet base.
 * runModalWithParentWindow stores the verifier and installation settings before running the sheet,
 * and confirm decides the outcome. confirm tries the verifier first and then the installation's
 * recovery code. A match records which one matched and stops the modal loop; a miss beeps, counts
 * the attempt and shows the contact text once the threshold is reached. resetForRun returns the
 * result, the count and the contact text to their starting state.
 */
#include "EnterPasswordWindowController.h"

#include "SecretText.h"
#include "app/PasswordStore.h"
#include "platform/foundation/Localization.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

using platform::localized;

EnterPasswordWindowController::EnterPasswordWindowController(QWidget *parent)
    : PasswordSheet(parent),
      m_passwordTextField(addPasswordField()),
      m_lockImage(new QLabel(this)),
      m_labelTextFiled(new QLabel(localized(QStringLiteral("EnterPasswordContactSupportMessage")), this)),
      m_helpButton(nullptr)
{
    setObjectName(QStringLiteral("EnterPreferencesPasswordWindow"));
    setWindowTitle(localized(QStringLiteral("EnterPasswordTitle")));
    QIcon lock(QStringLiteral(":/images/preferences/PreferencesLock.svg"));
    // If the bundled lock image cannot be loaded, the style's warning icon takes its place.
    if (lock.isNull())
        lock = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    m_lockImage->setPixmap(lock.pixmap(48, 48));
    m_lockImage->setAlignment(Qt::AlignCenter);
    m_labelTextFiled->setWordWrap(true);
    m_labelTextFiled->setObjectName(QStringLiteral("ContactSupportMessage"));

    auto *top = new QWidget(this);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto *message = new QLabel(localized(QStringLiteral("EnterPasswordMessage")), top);
    message->setWordWrap(true);
    topLayout->addWidget(m_lockImage);
    topLayout->addWidget(message);
    // The contact text sits directly above the password field when it shows.
    topLayout->addWidget(m_labelTextFiled);

    auto *help = new QToolButton(this);
    help->setText(QStringLiteral("?"));
    help->setToolTip(localized(QStringLiteral("HelpButtonTooltip")));
    connect(help, &QToolButton::clicked, this, &EnterPasswordWindowController::helpButtonDidClickedAction);
    // The button starts hidden; setShowHelp shows it only once a callback is set.
    help->hide();
    m_helpButton = help;
    buildLayout(top, {{localized(QStringLiteral("PasswordLabel")), m_passwordTextField}}, help);
    // The contact text stays hidden until AttemptsBeforeContactMessage wrong entries.
    hideContactMessage();
}

QString EnterPasswordWindowController::recoveryCode(const InstallationSettings &installation)
{
    return installation.stringValue(InstallationSettings::PreferencesRecoveryCodeKey);
}

bool EnterPasswordWindowController::isRecoveryCode(const QString &text, const InstallationSettings &installation)
{
    // The code is read fresh from the settings on every call, and this local copy is wiped once it
    // has been compared.
    QString code = recoveryCode(installation);
    // An empty code or an empty entry never matches, so an installation without a recovery code
    // cannot be opened with the recovery path.
    const bool matches = !code.isEmpty() && !text.isEmpty() && PasswordStore::secretsEqual(text, code);
    PasswordStore::wipe(code);
    return matches;
}

void EnterPasswordWindowController::setShowHelp(std::function<void(const QString &, const QString &)> showHelp)
{
    m_showHelp = std::move(showHelp);
    // Passing an empty function hides the button again.
    m_helpButton->setVisible(bool(m_showHelp));
}

EnterPasswordWindowController::Result
EnterPasswordWindowController::runModalWithParentWindow(QWidget *parent, Verifier verifier,
                                                        InstallationSettings installation)
{
    m_password = std::move(verifier);
    m_installation = std::move(installation);
    // A cancelled run reports Cancelled whatever confirm may have recorded earlier.
    if (!runSheet(parent))
        return Result::Cancelled;
    // Here m_result holds Password or RecoveryCode, as set by confirm just before stopModal.
    m_password = nullptr;
    return m_result;
}

void EnterPasswordWindowController::prepareSheetWithVerifier(QWidget *parent, Verifier verifier,
                                                             InstallationSettings installation)
{
    m_password = std::move(verifier);
    m_installation = std::move(installation);
    // The sheet is only prepared, with no modal loop, so tests can call confirm directly against
    // the stored verifier.
    prepareSheet(parent);
}

void EnterPasswordWindowController::resetForRun()
{
    m_result = Result::Cancelled;
    m_currentAttemptCount = 0;
    hideContactMessage();
}

void EnterPasswordWindowController::validateConfirmButton()
{
    // Only emptiness gates the button; correctness is checked in confirm.
    confirmButton()->setEnabled(!m_passwordTextField->text().isEmpty());
}

void EnterPasswordWindowController::confirm()
{
    // This stays Cancelled for an empty entry and for one that matches neither check.
    Result accepted = Result::Cancelled;
    {
        // The entry lives only for the check.
        SecretText entry = SecretText::takeFrom(m_passwordTextField);
        if (!entry.isEmpty()) {
            // The verifier is asked first, so a text that is both the password and the recovery
            // code yields Password.
            if (m_password && m_password(entry.text()))
                accepted = Result::Password;
            else if (isRecoveryCode(entry.text(), m_installation))
                accepted = Result::RecoveryCode;
        }
    }
    if (accepted != Result::Cancelled) {
        m_result = accepted;
        stopModal();
        return;
    }
    QApplication::beep();
    // The count grows without limit; nothing here ends the run after a number of misses.
    ++m_currentAttemptCount;
    // Equality makes this fire once per run. For example, misses 1 and 2 do nothing, miss 3 shows
    // the text, and misses 4 and later leave it visible until resetForRun hides it.
    if (m_currentAttemptCount == AttemptsBeforeContactMessage)
        showContactMessage();
    m_passwordTextField->setFocus(Qt::OtherFocusReason);
}

void EnterPasswordWindowController::showContactMessage()
{
    m_labelTextFiled->show();
}

void EnterPasswordWindowController::hideContactMessage()
{
    m_labelTextFiled->hide();
}

void EnterPasswordWindowController::helpButtonDidClickedAction()
{
    // Without a callback, the click does nothing.
    if (m_showHelp)
        m_showHelp(HelpBook, HelpAnchor);
}

} // namespace orvane
