#include "ChangeTracker.h"

namespace orvane::platform {

void ChangeTracker::apply(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Done:
        // The saved state was reachable only by redo; a new change clears redo.
        if (m_count < 0)
            m_lost = true;
        ++m_count;
        break;
    case ChangeKind::Undone:
        --m_count;
        break;
    case ChangeKind::Redone:
        ++m_count;
        break;
    case ChangeKind::Cleared:
        m_count = 0;
        m_lost = false;
        break;
    case ChangeKind::Autosaved:
        break;
    }
}

} // namespace orvane::platform
