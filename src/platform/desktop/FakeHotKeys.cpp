#include "FakeHotKeys.h"

namespace orvane::platform {

int FakeHotKeys::registerHotKey(int keyCode, quint32 modifiers, Identifier identifier, quint64 *reference)
{
    if (!m_supported)
        return UnsupportedError;
    if (keyCode < 0)
        return InvalidError;
    // Held-elsewhere combinations are refused before this object's own registrations are checked.
    if (m_heldElsewhere.contains(qMakePair(keyCode, modifiers)))
        return ExistsError;
    // A combination already registered here is refused whatever its identifier, so at most one
    // registration matches a press.
    for (const Registration &registration : std::as_const(m_registrations)) {
        if (registration.keyCode == keyCode && registration.modifiers == modifiers)
            return ExistsError;
    }
    // Handles start at 1 and are never reused, so 0 is never a valid reference.
    const quint64 handle = m_next++;
    m_registrations.insert(handle, {keyCode, modifiers, identifier});
    if (reference)
        *reference = handle;
    return NoError;
}

int FakeHotKeys::unregisterHotKey(quint64 reference)
{
    const auto found = m_registrations.find(reference);
    if (found == m_registrations.end())
        return InvalidError;
    // The id is recorded before the entry is erased; an unknown reference records nothing.
    m_unregisteredIds.append(found->identifier.id);
    m_registrations.erase(found);
    return NoError;
}

const FakeHotKeys::Registration *FakeHotKeys::registrationWithId(quint32 id) const
{
    // QMap iterates in handle order, so with duplicate ids the earliest registration is returned.
    for (const Registration &registration : m_registrations) {
        if (registration.identifier.id == id)
            return &registration;
    }
    return nullptr;
}

bool FakeHotKeys::press(int keyCode, quint32 modifiers)
{
    for (const Registration &registration : std::as_const(m_registrations)) {
        if (registration.keyCode == keyCode && registration.modifiers == modifiers) {
            // Emitted directly, so connected slots run before press() returns.
            emit hotKeyPressed(registration.identifier);
            return true;
        }
    }
    return false;
}

} // namespace orvane::platform
