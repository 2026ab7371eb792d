#pragma once
// The alerts of the document framework: the question before an edited document
// closes, the confirmation before reverting, and errors. With a window they are
// window-modal (sheets); without one, application-modal. Each answers through a
// callback once the user has chosen; the alert deletes itself.
#include "platform/foundation/Error.h"

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace orvane::platform {

class DocumentAlerts {
public:
    enum class CloseAnswer { Save, DontSave, Cancel };

    /// "Do you want to save the changes made to the document “name”?" with Save
    /// (default), Don't Save and Cancel (Escape).
    static QMessageBox *askToSaveChanges(QWidget *window, const QString &documentName,
                                         std::function<void(CloseAnswer)> answer);
    /// "Do you want to revert to the last saved version?" with Revert and Cancel.
    static QMessageBox *confirmRevert(QWidget *window, const QString &documentName,
                                      std::function<void(bool revert)> answer);
    /// The error's description as the message and its reason as the details; `done`
    /// runs when the user dismissed it.
    static QMessageBox *presentError(QWidget *window, const Error &error, std::function<void()> done = {});
};

} // namespace orvane::platform
