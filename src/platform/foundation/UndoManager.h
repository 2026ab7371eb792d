#pragma once
// Undo and redo of model changes. After each change the model registers a closure
// that reverts it, naming the object it works on (its target). Closures registered
// while undoing form the redo step, those registered while redoing form the next
// undo step; any other registration starts a new history and clears redo.
//
// Grouping: with groupsByEvent (the default) the first registration opens a group
// that closes by itself when control returns to the Qt event loop, so everything
// one user action registers is undone at once. Explicit begin/endUndoGrouping nest
// inside that group. A group with nothing in it is dropped.
//
// Main thread only (the automatic close is a queued call on this object's thread).
// An object that registers closures capturing itself must call
// removeAllActionsWithTarget(this) before it dies.
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace orvane::platform {

class UndoManager : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit UndoManager(QObject *parent = nullptr);
    ~UndoManager() override;

    /// Records `action` as the way to revert the change just made to `target`.
    /// Ignored while registration is disabled.
    void registerUndo(const void *target, Action action);

    /// Names the step being built (the open group; while undoing or redoing, the
    /// step that will take the other way), or else the latest undo step. The text is
    /// shown as is. Ignored while registration is disabled.
    void setActionName(const QString &name);
    /// setActionName with the string-table text of `key`; an empty key does nothing.
    void setActionNameKey(const QString &key);

    bool canUndo() const;
    bool canRedo() const;
    /// Name of the step undo() or redo() would run; empty when none or unnamed.
    QString undoActionName() const;
    QString redoActionName() const;
    /// "Undo" / "Undo <name>" and "Redo" / "Redo <name>" for menus.
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;

    /// Closes the group opened in this event turn, then reverts the latest step.
    /// Does nothing while undoing or redoing or inside an explicit group.
    void undo();
    /// Runs the latest redo step.
    void redo();
    bool isUndoing() const { return m_state == State::Undoing; }
    bool isRedoing() const { return m_state == State::Redoing; }

    /// Explicit groups; they nest, and only the outermost one becomes a step.
    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return m_level; }
    bool groupsByEvent() const { return m_groupsByEvent; }
    /// Without grouping by event, a registration outside an explicit group is a step of its own.
    void setGroupsByEvent(bool on) { m_groupsByEvent = on; }

    /// Counted: registration works again after as many enables as disables.
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disabled == 0; }

    /// Forgets every step and any open group.
    void removeAllActions();
    /// Forgets every closure registered for `target`; steps left empty go away.
    void removeAllActionsWithTarget(const void *target);

signals:
    /// A group opened or closed at any level, and before each undo or redo.
    void checkpoint();
    /// An outermost group was opened.
    void didOpenUndoGroup();
    /// An outermost group holding at least one closure became an undo step.
    void didCloseUndoGroup();
    void willUndo();
    void didUndo();
    void willRedo();
    void didRedo();

private:
    enum class State { Normal, Undoing, Redoing };
    struct Step {
        const void *target = nullptr;
        Action action;
    };
    struct Group {
        QString name;
        std::vector<Step> steps;
    };

    void openOutermostGroup(bool automatic);
    void closeOutermostGroup();
    void scheduleAutomaticClose();
    /// Runs `group` backwards while in `state`, collecting the opposite step.
    void run(Group group, State state, std::vector<Group> &destination);

    std::vector<Group> m_undoStack;
    std::vector<Group> m_redoStack;
    Group m_open;           // the outermost group being filled (m_level > 0)
    Group m_building;       // the opposite step collected while undoing or redoing
    std::vector<Step> m_running; // closures of the step being undone or redone
    State m_state = State::Normal;
    int m_level = 0;
    int m_disabled = 0;
    bool m_groupsByEvent = true;
    bool m_automaticGroup = false; // the outermost group was opened by a registration
    bool m_closeScheduled = false;
};

} // namespace orvane::platform
