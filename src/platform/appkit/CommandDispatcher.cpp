/*
 * Routes named commands to the first target in the chain that responds to them, calling the chain
 * afresh on every lookup. attachMenu marks each menu and action with a dynamic property so it is
 * connected only once. A menu validates its items on aboutToShow and re-enables its command items
 * on aboutToHide. dispatch and sendCommand validate again right before performCommand, and emit
 * commandPerformed only after it returns.
 */
#include "CommandDispatcher.h"

#include "MenuCommands.h"

#include <QAction>
#include <QMenu>

namespace orvane::platform {

namespace {
// Set to true on each menu and action once it is connected, so repeated attach calls add no
// duplicate connections.
constexpr const char *AttachedProperty = "orvaneDispatched";
} // namespace

CommandDispatcher::CommandDispatcher(Chain chain, QObject *parent) : QObject(parent), m_chain(std::move(chain)) {}

// Chain order gives priority. For a chain {window, app} where only app responds to
// "saveDocument:", this returns app. An empty command or an unset chain returns null without
// calling anything.
CommandTarget *CommandDispatcher::targetForCommand(const QString &command) const
{
    if (command.isEmpty() || !m_chain)
        return nullptr;
    const QList<CommandTarget *> targets = m_chain();
    for (CommandTarget *target : targets) {
        if (target && target->respondsToCommand(command))
            return target;
    }
    return nullptr;
}

bool CommandDispatcher::validate(QAction *action) const
{
    const QString command = MenuCommands::command(action);
    if (command.isEmpty())
        return true;
    CommandTarget *target = targetForCommand(command);
    // No target means disabled. The target may also retitle the action here.
    const bool enabled = target && target->validateUserInterfaceItem(action);
    action->setEnabled(enabled);
    return enabled;
}

bool CommandDispatcher::dispatch(QAction *action, QObject *sender)
{
    const QString command = MenuCommands::command(action);
    CommandTarget *target = targetForCommand(command);
    if (!target)
        return false;
    // Validation may disable the item; it stays usable for its shortcut afterwards.
    const bool wasEnabled = action->isEnabled();
    const bool valid = target->validateUserInterfaceItem(action);
    action->setEnabled(wasEnabled);
    if (!valid)
        return false;
    target->performCommand(command, sender);
    emit commandPerformed(command);
    return true;
}

bool CommandDispatcher::sendCommand(const QString &command, QObject *sender)
{
    // A temporary stack action carrying the command, so that targets validate a sent command the
    // same way as a menu item.
    QAction item;
    MenuCommands::setCommand(&item, command);
    CommandTarget *target = targetForCommand(command);
    if (!target || !target->validateUserInterfaceItem(&item))
        return false;
    target->performCommand(command, sender);
    emit commandPerformed(command);
    return true;
}

void CommandDispatcher::attachAction(QAction *action)
{
    if (!action || action->property(AttachedProperty).toBool())
        return;
    action->setProperty(AttachedProperty, true);
    // An item that opens a submenu is not dispatched itself. Its submenu is attached instead.
    if (QMenu *submenu = action->menu()) {
        attachMenu(submenu);
        return;
    }
    if (MenuCommands::command(action).isEmpty())
        return;
    connect(action, &QAction::triggered, this, [this, action] { dispatch(action, action); });
}

void CommandDispatcher::attachMenu(QMenu *menu)
{
    if (!menu)
        return;
    // Signals are connected only the first time, but the loop below runs on every call, so actions
    // added later still get attached.
    if (!menu->property(AttachedProperty).toBool()) {
        menu->setProperty(AttachedProperty, true);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
        // After the menu hides, command items are enabled again so that their shortcuts reach
        // dispatch.
        connect(menu, &QMenu::aboutToHide, this, [menu] { enableMenu(menu); });
    }
    for (QAction *action : menu->actions())
        attachAction(action);
}

void CommandDispatcher::validateMenu(QMenu *menu) const
{
    // Items added since the menu was attached are connected now.
    const_cast<CommandDispatcher *>(this)->attachMenu(menu);
    for (QAction *action : menu->actions()) {
        // Separators and submenu items are skipped; a submenu validates its own items when it is
        // about to show.
        if (!action->isSeparator() && !action->menu())
            validate(action);
    }
}

void CommandDispatcher::enableMenu(QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        if (!MenuCommands::command(action).isEmpty())
            action->setEnabled(true);
    }
}

} // namespace orvane::platform
