#pragma once
// Undo of the text changes a text view makes. Before each change the view hands the
// range about to change and the replacement; this records the replaced text (with
// its attributes) and the range the new text will take, and registers with the
// document's undo manager a closure that puts the old text back through the view,
// which records the opposite change in turn (redo). A run of typing (and of
// backspacing within it) stays one undo step: later keystrokes extend the record of
// the first until the caret moves, another change is registered or undo runs.
#include "platform/foundation/AttributedString.h"

#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace orvane::platform {

class TextStorage;
class UndoManager;

class TextEditUndo {
public:
    enum class Kind { Other, Typing, DeleteBackward };
    /// Puts `original` back over `range` of `storage`; the view's undo path.
    using Revert = std::function<void(const TextStorage *storage, Range range, const AttributedString &original,
                                      const QString &actionName)>;

    TextEditUndo(const void *target, Revert revert);
    ~TextEditUndo();
    TextEditUndo(const TextEditUndo &) = delete;
    TextEditUndo &operator=(const TextEditUndo &) = delete;

    void setUndoManager(UndoManager *manager);
    UndoManager *undoManager() const { return m_manager; }

    /// Records the change about to replace `range` of `storage` with `replacement`
    /// (null: attributes only) and names the step with the string-table key `actionKey`.
    void recordChange(const TextStorage &storage, Range range, const QString &replacement, Kind kind,
                      const QString &actionKey);
    /// Ends the current run of typing.
    void breakCoalescing() { m_typing.reset(); }

private:
    struct Record {
        const TextStorage *storage = nullptr; // identifies the text; never dereferenced here
        Range newRange;
        AttributedString original;
        QString actionName;
    };
    bool coalesce(const TextStorage &storage, Range range, const QString &replacement, Kind kind);

    const void *m_target;
    Revert m_revert;
    QPointer<UndoManager> m_manager;
    std::shared_ptr<Record> m_typing;
    bool m_registering = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace orvane::platform
