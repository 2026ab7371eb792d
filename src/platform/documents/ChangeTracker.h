#pragma once
// How far a document has moved from one saved state, counted in undo steps.
// Undo and redo move towards or away from it; a new change made while the saved
// state lies in the redo history makes that state unreachable, so the document
// stays edited until the next save.
#include <cstdint>

namespace orvane::platform {

/// The kinds of change a document is told about.
enum class ChangeKind {
    Done,      ///< a new change (or an undo step closed)
    Undone,    ///< one undo step reverted
    Redone,    ///< one undo step re-applied
    Cleared,   ///< the document now matches its file (saved or reverted)
    Autosaved, ///< the current state was autosaved (the document stays edited)
};

class ChangeTracker {
public:
    /// Applies Done, Undone, Redone or Cleared; Autosaved is not this tracker's business.
    void apply(ChangeKind kind);
    /// Forgets the way back: the state counted from can no longer be reached.
    void invalidate() { m_lost = true; }
    /// True when the content matches the state this tracker counts from.
    bool isClean() const { return m_count == 0 && !m_lost; }

private:
    int64_t m_count = 0;
    bool m_lost = false;
};

} // namespace orvane::platform
