#pragma once
// The common run of the three password sheets: each is a window-modal dialog on
// the window the caller passes, whose run operation blocks in a modal loop until
// the user confirms or cancels. The sheets only ask and compare; the preferences
// window stores the password and switches the lock.
//
// Every field is a password field, emptied when the sheet starts and again when
// it ends, so that no typed text outlives the sheet.
#include <QDialog>
#include <QList>

#include <functional>

class QLineEdit;
class QPushButton;

namespace orvane {

class PasswordSheet : public QDialog {
    Q_OBJECT
public:
    /// Answers whether a text is the stored password (the settings store's check).
    using Verifier = std::function<bool(const QString &candidate)>;

    ~PasswordSheet() override;

    QPushButton *confirmButton() const { return m_confirmButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    const QList<QLineEdit *> &fields() const { return m_fields; }

    /// Enables or disables the confirm button by the sheet's rule.
    virtual void validateConfirmButton() = 0;
    /// The confirm button's action.
    virtual void confirm() = 0;
    /// Ends the sheet without a password.
    void cancel();

    /// The run sequence up to the modal loop: forgets the last answer, empties
    /// the fields, validates, ends a sheet already on `parent` and attaches this
    /// one to it. The caller then shows it (exec, or open in tests).
    void prepareSheet(QWidget *parent);
    /// True between prepareSheet and the end of the sheet.
    bool isRunning() const { return m_running; }

protected:
    explicit PasswordSheet(QWidget *parent = nullptr);

    /// A password field, observed for the confirm rule; Return in it confirms
    /// while the confirm button is enabled.
    QLineEdit *addPasswordField();
    /// Builds the layout: an optional heading, rows of (label, widget), the buttons.
    void buildLayout(QWidget *top, const QList<QPair<QString, QWidget *>> &rows, QWidget *help = nullptr);

    /// Forgets the answer of an earlier run (step 1 of the run).
    virtual void resetForRun() = 0;
    /// Runs the sheet on `parent` and returns when it has ended; false when the
    /// sheet went away meanwhile (its window was destroyed): touch nothing then.
    [[nodiscard]] bool runSheet(QWidget *parent);
    /// Ends the sheet and stops its modal loop.
    void stopModal();

    void reject() override;

private:
    void tryConfirmTextFieldAction();
    void sheetDidEnd();

    QList<QLineEdit *> m_fields;
    QPushButton *m_confirmButton;
    QPushButton *m_cancelButton;
    bool m_running = false;
};

} // namespace orvane
