/*
 * Records whether the user has typed since the last action and turns Return, the keypad's Enter
 * and focus loss into a single activated signal. textEdited fires only for user edits, so
 * setValueText can clear the flag, and programmatic text never triggers the action through
 * endEditing. Return and Enter send the action even when nothing was typed.
 */
#include "tageditors/TagValueFieldEditor.h"

#include "tageditors/TagValueFieldEditorDelegate.h"

#include <QKeyEvent>

namespace orvane {

TagValueFieldEditor::TagValueFieldEditor(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { m_edited = true; });
}

void TagValueFieldEditor::endEditing()
{
    if (m_edited)
        sendAction();
}

void TagValueFieldEditor::setValueText(const QString &text)
{
    setText(text);
    m_edited = false;
}

void TagValueFieldEditor::sendAction()
{
    // The flag is cleared before emitting, so a slot that calls endEditing again does not send a
    // second action.
    m_edited = false;
    emit activated();
}

void TagValueFieldEditor::keyPressEvent(QKeyEvent *event)
{
    // Return (character 13) and the keypad's Enter (character 3) are different keys.
    if (event->key() == Qt::Key_Return) {
        sendAction();
        if (m_delegate)
            m_delegate->popoverShouldBeClosedForTagValueFieldEditor(*this);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Enter) {
        sendAction();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TagValueFieldEditor::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    endEditing();
}

} // namespace orvane
