#pragma once
// The places where parts of the program that come later plug into AppController:
// the preferences window, the About, contact-support and diagnostics windows, the
// insert-and-replace-tags palette and the global shortcuts. Each part sets its hook at start-up; an empty hook makes the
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

    /// Registers every active global shortcut of the settings; applies one changed
    /// entry; applies them all again after a revert to the defaults.
    std::function<void()> updateHotKeys;
    std::function<void(const QVariantMap &entry)> applyHotKey;
    std::function<void()> resetAllHotKeys;
};

} // namespace orvane
