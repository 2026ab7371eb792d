/*
 * Opens editing in a borderless line edit; on the first focus after a click it either selects all
 * the text or puts the caret at the click, as its delegate decides.
 */
#include "PronunciationTextField.h"

#include "PronunciationTextFieldDelegate.h"

namespace orvane {

PronunciationTextField::PronunciationTextField(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
}

void PronunciationTextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Taking and clearing the position in one step means only that first focus uses it; without a
    // delegate, the caret goes to the click.
    const std::optional<QPoint> click = std::exchange(m_activatingClick, std::nullopt);
    if (!click)
        return;
    const bool selectAll = m_delegate && m_delegate->pronunciationTextFieldShouldSelectAllTextOnActivating(this);
    if (selectAll)
        QLineEdit::selectAll();
    else
        setCursorPosition(cursorPositionAt(mapFromGlobal(*click)));
}

} // namespace orvane
