/*
 * Stores a command name and an integer tag on QActions as dynamic properties and finds actions in
 * menus by either; an action lacking a property reads back a null string or tag 0, which is how
 * "none" is told apart.
 */
#include "MenuCommands.h"

#include <QAction>
#include <QMenu>

namespace orvane::platform::MenuCommands {

namespace {
constexpr const char *CommandProperty = "orvaneCommand";
constexpr const char *TagProperty = "orvaneTag";
} // namespace

QString command(const QAction *action)
{
    return action ? action->property(CommandProperty).toString() : QString();
}

// The command also becomes the object name unless one is already set, so the action can be found
// by name.
void setCommand(QAction *action, const QString &command)
{
    action->setProperty(CommandProperty, command);
    if (action->objectName().isEmpty())
        action->setObjectName(command);
}

int tag(const QAction *action)
{
    return action ? action->property(TagProperty).toInt() : 0;
}

void setTag(QAction *action, int tag)
{
    action->setProperty(TagProperty, tag);
}

// A zero tag is not stored at all, which reads back the same as tag 0.
QAction *makeAction(const QString &title, const QString &command, QObject *parent, int tag,
                    const QKeySequence &shortcut)
{
    auto *action = new QAction(title, parent);
    setCommand(action, command);
    if (tag != 0)
        setTag(action, tag);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

QAction *actionWithTag(const QMenu *menu, int wanted)
{
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (tag(action) == wanted)
            return action;
    }
    return nullptr;
}

// Descends into the submenu of each action before trying the next action; plain actions have no
// menu, and the null check ends that branch.
QAction *actionWithCommand(const QMenu *menu, const QString &wanted)
{
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (command(action) == wanted)
            return action;
        if (QAction *inner = actionWithCommand(action->menu(), wanted))
            return inner;
    }
    return nullptr;
}

} // namespace orvane::platform::MenuCommands
