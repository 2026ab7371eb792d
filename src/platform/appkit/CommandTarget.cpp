/*
 * Supplies the default validation, which allows any item, and runs handlers that a CommandTable
 * looks up by name.
 */
#include "CommandTarget.h"

namespace orvane::platform {

CommandTarget::~CommandTarget() = default;

bool CommandTarget::validateUserInterfaceItem(QAction *)
{
    return true;
}

bool CommandTable::perform(const QString &command, QObject *sender) const
{
    const auto it = m_handlers.constFind(command);
    // An unknown command and an empty handler both give false.
    if (it == m_handlers.constEnd() || !it.value())
        return false;
    it.value()(sender);
    return true;
}

} // namespace orvane::platform
