// Global shortcuts grabbed on a real X server: a combination pressed through
// XTest (as another program's keyboard would) reaches the program, also with
// Caps Lock or Num Lock on; a combination another client holds is refused and
// leaves nothing of ours grabbed; an ended registration hears nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include "platform/desktop/X11HotKeys.h"
#include "support/TestSupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <initializer_list>

using namespace orvane::platform;
using orvane::test::runUntil;

namespace {

constexpr int KeyCodeP = 35;
constexpr int KeyCodeO = 31;
constexpr quint32 CommandOption = HotKeys::CommandModifier | HotKeys::OptionModifier;

void runFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

/// Another client of the X server: the keyboard XTest drives, or a program
/// holding a grab.
class OtherClient {
public:
    OtherClient() : m_display(XOpenDisplay(nullptr)) {}
    ~OtherClient()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }
    Display *display() const { return m_display; }

    /// Holds `modifiers`, taps `key`, lets go.
    void press(std::initializer_list<KeySym> modifiers, KeySym key)
    {
        for (KeySym modifier : modifiers)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, modifier), True, 0);
        tap(key, modifiers.size() == 0);
        for (KeySym modifier : modifiers)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, modifier), False, 0);
        XSync(m_display, False);
    }
    void tap(KeySym key, bool sync = true)
    {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), True, 0);
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), False, 0);
        if (sync)
            XSync(m_display, False);
    }

    /// Grabs `key` with `modifiers` on the root window; false when the server refused.
    bool grab(KeySym key, unsigned modifiers)
    {
        s_refused = false;
        XErrorHandler previous = XSetErrorHandler([](Display *, XErrorEvent *event) {
            if (event->error_code == BadAccess)
                s_refused = true;
            return 0;
        });
        XGrabKey(m_display, XKeysymToKeycode(m_display, key), modifiers, DefaultRootWindow(m_display), True,
                 GrabModeAsync, GrabModeAsync);
        XSync(m_display, False);
        XSetErrorHandler(previous);
        return !s_refused;
    }

private:
    static inline bool s_refused = false;
    Display *m_display;
};

} // namespace

TEST(X11HotKeys, aGrabbedCombinationArrivesWithItsIdentifierAlsoWithCapsLockOrNumLock)
{
    X11HotKeys keys;
    ASSERT_TRUE(keys.isSupported()) << "runs on the X11 platform";
    OtherClient keyboard;
    ASSERT_TRUE(keyboard.isOpen());
    QSignalSpy pressed(&keys, &HotKeys::hotKeyPressed);
    quint64 reference = 0;
    ASSERT_EQ(keys.registerHotKey(KeyCodeP, CommandOption, {0x48744B79, 7}, &reference), HotKeys::NoError);

    keyboard.press({XK_Control_L, XK_Alt_L}, XK_p);
    ASSERT_TRUE(runUntil([&] { return pressed.size() == 1; }));
    const auto identifier = pressed[0][0].value<HotKeys::Identifier>();
    EXPECT_EQ(identifier.signature, 0x48744B79u);
    EXPECT_EQ(identifier.id, 7u);

    for (KeySym lock : {XK_Caps_Lock, XK_Num_Lock}) {
        keyboard.tap(lock); // on
        keyboard.press({XK_Control_L, XK_Alt_L}, XK_p);
        keyboard.tap(lock); // off again
        EXPECT_TRUE(runUntil([&] { return pressed.size() == (lock == XK_Caps_Lock ? 2 : 3); }))
            << XKeysymToString(lock);
    }

    // Other modifiers are another combination, not ours.
    keyboard.press({XK_Control_L}, XK_p);
    keyboard.press({XK_Control_L, XK_Alt_L, XK_Shift_L}, XK_p);
    runFor(300);
    EXPECT_EQ(pressed.size(), 3);

    EXPECT_EQ(keys.unregisterHotKey(reference), HotKeys::NoError);
    keyboard.press({XK_Control_L, XK_Alt_L}, XK_p);
    runFor(300);
    EXPECT_EQ(pressed.size(), 3) << "an ended registration hears nothing";
    EXPECT_EQ(keys.unregisterHotKey(reference), HotKeys::InvalidError);
}

TEST(X11HotKeys, aCombinationAnotherProgramHoldsIsRefusedAndNothingOfOursStaysGrabbed)
{
    X11HotKeys keys;
    ASSERT_TRUE(keys.isSupported());
    OtherClient other;
    ASSERT_TRUE(other.isOpen());
    // The other program holds only the Num Lock variant: our first grabs succeed
    // before the refusal, and must be taken back.
    ASSERT_TRUE(other.grab(XK_o, ControlMask | Mod1Mask | Mod2Mask));
    quint64 reference = 0;
    EXPECT_EQ(keys.registerHotKey(KeyCodeO, CommandOption, {0x48744B79, 2}, &reference), HotKeys::ExistsError);
    EXPECT_TRUE(other.grab(XK_o, ControlMask | Mod1Mask)) << "the plain variant was given back";
    EXPECT_TRUE(other.grab(XK_o, ControlMask | Mod1Mask | LockMask)) << "the Caps Lock variant was given back";

    // A key the table does not know is refused as malformed.
    EXPECT_EQ(keys.registerHotKey(10, CommandOption, {0x48744B79, 3}, &reference), HotKeys::InvalidError);
}

TEST(X11HotKeys, endingTheServiceGivesEveryGrabBack)
{
    OtherClient other;
    ASSERT_TRUE(other.isOpen());
    {
        X11HotKeys keys;
        quint64 reference = 0;
        ASSERT_EQ(keys.registerHotKey(KeyCodeP, HotKeys::ControlModifier | HotKeys::ShiftModifier, {1, 1}, &reference),
                  HotKeys::NoError);
        EXPECT_FALSE(other.grab(XK_p, Mod4Mask | ShiftMask)) << "Control is the Super key";
    }
    EXPECT_TRUE(other.grab(XK_p, Mod4Mask | ShiftMask));
}
