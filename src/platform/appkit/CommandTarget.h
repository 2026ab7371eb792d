#pragma once
// Something that answers commands of menus, shortcuts and buttons by name: the
// command names are the actions' names, such as "saveDocument:". A target says
// which commands it implements, whether an item may run now (and may retitle it),
// and runs a command. Commands go to the active document window's controller
// first, then to the application's controller (CommandDispatcher).
#include <QHash>
#include <QString>

#include <functional>

class QAction;
class QObject;

namespace orvane::platform {

class CommandTarget {
public:
    virtual ~CommandTarget();

    /// Whether this target implements `command`.
    virtual bool respondsToCommand(const QString &command) const = 0;
    /// Whether `item` (whose command this target implements) may run now. A target
    /// may change the item's title here. Default: yes.
    virtual bool validateUserInterfaceItem(QAction *item);
    /// Runs `command`; `sender` is what asked (a menu item, a button, a timer…).
    virtual void performCommand(const QString &command, QObject *sender) = 0;
};

/// A table of named commands, for targets that keep their handlers by name.
class CommandTable {
public:
    using Handler = std::function<void(QObject *sender)>;

    void add(const QString &command, Handler handler) { m_handlers.insert(command, std::move(handler)); }
    bool contains(const QString &command) const { return m_handlers.contains(command); }
    /// Runs the handler of `command`; false when there is none.
    bool perform(const QString &command, QObject *sender) const;

private:
    QHash<QString, Handler> m_handlers;
};

} // namespace orvane::platform
