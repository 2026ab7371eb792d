#include "X11HotKeys.h"

#include "platform/appkit/KeyCodeTable.h"
#include "platform/foundation/Log.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cstdlib>
#include <memory>

namespace orvane::platform {

namespace {

// Caps Lock and Num Lock (Mod2 on every common layout) change the state of a key
// press: each combination is grabbed with and without them.
constexpr quint16 IgnoredModifiers[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr int VariantCount = int(std::size(IgnoredModifiers));
constexpr quint16 RelevantModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
// X's error code for a grab another client holds.
constexpr quint8 AccessErrorCode = 10;

/// The key code the server gives `keysym` (the first column that has it); 0 when none.
xcb_keycode_t keycodeForKeysym(xcb_connection_t *connection, xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, first, count), nullptr),
        &std::free);
    if (!mapping)
        return 0;
    const int columns = mapping->keysyms_per_keycode;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    for (int column = 0; column < columns; ++column) {
        for (int key = 0; key < count && key * columns + column < length; ++key) {
            if (keysyms[key * columns + column] == keysym)
                return xcb_keycode_t(first + key);
        }
    }
    return 0;
}

/// Waits until the server has handled every request sent so far, so that a
/// combination given back is free for other programs at once.
void roundTrip(xcb_connection_t *connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

X11HotKeys::X11HotKeys(QObject *parent) : HotKeys(parent)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    m_connection = x11->connection();
    // Grabs go on the first screen's root window: desktops with several X
    // screens (not monitors) are rare.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKeys::~X11HotKeys()
{
    if (!m_connection)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const Grab &grab : std::as_const(m_grabs))
        ungrab(grab, VariantCount);
    roundTrip(m_connection);
}

quint16 X11HotKeys::x11Modifiers(quint32 modifiers)
{
    quint64 flags = 0;
    if (modifiers & ShiftModifier)
        flags |= KeyCodeTable::ShiftMask;
    if (modifiers & CommandModifier)
        flags |= KeyCodeTable::CommandMask;
    if (modifiers & OptionModifier)
        flags |= KeyCodeTable::OptionMask;
    if (modifiers & ControlModifier)
        flags |= KeyCodeTable::ControlMask;
    return quint16(KeyCodeTable::x11ModifiersFromFlags(flags));
}

int X11HotKeys::registerHotKey(int keyCode, quint32 modifiers, Identifier identifier, quint64 *reference)
{
    if (!m_connection)
        return UnsupportedError;
    const quint32 keysym = KeyCodeTable::keysymForKeyCode(keyCode);
    const xcb_keycode_t keycode = keysym ? keycodeForKeysym(m_connection, keysym) : 0;
    if (!keycode)
        return InvalidError;
    Grab grab{quint8(keycode), x11Modifiers(modifiers), identifier};
    // The grabs are checked one by one: a refusal names the variant that failed,
    // and the ones made before it are taken back.
    for (int variant = 0; variant < VariantCount; ++variant) {
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(m_connection, 1, m_root, grab.modifiers | IgnoredModifiers[variant], grab.keycode,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(m_connection, cookie),
                                                                          &std::free);
        if (error) {
            ungrab(grab, variant);
            roundTrip(m_connection);
            OV_LOG(QStringLiteral("The shortcut with key code %1 cannot be grabbed (X error %2).")
                       .arg(keyCode)
                       .arg(error->error_code));
            return error->error_code == AccessErrorCode ? ExistsError : InvalidError;
        }
    }
    const quint64 handle = m_nextReference++;
    m_grabs.insert(handle, grab);
    if (reference)
        *reference = handle;
    return NoError;
}

int X11HotKeys::unregisterHotKey(quint64 reference)
{
    const auto found = m_grabs.find(reference);
    if (found == m_grabs.end())
        return InvalidError;
    ungrab(*found, VariantCount);
    roundTrip(m_connection);
    m_grabs.erase(found);
    return NoError;
}

void X11HotKeys::ungrab(const Grab &grab, int variants)
{
    for (int variant = 0; variant < variants; ++variant)
        xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers | IgnoredModifiers[variant]);
}

bool X11HotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || m_grabs.isEmpty())
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const quint8 type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
    if (key->root != m_root)
        return false;
    const quint16 state = key->state & RelevantModifiers;
    for (const Grab &grab : std::as_const(m_grabs)) {
        if (grab.keycode != key->detail || grab.modifiers != state)
            continue;
        // The release of a grabbed combination is ours too, but only a press counts.
        if (type == XCB_KEY_PRESS)
            emit hotKeyPressed(grab.identifier);
        return true;
    }
    return false;
}

} // namespace orvane::platform
