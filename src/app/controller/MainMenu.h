#pragma once
// The application's main menu, built in code. Every item carries its command name
// (and a tag where other parts find items by number: the reading commands that
// global shortcuts mirror, the tag commands inserted at launch). The menus are
// made once; every document window shows them in its own menu bar, so a change
// (an inserted item, a new title) shows in every window.
//
// Menus, in order: File, Edit, Tags, View, Reading, Window, Help. The Tags menu
// (the third) holds the item tagged 30220 after which the launch inserts the
// insert-and-replace and remove-all-tags items, then the Insert Tag submenu (one
// item per tag class) and the switch that enables or disables every tag.
#include <QKeySequence>
#include <QList>
#include <QObject>

class QAction;
class QMenu;
class QMenuBar;

namespace orvane {

namespace platform {
class CommandDispatcher;
class DocumentCoordinator;
class RecentDocumentsMenu;
} // namespace platform

class MainMenu : public QObject {
    Q_OBJECT
public:
    /// Builds the menus; their items are dispatched through `dispatcher`. The Open
    /// Recent submenu lists the documents of `coordinator` (none without one).
    MainMenu(platform::CommandDispatcher &dispatcher, platform::DocumentCoordinator *coordinator,
             QObject *parent = nullptr);
    ~MainMenu() override;

    /// The top-level menus, in order.
    const QList<QMenu *> &menus() const { return m_menus; }
    /// The top-level menu at `index`; null outside.
    QMenu *menuAt(int index) const { return m_menus.value(index); }
    /// Adds the menus to `bar` (a window's menu bar).
    void installInto(QMenuBar *bar) const;

    /// The first item, in any menu, carrying `command`; null when none.
    QAction *actionForCommand(const QString &command) const;
    /// The first item directly in one of the top-level menus with `tag`; null when none.
    QAction *actionWithTag(int tag) const;

private:
    QMenu *addMenu(const QString &titleKey);
    QAction *addItem(QMenu *menu, const QString &titleKey, const QString &command, int tag = 0,
                     const QKeySequence &shortcut = {});
    void buildFileMenu(platform::DocumentCoordinator *coordinator);
    void buildEditMenu();
    void buildTagsMenu();
    void buildViewMenu();
    void buildReadingMenu();
    void buildWindowMenu();
    void buildHelpMenu();
    void rebuildWindowList(QMenu *menu);

    platform::CommandDispatcher &m_dispatcher;
    QList<QMenu *> m_menus;
    platform::RecentDocumentsMenu *m_recent = nullptr;
};

} // namespace orvane
