/*
 * Translates between the stored key codes and modifier flags and the keys of Qt and X11 through
 * two constant tables searched in order. Keys holds one row per key, keypad rows flagged, and
 * lists a code twice when its key arrives differently with and without Num Lock; Aliases holds
 * further Qt keys and keysyms that come from codes already in Keys. Lookups from Qt or X11 search
 * Keys before Aliases, lookups from a code take the code's first row in Keys, and each stored
 * modifier mask maps to exactly one Qt and one X11 modifier.
 */
#include "KeyCodeTable.h"

#include <X11/keysym.h>

namespace orvane::platform {

namespace {

// One row: the stored key code, the Qt key, the X11 keysym, and whether Qt reports the key with
// Qt::KeypadModifier.
struct Key {
    int keyCode;
    int qtKey;
    quint32 keysym;
    bool keypad = false;
};

// Key codes of the ANSI keyboard and their keys.
constexpr Key Keys[] = {
    {0, Qt::Key_A, XK_a}, {1, Qt::Key_S, XK_s}, {2, Qt::Key_D, XK_d}, {3, Qt::Key_F, XK_f},
    {4, Qt::Key_H, XK_h}, {5, Qt::Key_G, XK_g}, {6, Qt::Key_Z, XK_z}, {7, Qt::Key_X, XK_x},
    {8, Qt::Key_C, XK_c}, {9, Qt::Key_V, XK_v}, {11, Qt::Key_B, XK_b}, {12, Qt::Key_Q, XK_q},
    {13, Qt::Key_W, XK_w}, {14, Qt::Key_E, XK_e}, {15, Qt::Key_R, XK_r}, {16, Qt::Key_Y, XK_y},
    {17, Qt::Key_T, XK_t}, {18, Qt::Key_1, XK_1}, {19, Qt::Key_2, XK_2}, {20, Qt::Key_3, XK_3},
    {21, Qt::Key_4, XK_4}, {22, Qt::Key_6, XK_6}, {23, Qt::Key_5, XK_5}, {24, Qt::Key_Equal, XK_equal},
    {25, Qt::Key_9, XK_9}, {26, Qt::Key_7, XK_7}, {27, Qt::Key_Minus, XK_minus}, {28, Qt::Key_8, XK_8},
    {29, Qt::Key_0, XK_0}, {30, Qt::Key_BracketRight, XK_bracketright}, {31, Qt::Key_O, XK_o},
    {32, Qt::Key_U, XK_u}, {33, Qt::Key_BracketLeft, XK_bracketleft}, {34, Qt::Key_I, XK_i},
    {35, Qt::Key_P, XK_p}, {36, Qt::Key_Return, XK_Return}, {37, Qt::Key_L, XK_l}, {38, Qt::Key_J, XK_j},
    {39, Qt::Key_Apostrophe, XK_apostrophe}, {40, Qt::Key_K, XK_k}, {41, Qt::Key_Semicolon, XK_semicolon},
    {42, Qt::Key_Backslash, XK_backslash}, {43, Qt::Key_Comma, XK_comma}, {44, Qt::Key_Slash, XK_slash},
    {45, Qt::Key_N, XK_n}, {46, Qt::Key_M, XK_m}, {47, Qt::Key_Period, XK_period}, {48, Qt::Key_Tab, XK_Tab},
    {49, Qt::Key_Space, XK_space}, {50, Qt::Key_QuoteLeft, XK_grave}, {51, Qt::Key_Backspace, XK_BackSpace},
    {53, Qt::Key_Escape, XK_Escape},
    {64, Qt::Key_F17, XK_F17},
    {65, Qt::Key_Period, XK_KP_Decimal, true}, {67, Qt::Key_Asterisk, XK_KP_Multiply, true},
    {69, Qt::Key_Plus, XK_KP_Add, true}, {71, Qt::Key_Clear, XK_Clear, true},
    {75, Qt::Key_Slash, XK_KP_Divide, true}, {76, Qt::Key_Enter, XK_KP_Enter, true},
    {78, Qt::Key_Minus, XK_KP_Subtract, true}, {79, Qt::Key_F18, XK_F18}, {80, Qt::Key_F19, XK_F19},
    {81, Qt::Key_Equal, XK_KP_Equal, true}, {82, Qt::Key_0, XK_KP_0, true}, {83, Qt::Key_1, XK_KP_1, true},
    {84, Qt::Key_2, XK_KP_2, true}, {85, Qt::Key_3, XK_KP_3, true}, {86, Qt::Key_4, XK_KP_4, true},
    {87, Qt::Key_5, XK_KP_5, true}, {88, Qt::Key_6, XK_KP_6, true}, {89, Qt::Key_7, XK_KP_7, true},
    {90, Qt::Key_F20, XK_F20}, {91, Qt::Key_8, XK_KP_8, true}, {92, Qt::Key_9, XK_KP_9, true},
    {96, Qt::Key_F5, XK_F5}, {97, Qt::Key_F6, XK_F6}, {98, Qt::Key_F7, XK_F7}, {99, Qt::Key_F3, XK_F3},
    {100, Qt::Key_F8, XK_F8}, {101, Qt::Key_F9, XK_F9}, {103, Qt::Key_F11, XK_F11}, {105, Qt::Key_F13, XK_F13},
    {106, Qt::Key_F16, XK_F16}, {107, Qt::Key_F14, XK_F14}, {109, Qt::Key_F10, XK_F10},
    {111, Qt::Key_F12, XK_F12}, {113, Qt::Key_F15, XK_F15},
    // The key in the place of Help on these keyboards is Insert.
    {114, Qt::Key_Insert, XK_Insert}, {115, Qt::Key_Home, XK_Home}, {116, Qt::Key_PageUp, XK_Prior},
    {117, Qt::Key_Delete, XK_Delete}, {118, Qt::Key_F4, XK_F4}, {119, Qt::Key_End, XK_End},
    {120, Qt::Key_F2, XK_F2}, {121, Qt::Key_PageDown, XK_Next}, {122, Qt::Key_F1, XK_F1},
    {123, Qt::Key_Left, XK_Left}, {124, Qt::Key_Right, XK_Right}, {125, Qt::Key_Down, XK_Down},
    {126, Qt::Key_Up, XK_Up},
    // Keypad keys that arrive without Num Lock.
    {82, Qt::Key_Insert, XK_KP_Insert, true}, {83, Qt::Key_End, XK_KP_End, true},
    {84, Qt::Key_Down, XK_KP_Down, true}, {85, Qt::Key_PageDown, XK_KP_Next, true},
    {86, Qt::Key_Left, XK_KP_Left, true}, {88, Qt::Key_Right, XK_KP_Right, true},
    {89, Qt::Key_Home, XK_KP_Home, true}, {91, Qt::Key_Up, XK_KP_Up, true},
    {92, Qt::Key_PageUp, XK_KP_Prior, true}, {65, Qt::Key_Delete, XK_KP_Delete, true},
};

// Keys that arrive as another Qt key or keysym than the one above: shifted
// symbols of the US layout, Shift+Tab, the Help key.
struct Alias {
    // Every code here also appears in Keys; reverse lookups read Keys only, so an alias never
    // changes the key a code is shown as.
    int keyCode;
    int qtKey;
    quint32 keysym;
};

// Searched only after Keys, so a key present in both resolves through Keys: Qt::Key_Asterisk with
// the keypad flag gives 67 from Keys, without it 28 from here.
constexpr Alias Aliases[] = {
    {18, Qt::Key_Exclam, XK_exclam}, {19, Qt::Key_At, XK_at}, {20, Qt::Key_NumberSign, XK_numbersign},
    {21, Qt::Key_Dollar, XK_dollar}, {23, Qt::Key_Percent, XK_percent},
    {22, Qt::Key_AsciiCircum, XK_asciicircum}, {26, Qt::Key_Ampersand, XK_ampersand},
    {28, Qt::Key_Asterisk, XK_asterisk}, {25, Qt::Key_ParenLeft, XK_parenleft},
    {29, Qt::Key_ParenRight, XK_parenright}, {27, Qt::Key_Underscore, XK_underscore},
    {24, Qt::Key_Plus, XK_plus}, {33, Qt::Key_BraceLeft, XK_braceleft}, {30, Qt::Key_BraceRight, XK_braceright},
    {42, Qt::Key_Bar, XK_bar}, {41, Qt::Key_Colon, XK_colon}, {39, Qt::Key_QuoteDbl, XK_quotedbl},
    {43, Qt::Key_Less, XK_less}, {47, Qt::Key_Greater, XK_greater}, {44, Qt::Key_Question, XK_question},
    {50, Qt::Key_AsciiTilde, XK_asciitilde}, {48, Qt::Key_Backtab, XK_ISO_Left_Tab},
    {114, Qt::Key_Help, XK_Help},
};

// The scan follows table order, so code 82 gives the Num Lock row (Qt::Key_0, XK_KP_0), not
// Key_Insert, and 65 gives the decimal point rather than Delete.
const Key *primaryKey(int keyCode)
{
    for (const Key &key : Keys) {
        if (key.keyCode == keyCode)
            return &key; // the first entry of a code is its primary one
    }
    return nullptr;
}

} // namespace

// The row's keypad flag must equal the modifier's: Qt::Key_5 without it gives 23, with it 87. A
// flagged key found in neither table is retried once without the flag, and that call cannot
// recurse again, so a keypad key Qt misreports still maps to the main key.
int KeyCodeTable::keyCodeForQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers & Qt::KeypadModifier;
    for (const Key &key : Keys) {
        if (key.qtKey == qtKey && key.keypad == keypad)
            return key.keyCode;
    }
    if (keypad && qtKey == Qt::Key_Enter)
        return 76;
    for (const Alias &alias : Aliases) {
        if (alias.qtKey == qtKey)
            return alias.keyCode;
    }
    // Enter arrives without the keypad flag on some keyboards; Return is its own key.
    if (qtKey == Qt::Key_Enter)
        return 76;
    // A keypad key Qt did not flag: take the main key.
    if (keypad)
        return keyCodeForQtKey(qtKey, Qt::NoModifier);
    return NoKeyCode;
}

// Keysyms match exactly against Keys, then Aliases; only capital letters are folded first, so
// Shift+s arriving as XK_S gives 1 like XK_s, while Shift+1 arrives as XK_exclam and is found
// among the aliases as 18.
int KeyCodeTable::keyCodeForKeysym(quint32 keysym)
{
    // Letters arrive upper case with Shift.
    if (keysym >= XK_A && keysym <= XK_Z)
        keysym += XK_a - XK_A;
    for (const Key &key : Keys) {
        if (key.keysym == keysym)
            return key.keyCode;
    }
    for (const Alias &alias : Aliases) {
        if (alias.keysym == keysym)
            return alias.keyCode;
    }
    return NoKeyCode;
}

// 0 for an unknown code; for a code with two rows, the first row's key.
int KeyCodeTable::qtKeyForKeyCode(int keyCode)
{
    const Key *key = primaryKey(keyCode);
    return key ? key->qtKey : 0;
}

// True when the code's first row is a keypad row, e.g. 76 (Enter) or 71 (Clear); false for unknown
// codes.
bool KeyCodeTable::isKeypadKey(int keyCode)
{
    const Key *key = primaryKey(keyCode);
    return key && key->keypad;
}

// The keysym of the code's first row, so keypad digits give their Num Lock keysym, e.g. XK_KP_0
// for 82.
quint32 KeyCodeTable::keysymForKeyCode(int keyCode)
{
    const Key *key = primaryKey(keyCode);
    return key ? key->keysym : 0;
}

// Relies on Qt::Key_F1 to Qt::Key_F20 being consecutive in Qt's enum: code 122 gives Key_F1 and
// counts, 71 (Clear) and unknown codes (key 0) do not.
bool KeyCodeTable::isFunctionKey(int keyCode)
{
    const int qtKey = qtKeyForKeyCode(keyCode);
    return qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F20;
}

// Qt's Ctrl becomes Command and Meta becomes Control, the mapping of the header;
// Qt::KeypadModifier and other bits are dropped. Ctrl+Shift gives ShiftMask | CommandMask.
quint64 KeyCodeTable::modifierFlagsFromQt(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        flags |= CommandMask;
    if (modifiers & Qt::MetaModifier)
        flags |= ControlMask;
    if (modifiers & Qt::AltModifier)
        flags |= OptionMask;
    return flags;
}

// The inverse of modifierFlagsFromQt for the four masks; any other bits of `flags` are ignored.
Qt::KeyboardModifiers KeyCodeTable::qtModifiersFromFlags(quint64 flags)
{
    Qt::KeyboardModifiers modifiers;
    if (flags & ShiftMask)
        modifiers |= Qt::ShiftModifier;
    if (flags & CommandMask)
        modifiers |= Qt::ControlModifier;
    if (flags & ControlMask)
        modifiers |= Qt::MetaModifier;
    if (flags & OptionMask)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

// The trailing comments name the X11 masks, not this class's constants of the same names: the
// stored Command goes to X11's ControlMask and the stored Control to Mod4.
unsigned KeyCodeTable::x11ModifiersFromFlags(quint64 flags)
{
    unsigned mask = 0;
    if (flags & ShiftMask)
        mask |= 1u; // ShiftMask
    if (flags & CommandMask)
        mask |= 4u; // ControlMask
    if (flags & OptionMask)
        mask |= 8u; // Mod1Mask (Alt)
    if (flags & ControlMask)
        mask |= 64u; // Mod4Mask (Super)
    return mask;
}

// Both NoKeyCode and a code missing from the table give an empty sequence; keypad codes get
// Qt::KeypadModifier so the sequence matches the key as Qt reports it.
QKeySequence KeyCodeTable::keySequence(int keyCode, quint64 flags)
{
    const int qtKey = qtKeyForKeyCode(keyCode);
    if (keyCode == NoKeyCode || qtKey == 0)
        return {};
    Qt::KeyboardModifiers modifiers = qtModifiersFromFlags(flags);
    if (isKeypadKey(keyCode))
        modifiers |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(qtKey)));
}

QString KeyCodeTable::displayString(int keyCode, quint64 flags)
{
    const QKeySequence sequence = keySequence(keyCode, flags);
    if (sequence.isEmpty())
        return {};
    return sequence.toString(QKeySequence::NativeText);
}

// CommandMask with OptionMask gives "Ctrl+Alt+A", cut to "Ctrl+Alt+"; with no flags the text is
// "A" and the result is empty.
QString KeyCodeTable::modifiersDisplayString(quint64 flags)
{
    // Qt writes the modifiers of a sequence in its own order; reuse it with a
    // placeholder key and cut the key off.
    const QKeySequence sequence(QKeyCombination(qtModifiersFromFlags(flags), Qt::Key_A));
    QString text = sequence.toString(QKeySequence::NativeText);
    text.chop(1);
    return text;
}

} // namespace orvane::platform
