#pragma once
// Sends the commands of menus, shortcuts and other controls to the first target
// of a chain that implements them: the active document window's controller, then
// the application's controller. Commands never depend on which widget has focus.
//
// Validation: a menu validates its items just before it shows (items without a
// target are disabled, items may be retitled), and every command is validated
// again right before it runs, however it was triggered (menu, shortcut, key, hot
// key). While no menu is open, items stay enabled so that their shortcuts reach
// the dispatcher, which refuses what is not valid at that moment.
#include "CommandTarget.h"

#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QMenu;

namespace orvane::platform {

class CommandDispatcher : public QObject {
    Q_OBJECT
public:
    /// The targets in the order they are asked.
    using Chain = std::function<QList<CommandTarget *>()>;

    explicit CommandDispatcher(Chain chain, QObject *parent = nullptr);

    /// The first target of the chain that implements `command`; null when none.
    CommandTarget *targetForCommand(const QString &command) const;
    /// Enables `action` exactly when a target implements its command and allows it
    /// now; returns the new state. Actions without a command are left alone (true).
    bool validate(QAction *action) const;
    /// Validates `action`, then runs its command; false when refused or without target.
    bool dispatch(QAction *action, QObject *sender);
    /// Validates `command` like a menu item (a temporary one carrying it), then runs
    /// it; false when refused or without target.
    bool sendCommand(const QString &command, QObject *sender);

    /// Connects every action of `menu` and of its submenus: validation before the
    /// menu shows, dispatch when an item is triggered. Safe to call again after
    /// items were added.
    void attachMenu(QMenu *menu);
    /// Connects one action (dispatch when triggered). Idempotent.
    void attachAction(QAction *action);

signals:
    /// A command ran (after its target returned).
    void commandPerformed(const QString &command);

private:
    void validateMenu(QMenu *menu) const;
    static void enableMenu(QMenu *menu);

    Chain m_chain;
};

} // namespace orvane::platform
