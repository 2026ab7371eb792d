/*
 * Keeps the undo and redo stacks as groups of closures, along with the grouping state around them.
 * A registration goes into m_open while a group is open (m_level > 0), or into m_building while
 * run() replays a step. Closing the outermost group pushes m_open onto the undo stack, and run()
 * pushes m_building onto the opposite stack. With grouping by event, the first registration opens
 * an automatic group, and a zero-delay timer on this object closes it once control returns to the
 * event loop. undo() and redo() refuse to start while a step is running, so only one step replays
 * at a time.
 */
#include "UndoManager.h"

#include "Localization.h"
#include "Log.h"

#include <QTimer>

#include <algorithm>

namespace orvane::platform {

UndoManager::UndoManager(QObject *parent)
    : QObject(parent)
{
}

UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(const void *target, Action action)
{
    // Disabled registration and empty closures are dropped before any group opens, so neither
    // creates a step nor clears redo.
    if (m_disabled > 0 || !action)
        return;
    // While a step replays, the closure joins the opposite step being collected, and the redo
    // stack is left alone.
    if (m_state != State::Normal) {
        m_building.steps.push_back(Step{target, std::move(action)});
        return;
    }
    // With groupsByEvent off and no group open, each registration gets a group of its own that
    // closes at once: two registrations give two undo steps.
    const bool ownStep = m_level == 0 && !m_groupsByEvent;
    if (m_level == 0)
        openOutermostGroup(m_groupsByEvent);
    // A new change makes whatever could be redone obsolete.
    m_redoStack.clear();
    m_open.steps.push_back(Step{target, std::move(action)});
    if (ownStep)
        endUndoGrouping();
}

void UndoManager::setActionName(const QString &name)
{
    if (m_disabled > 0)
        return;
    // The name goes to the step being collected, else the open group, else the latest undo step;
    // with none of these it is dropped.
    if (m_state != State::Normal)
        m_building.name = name;
    else if (m_level > 0)
        m_open.name = name;
    else if (!m_undoStack.empty())
        m_undoStack.back().name = name;
}

void UndoManager::setActionNameKey(const QString &key)
{
    if (!key.isEmpty())
        setActionName(localized(key));
}

bool UndoManager::canUndo() const
{
    // An open group with closures counts, because undo() closes it before reverting.
    return !m_undoStack.empty() || (m_level > 0 && !m_open.steps.empty());
}

bool UndoManager::canRedo() const
{
    return !m_redoStack.empty();
}

QString UndoManager::undoActionName() const
{
    // This matches undo(), which closes the open group and then reverts it as the latest step.
    if (m_level > 0 && !m_open.steps.empty())
        return m_open.name;
    return m_undoStack.empty() ? QString() : m_undoStack.back().name;
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back().name;
}

QString UndoManager::undoMenuItemTitle() const
{
    const QString name = undoActionName();
    const QString title = localized(QStringLiteral("Undo"));
    return name.isEmpty() ? title : title + QLatin1Char(' ') + name;
}

QString UndoManager::redoMenuItemTitle() const
{
    const QString name = redoActionName();
    const QString title = localized(QStringLiteral("Redo"));
    return name.isEmpty() ? title : title + QLatin1Char(' ') + name;
}

void UndoManager::undo()
{
    if (m_state != State::Normal) {
        OV_LOG(QStringLiteral("UndoManager: undo requested while undoing or redoing; ignored."));
        return;
    }
    // Level 1 is the outermost group alone and can be closed here; a deeper level means an
    // explicit group is still open inside it.
    if (m_level > 1) {
        OV_LOG(QStringLiteral("UndoManager: undo requested inside an explicit undo group; ignored."));
        return;
    }
    if (m_level == 1)
        endUndoGrouping();
    // Closing an empty group adds nothing, so there may still be no step to undo.
    if (m_undoStack.empty())
        return;
    emit checkpoint();
    emit willUndo();
    // The step leaves the stack before it runs; its closures live in m_running while it runs.
    Group group = std::move(m_undoStack.back());
    m_undoStack.pop_back();
    run(std::move(group), State::Undoing, m_redoStack);
    emit didUndo();
}

void UndoManager::redo()
{
    if (m_state != State::Normal) {
        OV_LOG(QStringLiteral("UndoManager: redo requested while undoing or redoing; ignored."));
        return;
    }
    if (m_redoStack.empty())
        return;
    emit checkpoint();
    emit willRedo();
    Group group = std::move(m_redoStack.back());
    m_redoStack.pop_back();
    run(std::move(group), State::Redoing, m_undoStack);
    emit didRedo();
}

void UndoManager::run(Group group, State state, std::vector<Group> &destination)
{
    m_state = state;
    // The opposite step inherits the name, so undoing "Typing" gives a redo step named "Typing".
    m_building = Group{group.name, {}};
    m_running = std::move(group.steps);
    // Backwards: the latest change is reverted first. The list may shrink or lose
    // closures while running (removeAllActions…), so re-check on every turn.
    for (std::size_t i = m_running.size(); i-- > 0;) {
        // removeAllActions clears m_running from inside a closure, so the index can be past the
        // end; such turns are skipped.
        if (i >= m_running.size())
            continue;
        // The action runs from a local copy, since a closure may null its own slot or clear
        // m_running while it runs.
        const Action action = m_running[i].action;
        if (action)
            action();
    }
    m_running.clear();
    m_state = State::Normal;
    // A step whose closures registered nothing leaves no opposite step.
    if (!m_building.steps.empty())
        destination.push_back(std::move(m_building));
    m_building = Group{};
}

void UndoManager::beginUndoGrouping()
{
    // m_level is not raised here, and the matching endUndoGrouping returns under the same test.
    if (m_state != State::Normal)
        return; // groups made while undoing or redoing join the step being collected
    if (m_level == 0) {
        openOutermostGroup(m_groupsByEvent);
        // Grouping by event: the explicit group nests in the event's group, so that
        // it and the other changes of this event turn make one step.
        if (m_automaticGroup)
            ++m_level;
    } else {
        ++m_level;
    }
    emit checkpoint();
}

void UndoManager::endUndoGrouping()
{
    if (m_state != State::Normal)
        return;
    if (m_level == 0) {
        OV_LOG(QStringLiteral("UndoManager: endUndoGrouping without a matching beginUndoGrouping; ignored."));
        return;
    }
    --m_level;
    emit checkpoint();
    // Back at level 1 under an automatic group, the close is queued again, because an earlier
    // firing skipped it while the explicit group was open.
    if (m_level == 0)
        closeOutermostGroup();
    else if (m_level == 1 && m_automaticGroup)
        scheduleAutomaticClose();
}

void UndoManager::openOutermostGroup(bool automatic)
{
    m_open = Group{};
    m_level = 1;
    m_automaticGroup = automatic;
    if (automatic)
        scheduleAutomaticClose();
    emit didOpenUndoGroup();
}

void UndoManager::closeOutermostGroup()
{
    m_level = 0;
    m_automaticGroup = false;
    Group group = std::move(m_open);
    m_open = Group{};
    // An empty group is dropped without didCloseUndoGroup.
    if (group.steps.empty())
        return;
    m_undoStack.push_back(std::move(group));
    emit didCloseUndoGroup();
}

void UndoManager::scheduleAutomaticClose()
{
    // At most one close is pending at a time.
    if (m_closeScheduled)
        return;
    m_closeScheduled = true;
    // The timer is bound to this object, so it does not fire after the manager is destroyed.
    QTimer::singleShot(0, this, [this] {
        m_closeScheduled = false;
        // An explicit group still open keeps the event's group open until it ends.
        if (m_automaticGroup && m_level == 1)
            endUndoGrouping();
    });
}

void UndoManager::disableUndoRegistration()
{
    ++m_disabled;
}

void UndoManager::enableUndoRegistration()
{
    if (m_disabled == 0) {
        OV_LOG(QStringLiteral("UndoManager: enableUndoRegistration without a matching disable; ignored."));
        return;
    }
    --m_disabled;
}

void UndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    m_open = Group{};
    // m_state is untouched, so a running step finishes its loop, skipping the cleared entries.
    m_building.steps.clear();
    m_running.clear();
    m_level = 0;
    m_automaticGroup = false;
}

void UndoManager::removeAllActionsWithTarget(const void *target)
{
    auto strip = [target](std::vector<Step> &steps) {
        steps.erase(std::remove_if(steps.begin(), steps.end(), [target](const Step &s) { return s.target == target; }),
                    steps.end());
    };
    auto stripStack = [&](std::vector<Group> &stack) {
        for (Group &group : stack)
            strip(group.steps);
        // Groups emptied by the strip are removed, so canUndo and canRedo do not report steps that
        // would do nothing.
        stack.erase(std::remove_if(stack.begin(), stack.end(), [](const Group &g) { return g.steps.empty(); }),
                    stack.end());
    };
    stripStack(m_undoStack);
    stripStack(m_redoStack);
    strip(m_open.steps);
    strip(m_building.steps);
    // Closures of the running step keep their places; the ones for the target are
    // emptied so they are skipped.
    for (Step &step : m_running) {
        if (step.target == target)
            step.action = nullptr;
    }
}

} // namespace orvane::platform
