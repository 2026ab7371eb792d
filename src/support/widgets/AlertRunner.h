#pragma once
// Runs a modal alert and answers which button ended it. The support windows and
// the pronunciation editor ask their questions through one of these, so that
// tests can answer them from a script (derive and override run()).
#include <QMessageBox>
#include <QString>
#include <QStringList>

namespace orvane {

struct Alert {
    /// Names the alert widget (tests find it by this name).
    QString identifier;
    QString message;
    QString informativeText;
    /// Button titles, the first one the default.
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::Warning;
    /// Modal to the whole application rather than to the parent window.
    bool applicationModal = false;
    /// The button that Escape and the close button press; -1: none unless the
    /// alert has a single button (the user must choose).
    int escapeButton = -1;
};

class AlertRunner {
public:
    virtual ~AlertRunner() = default;
    /// Shows the alert over `parent` (none: a free window) and waits for it; the
    /// index of the button that ended it, or -1 when it was closed otherwise.
    virtual int run(QWidget *parent, const Alert &alert);

    /// The program's runner (a real message box).
    static AlertRunner &standard();
};

} // namespace orvane
