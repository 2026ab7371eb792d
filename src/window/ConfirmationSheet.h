#pragma once
// A question attached to a document window before a command changes much of its
// text: a window-modal alert with "OK" (the default) and "Cancel". The answer
// comes back as a return code, 1 for "OK" and 0 for "Cancel"; the alert deletes
// itself.
#include <QString>

#include <functional>

class QMessageBox;
class QObject;
class QWidget;

namespace orvane {

class ConfirmationSheet {
public:
    static constexpr int DefaultReturn = 1;
    static constexpr int CancelReturn = 0;

    ConfirmationSheet() = delete;

    /// Shows the sheet over `window` with the string-table texts of `titleKey` and
    /// `messageKey`. `ended` runs once with the return code, unless `context` is
    /// gone by then. The buttons are named "okButton" and "cancelButton".
    static QMessageBox *begin(QWidget *window, const QString &titleKey, const QString &messageKey,
                              const QObject *context, std::function<void(int returnCode)> ended);
};

} // namespace orvane
