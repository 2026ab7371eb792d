/*
 * Sets up a palette field that pastes only plain text, wraps at the widget width and asks for 320
 * by 64.
 */
#include "findreplace/palette/FindReplaceTextView.h"

namespace orvane {

FindReplaceTextView::FindReplaceTextView(QWidget *parent) : TagsTextView(parent)
{
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
}

QSize FindReplaceTextView::sizeHint() const { return QSize(320, 64); }

} // namespace orvane
