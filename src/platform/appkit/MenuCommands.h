#pragma once
// Menu items that carry a command: every QAction of the application's menus holds
// the name of its command ("saveDocument:") and, where other parts look items up
// by number (global shortcuts, items inserted at launch), a tag.
#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;
class QObject;

namespace orvane::platform::MenuCommands {

/// The command an action carries; a null string when none.
QString command(const QAction *action);
void setCommand(QAction *action, const QString &command);

/// The tag an action carries; 0 when none.
int tag(const QAction *action);
void setTag(QAction *action, int tag);

/// A new action titled `title` carrying `command` (and `tag`, `shortcut`), owned
/// by `parent`. It is not added to any menu.
QAction *makeAction(const QString &title, const QString &command, QObject *parent, int tag = 0,
                    const QKeySequence &shortcut = {});

/// The first action directly in `menu` (not in its submenus) with `tag`; null when none.
QAction *actionWithTag(const QMenu *menu, int tag);
/// The first action of `menu` or of its submenus, depth first, carrying `command`.
QAction *actionWithCommand(const QMenu *menu, const QString &command);

} // namespace orvane::platform::MenuCommands
