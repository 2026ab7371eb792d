#pragma once
// The prompt that asks for the password before the preferences can be used. It
// accepts the stored password (checked with the settings store's verifier) or
// the installation's recovery code. Wrong entries beep; from the third wrong
// entry of a run on, a text asks the user to contact support. There is no limit
// on attempts. The prompt tells which of the two was entered, never the text.
#include "PasswordSheet.h"
#include "app/InstallationSettings.h"

#include <functional>

class QLabel;

namespace orvane {

class EnterPasswordWindowController : public PasswordSheet {
    Q_OBJECT
public:
    enum class Result { Cancelled, Password, RecoveryCode };
    /// Wrong entries of a run after which the contact text shows.
    static constexpr quint64 AttemptsBeforeContactMessage = 3;
    static inline const QString HelpBook = QStringLiteral("OrvaneHelp");
    static inline const QString HelpAnchor = QStringLiteral("cat-preferences-page-restrictions");

    explicit EnterPasswordWindowController(QWidget *parent = nullptr);

    /// The installation's recovery code; null when none is configured (an empty
    /// value counts as none). Read at each call and never logged.
    static QString recoveryCode(const InstallationSettings &installation = InstallationSettings());
    /// Whether `text` is the recovery code (compared in constant time).
    static bool isRecoveryCode(const QString &text, const InstallationSettings &installation);

    QLineEdit *passwordTextField() const { return m_passwordTextField; }
    QLabel *lockImage() const { return m_lockImage; }
    QLabel *labelTextFiled() const { return m_labelTextFiled; }
    quint64 currentAttemptCount() const { return m_currentAttemptCount; }
    Result result() const { return m_result; }

    /// Opens help; without one the help button is hidden.
    void setShowHelp(std::function<void(const QString &book, const QString &anchor)> showHelp);

    /// Runs the prompt on `parent` until the right password, the recovery code or cancel.
    Result runModalWithParentWindow(QWidget *parent, Verifier verifier, InstallationSettings installation);
    /// As above without the modal loop (tests).
    void prepareSheetWithVerifier(QWidget *parent, Verifier verifier, InstallationSettings installation);

    void validateConfirmButton() override;
    void confirm() override;
    void showContactMessage();
    void hideContactMessage();
    void helpButtonDidClickedAction();

protected:
    void resetForRun() override;

private:
    QLineEdit *m_passwordTextField;
    QLabel *m_lockImage;
    QLabel *m_labelTextFiled;
    QWidget *m_helpButton;
    Verifier m_password;
    InstallationSettings m_installation;
    quint64 m_currentAttemptCount = 0;
    Result m_result = Result::Cancelled;
    std::function<void(const QString &, const QString &)> m_showHelp;
};

} // namespace orvane
