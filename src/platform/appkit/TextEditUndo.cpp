/*
 * Turns each text change into an undo record whose closure, registered under m_target, hands the
 * saved original to the view's revert function. The closure and m_typing share the record, so
 * folding a later keystroke into the latest record changes what that undo step restores.
 */
#include "TextEditUndo.h"

#include "platform/foundation/Localization.h"
#include "platform/foundation/TextStorage.h"
#include "platform/foundation/UndoManager.h"

namespace orvane::platform {

TextEditUndo::TextEditUndo(const void *target, Revert revert) : m_target(target), m_revert(std::move(revert)) {}

TextEditUndo::~TextEditUndo() { setUndoManager(nullptr); }

void TextEditUndo::setUndoManager(UndoManager *manager)
{
    if (manager == m_manager)
        return;
    for (const auto &c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
    // The old manager's actions for this target are dropped, so none of its undo steps reaches
    // this view's revert afterwards.
    if (m_manager)
        m_manager->removeAllActionsWithTarget(m_target);
    m_manager = manager;
    m_typing.reset();
    if (!manager)
        return;
    // Anything else registered, undone or redone ends the typing run: its record is
    // no longer the latest step.
    m_connections << QObject::connect(manager, &UndoManager::didOpenUndoGroup, [this] {
        // A group opened by this object's own registration does not end the run.
        if (!m_registering)
            m_typing.reset();
    });
    m_connections << QObject::connect(manager, &UndoManager::willUndo, [this] { m_typing.reset(); });
    m_connections << QObject::connect(manager, &UndoManager::willRedo, [this] { m_typing.reset(); });
}

bool TextEditUndo::coalesce(const TextStorage &storage, Range range, const QString &replacement, Kind kind)
{
    if (!m_typing || m_manager->isUndoing() || m_manager->isRedoing())
        return false;
    Record &r = *m_typing;
    // For example, a run with newRange {10,1} and a keystroke inserting at 11 becomes {10,2}, and
    // its undo then removes both characters.
    if (kind == Kind::Typing && range.length == 0 && range.location == r.newRange.end()) {
        r.newRange.length += uint64_t(replacement.size());
        return true;
    }
    if (kind == Kind::DeleteBackward && range.length > 0 && range.end() == r.newRange.end()) {
        if (range.location >= r.newRange.location) {
            r.newRange.length -= range.length;
        } else {
            AttributedString before = storage.attributedString().attributedSubstring(
                Range{range.location, r.newRange.location - range.location});
            before.append(r.original);
            r.original = before;
            r.newRange = Range{range.location, 0};
        }
        return true;
    }
    return false;
}

void TextEditUndo::recordChange(const TextStorage &storage, Range range, const QString &replacement, Kind kind,
                                const QString &actionKey)
{
    if (!m_manager || !m_manager->isUndoRegistrationEnabled())
        return;
    if (kind != Kind::Other && coalesce(storage, range, replacement, kind))
        return;
    auto record = std::make_shared<Record>();
    record->storage = &storage;
    record->original = storage.attributedString().attributedSubstring(range);
    // A null replacement only changes attributes, so the range keeps its length.
    record->newRange = Range{range.location, replacement.isNull() ? range.length : uint64_t(replacement.size())};
    record->actionName = actionKey.isEmpty() ? QString() : localized(actionKey);
    m_registering = true;
    m_manager->registerUndo(m_target, [revert = m_revert, record] {
        revert(record->storage, record->newRange, record->original, record->actionName);
    });
    if (!record->actionName.isEmpty())
        m_manager->setActionName(record->actionName);
    m_registering = false;
    // Changes made while the manager undoes or redoes start no run, and an Other change ends the
    // current one.
    const bool typingRun = kind != Kind::Other && !m_manager->isUndoing() && !m_manager->isRedoing();
    m_typing = typingRun ? record : nullptr;
}

} // namespace orvane::platform
