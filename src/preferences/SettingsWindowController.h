#pragma once
// The one preferences window of the process. It shows one tab at a time, chosen
// from a toolbar (Languages, Reading, Shortcuts, Restrictions), fits the window
// to the tab's height keeping the top edge in place, refreshes the tab from the
// settings store each time it is shown, and guards the window with the password
// lock. Every control writes its change into the settings store at once; there is
// no Apply step.
//
// The application gives the services once (setSharedServices) and then shows the
// window with sharedController()->showWindow(). Window restoration: the window's
// identifier is windowNibName(); encodeRestorableState() gives what to keep and
// restoreState() takes it back.
#include "PreferencesServices.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QAction;
class QActionGroup;
class QMainWindow;
class QStackedWidget;
class QToolBar;
class QToolButton;

namespace orvane {

class LanguagesTab;
class PasswordSheetRunner;
class ReadingTab;
class RestrictionsTab;
class ShortcutsTab;

class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    static inline const QString LanguagesItemIdentifier = QStringLiteral("LanguagesItemIdentifier");
    static inline const QString ReadingItemIdentifier = QStringLiteral("ReadingItemIdentifier");
    static inline const QString ShortcutsItemIdentifier = QStringLiteral("ShortcutsItemIdentifier");
    static inline const QString RestrictionsItemIdentifier = QStringLiteral("RestrictionsItemIdentifier");
    /// Known to the controller but never offered by the toolbar.
    static inline const QString WritingItemIdentifier = QStringLiteral("WritingItemIdentifier");
    static inline const QString SelectedTabIdentifierRestorableKey =
        QStringLiteral("SelectedTabIdentifierRestorableKey");
    static inline const QString HelpBook = QStringLiteral("OrvaneHelp");
    /// The settings key under which the window keeps its position between launches.
    static inline const QString FrameAutosaveKey = QStringLiteral("NSWindow Frame Preferences");
    static constexpr int ContentWidth = 675;

    /// What the shared controller is made with; call once before sharedController().
    static void setSharedServices(PreferencesServices services);
    /// The one controller, made on first use and kept until the application quits;
    /// null (and logged) before setSharedServices.
    static SettingsWindowController *sharedController();
    /// "Preferences": the identifier of the restored window.
    static QString windowNibName() { return QStringLiteral("Preferences"); }

    /// A controller with its own window (tests, and the shared one).
    explicit SettingsWindowController(PreferencesServices services, QObject *parent = nullptr);
    ~SettingsWindowController() override;

    QMainWindow *window() const { return m_window; }
    const PreferencesServices &services() const { return m_services; }

    /// Shows the window, runs the password check and refreshes the shown tab.
    void showWindow();
    void updateCurrentTabView();
    /// Stops a playing sample when the tab is not Languages, fits the window to
    /// the tab, refreshes it and updates the toolbar selection and the title. An
    /// empty identifier means the selected tab.
    void updateTabViewWithTabViewItem(const QString &identifier = QString());
    /// Width 675 and the tab's height; the window's frame size for an unknown identifier.
    QSize windowContentSizeForTabWithIdentifier(const QString &identifier) const;
    /// The action of every toolbar item: selects its tab.
    void toolbarItemDidClickedAction(const QString &identifier);
    /// Selects a tab as the tab view would (leaving the Shortcuts tab releases its controls).
    void selectTabViewItemWithIdentifier(const QString &identifier);
    QString selectedTabIdentifier() const;
    /// Allowed, default and selectable toolbar items, in this order.
    static QStringList toolbarItemIdentifiers();
    static bool validateToolbarItem(const QString &identifier);
    /// The toolbar item of an identifier; null for one the toolbar does not offer.
    QAction *toolbarItem(const QString &identifier) const;
    QString selectedToolbarItemIdentifier() const;
    QToolBar *toolbar() const { return m_toolbar; }
    void helpButtonDidClickedAction();

    /// The lock check: with the lock on and a password stored, shows the
    /// Restrictions tab and asks for the password; cancel closes the window, the
    /// recovery code turns the lock off and removes the password.
    void checkForPreferencesPassword();
    bool isCheckingPassword() const { return m_checkingPassword; }

    void windowDidResign();
    void windowDidBecome();
    void windowWillClose();

    QVariantMap encodeRestorableState() const;
    void restoreState(const QVariantMap &state);
    bool isWindowRestored() const { return m_isWindowRestored; }

    void setPasswordSheetRunner(std::unique_ptr<PasswordSheetRunner> runner);
    PasswordSheetRunner &passwordSheets();

    LanguagesTab *languagesTab() const { return m_languagesTab; }
    ReadingTab *readingTab() const { return m_readingTab; }
    ShortcutsTab *shortcutsTab() const { return m_shortcutsTab; }
    RestrictionsTab *restrictionsTab() const { return m_restrictionsTab; }

signals:
    /// The selected tab changed by the user: the window's restorable state changed.
    void restorableStateChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildToolbar();
    void fitWindowToContentSize(const QSize &contentSize);
    void refreshTab(const QString &identifier);
    void saveFrame();
    void restoreFrame();

    PreferencesServices m_services;
    QMainWindow *m_window = nullptr;
    QToolBar *m_toolbar = nullptr;
    QActionGroup *m_toolbarGroup = nullptr;
    QStackedWidget *m_tabView = nullptr;
    QToolButton *m_helpButton = nullptr;
    LanguagesTab *m_languagesTab = nullptr;
    ReadingTab *m_readingTab = nullptr;
    ShortcutsTab *m_shortcutsTab = nullptr;
    RestrictionsTab *m_restrictionsTab = nullptr;
    QWidget *m_writingTab = nullptr;
    QStringList m_tabIdentifiers; // the tab view's items, in order
    std::unique_ptr<PasswordSheetRunner> m_passwordSheets;
    bool m_isWindowRestored = false;
    bool m_checkingPassword = false;
    bool m_frameRestored = false;
};

} // namespace orvane
