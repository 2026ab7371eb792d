#pragma once
// One formatting command as one undo step: opens an undo group of the editor's
// undo manager when made and, when it goes, names the step (when the command
// changed the text) and closes the group.
#include "platform/appkit/TextView.h"
#include "platform/foundation/UndoManager.h"

#include <QString>

namespace orvane {

class FormattingUndoGroup {
public:
    FormattingUndoGroup(platform::TextView &view, QString actionNameKey)
        : m_manager(view.undoManager()), m_actionNameKey(std::move(actionNameKey))
    {
        if (m_manager)
            m_manager->beginUndoGrouping();
    }
    ~FormattingUndoGroup()
    {
        if (!m_manager)
            return;
        if (m_changed)
            m_manager->setActionNameKey(m_actionNameKey);
        m_manager->endUndoGrouping();
    }
    FormattingUndoGroup(const FormattingUndoGroup &) = delete;
    FormattingUndoGroup &operator=(const FormattingUndoGroup &) = delete;

    void noteChange() { m_changed = true; }

private:
    platform::UndoManager *m_manager;
    QString m_actionNameKey;
    bool m_changed = false;
};

} // namespace orvane
