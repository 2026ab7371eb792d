#pragma once
// The diagnostics window: shows the diagnostics report as plain text, copies it
// to the clipboard (and closes), or closes and opens the contact-support form.
// The application keeps one and calls showModal() each time.
#include "SupportWindowServices.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace orvane {

class DiagnosticsWindowController : public QDialog {
    Q_OBJECT
public:
    explicit DiagnosticsWindowController(SupportWindowServices services, QWidget *parent = nullptr);
    ~DiagnosticsWindowController() override;

    /// Puts a fresh report into the text view and runs the window modally.
    void showModal();
    /// The showModal's first step: a fresh report in the text view.
    void reloadReport();

    /// Puts the shown text on the clipboard, then closes the window.
    void copyDiagnosticsToClipboard();
    /// Closes the window, then opens the contact-support form.
    void contactSupport();
    void closeAction();
    /// Hides the window and ends its modal run.
    void stopModal();

    QPlainTextEdit *diagnosticsTextView() const { return m_textView; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *contactSupportButton() const { return m_contact; }
    QPushButton *closeButton() const { return m_close; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    SupportWindowServices m_services;
    QPlainTextEdit *m_textView;
    QPushButton *m_copy;
    QPushButton *m_contact;
    QPushButton *m_close;
};

} // namespace orvane
