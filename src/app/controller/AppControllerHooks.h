#pragma once
// The places where parts of the program that come later plug into AppController:
// the preferences window, the About, contact-support and diagnostics windows, the
// insert-and-replace-tags palette and the selection reader. Each part sets its hook at start-up; an empty hook makes the
// command show an empty window (windows) or do nothing (the rest).
#include <QString>
#include <QVariantMap>

#include <functional>

class QObject;
class QWidget;

namespace orvane {

struct AppControllerHooks {
    /// Shows the preferences window; the sender is the AppController.
    std::function<void(QObject *sender)> showPreferences;
    /// The preferences window for window restoration, and the identifier it is
    /// restored under.
    std::function<QWidget *()> preferencesWindow;
    QString preferencesWindowIdentifier = QStringLiteral("Preferences");

    /// Show the About window, and run the contact-support and diagnostics windows.
    std::function<void()> showAbout;
    std::function<void()> showContactSupport;
    std::function<void()> showDiagnostics;

    /// Shows the insert-and-replace-tags palette.
    std::function<void(QObject *sender)> showInsertAndReplaceTagsWindow;

    /// Shows text from another program in the selection reader and reads it.
    std::function<void(const QString &text)> displayAndReadAloudText;
    /// Gives the front back to the program that was in front before a Services
    /// call; empty where the desktop lets no program do that.
    std::function<void()> reactivatePreviousApplication;
};

} // namespace orvane
