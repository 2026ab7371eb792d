#pragma once
// Global shortcuts on X11: each combination is grabbed on the root window
// (XGrabKey, through the program's own connection to the X server), also with
// Caps Lock and Num Lock, which would otherwise hide the combination; the key
// presses the grab delivers are picked out of the event stream by a native
// event filter. A grab the server refuses because another client holds the
// combination is reported as ExistsError, never silently dropped.
//
// The connection is the application's own (Qt's xcb platform) unless one is
// given; `isSupported()` is false without one.
#include "HotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QHash>

struct xcb_connection_t;

namespace orvane::platform {

class X11HotKeys final : public HotKeys, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    /// Over the application's X connection.
    explicit X11HotKeys(QObject *parent = nullptr);
    ~X11HotKeys() override;

    bool isSupported() const override { return m_connection != nullptr; }
    int registerHotKey(int keyCode, quint32 modifiers, Identifier identifier, quint64 *reference) override;
    int unregisterHotKey(quint64 reference) override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    /// The X modifier mask of the service's modifiers.
    static quint16 x11Modifiers(quint32 modifiers);

private:
    struct Grab {
        quint8 keycode = 0;
        quint16 modifiers = 0;
        Identifier identifier;
    };
    void ungrab(const Grab &grab, int variants);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    QHash<quint64, Grab> m_grabs;
    quint64 m_nextReference = 1;
};

} // namespace orvane::platform
