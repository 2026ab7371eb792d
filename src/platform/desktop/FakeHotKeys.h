#pragma once
// A hot-key service for tests: it keeps the registrations in memory, refuses
// the combinations it is told another program holds, and "presses" a
// registered combination on request.
#include "HotKeys.h"

#include <QList>
#include <QMap>

namespace orvane::platform {

class FakeHotKeys final : public HotKeys {
    Q_OBJECT
public:
    struct Registration {
        int keyCode = -1;
        quint32 modifiers = 0;
        Identifier identifier;
    };

    explicit FakeHotKeys(QObject *parent = nullptr) : HotKeys(parent) {}

    bool isSupported() const override { return m_supported; }
    void setSupported(bool supported) { m_supported = supported; }
    /// Registrations of this combination fail with ExistsError from now on.
    void holdElsewhere(int keyCode, quint32 modifiers) { m_heldElsewhere.append({keyCode, modifiers}); }

    int registerHotKey(int keyCode, quint32 modifiers, Identifier identifier, quint64 *reference) override;
    int unregisterHotKey(quint64 reference) override;

    /// The live registrations by reference.
    const QMap<quint64, Registration> &registrations() const { return m_registrations; }
    /// The live registration under id `id`; none when there is none.
    const Registration *registrationWithId(quint32 id) const;
    /// Every unregistration, in order, by the id it had.
    const QList<quint32> &unregisteredIds() const { return m_unregisteredIds; }
    /// Presses the combination: true when a registration took it.
    bool press(int keyCode, quint32 modifiers);

private:
    QMap<quint64, Registration> m_registrations;
    QList<QPair<int, quint32>> m_heldElsewhere;
    QList<quint32> m_unregisteredIds;
    quint64 m_next = 1;
    bool m_supported = true;
};

} // namespace orvane::platform
