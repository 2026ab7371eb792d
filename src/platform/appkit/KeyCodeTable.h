#pragma once
// Keyboard shortcuts as the settings store them: a key code and modifier flags in
// the original platform's numbering (key codes of the ANSI keyboard, e.g. Delete
// 51; modifier masks Shift 1<<17, Control 1<<18, Option 1<<19, Command 1<<20).
// This one table maps them to Qt keys and modifiers (for menus and the recording
// control) and to X11 keysyms and modifier masks (for global hot keys), and gives
// the text shown for a shortcut.
//
// Command maps to Ctrl, Control to Meta (the Super key), Option to Alt. Keys are
// those of a US layout: Shift+1 arrives as '!' and is the key of '1'.
#include <QKeySequence>
#include <QString>
#include <Qt>

#include <cstdint>

namespace orvane::platform {

class KeyCodeTable {
public:
    static constexpr int NoKeyCode = -1;
    static constexpr int ReturnKeyCode = 36;
    static constexpr int TabKeyCode = 48;
    static constexpr int DeleteKeyCode = 51;
    static constexpr int EscapeKeyCode = 53;
    static constexpr int ForwardDeleteKeyCode = 117;

    static constexpr quint64 ShiftMask = 1ull << 17;
    static constexpr quint64 ControlMask = 1ull << 18;
    static constexpr quint64 OptionMask = 1ull << 19;
    static constexpr quint64 CommandMask = 1ull << 20;
    /// The four masks a shortcut may hold.
    static constexpr quint64 ShortcutModifiersMask = ShiftMask | ControlMask | OptionMask | CommandMask;

    /// The key code of a Qt key (keypad keys need Qt::KeypadModifier); NoKeyCode
    /// when the table does not know the key.
    static int keyCodeForQtKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /// The key code of an X11 keysym; NoKeyCode when unknown.
    static int keyCodeForKeysym(quint32 keysym);
    /// The Qt key of a key code (0 when unknown); keypad keys also need
    /// Qt::KeypadModifier, which `isKeypadKey` tells.
    static int qtKeyForKeyCode(int keyCode);
    static bool isKeypadKey(int keyCode);
    /// The unshifted X11 keysym of a key code (0 when unknown).
    static quint32 keysymForKeyCode(int keyCode);
    /// F1 to F20.
    static bool isFunctionKey(int keyCode);

    /// The stored masks of Qt modifiers (other modifiers are dropped).
    static quint64 modifierFlagsFromQt(Qt::KeyboardModifiers modifiers);
    static Qt::KeyboardModifiers qtModifiersFromFlags(quint64 flags);
    /// The X11 modifier mask (ShiftMask 1, ControlMask 4, Mod1Mask 8, Mod4Mask 64).
    static unsigned x11ModifiersFromFlags(quint64 flags);

    /// The Qt key sequence of a shortcut; empty for no shortcut or an unknown key.
    static QKeySequence keySequence(int keyCode, quint64 flags);
    /// The text shown for a shortcut ("Ctrl+Alt+P"); empty for none or an unknown key.
    static QString displayString(int keyCode, quint64 flags);
    /// The text of the modifiers alone ("Ctrl+Alt+"), shown while one records.
    static QString modifiersDisplayString(quint64 flags);
};

} // namespace orvane::platform
