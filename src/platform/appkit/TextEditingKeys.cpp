/*
 * Maps a key press to an editing command on a TextView. The platform's standard key bindings are
 * checked first, then Backspace, Return, Enter and Tab by key and modifiers, and last any key that
 * types printable text. Each command is a captureless lambda stored as a plain function pointer,
 * so a null result means no editing command applies.
 */
#include "TextEditingKeys.h"

#include "TextView.h"

#include <QKeyEvent>

namespace orvane::platform {

bool TextEditingKeys::typesText(const QKeyEvent &event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // A single control or paragraph-separator character makes the whole key press count as no
        // typing, for example a key whose text is a control code.
        if (c.category() == QChar::Other_Control || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

TextEditingKeys::Command TextEditingKeys::commandFor(const QKeyEvent &event)
{
    struct Shortcut {
        QKeySequence::StandardKey key;
        Command command;
    };
    // The table is static, so it is built once; its order decides which command wins when one key
    // press matches two bindings.
    static const Shortcut shortcuts[] = {
        {QKeySequence::Undo, [](TextView &v, const QKeyEvent &) { v.undo(); }},
        {QKeySequence::Redo, [](TextView &v, const QKeyEvent &) { v.redo(); }},
        {QKeySequence::Cut, [](TextView &v, const QKeyEvent &) { v.cut(); }},
        {QKeySequence::Paste, [](TextView &v, const QKeyEvent &) { v.paste(); }},
        {QKeySequence::Delete, [](TextView &v, const QKeyEvent &) { v.deleteForward(); }},
        {QKeySequence::DeleteStartOfWord, [](TextView &v, const QKeyEvent &) { v.deleteWordBackward(); }},
        {QKeySequence::DeleteEndOfWord, [](TextView &v, const QKeyEvent &) { v.deleteWordForward(); }},
        {QKeySequence::DeleteEndOfLine, [](TextView &v, const QKeyEvent &) { v.deleteToEndOfLine(); }},
        {QKeySequence::InsertLineSeparator,
         [](TextView &v, const QKeyEvent &) { v.insertText(QString(QChar::LineSeparator)); }},
    };
    for (const Shortcut &s : shortcuts) {
        if (event.matches(s.key))
            return s.command;
    }
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    // This is true for no modifier or Shift alone, so Shift+Backspace and Shift+Return act like
    // the plain keys. The keypad flag is masked off, so the keypad's Enter counts as well.
    const bool plainOrShift = !(mods & ~Qt::ShiftModifier);
    switch (event.key()) {
    case Qt::Key_Backspace:
        if (plainOrShift)
            return [](TextView &v, const QKeyEvent &) { v.deleteBackward(); };
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (plainOrShift)
            return [](TextView &v, const QKeyEvent &) { v.insertText(QStringLiteral("\n")); };
        break;
    case Qt::Key_Tab:
        if (!mods)
            return [](TextView &v, const QKeyEvent &) { v.insertText(QStringLiteral("\t")); };
        break;
    default:
        break;
    }
    if (typesText(event))
        return [](TextView &v, const QKeyEvent &e) { v.insertText(e.text()); };
    return nullptr;
}

} // namespace orvane::platform
