#include "window/OVPlaceholderLabel.h"

namespace orvane {

OVPlaceholderLabel::OVPlaceholderLabel(QWidget *parent) : OVPlaceholderLabel(QString(), parent) {}

OVPlaceholderLabel::OVPlaceholderLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // Hit-testing never finds the label: the view beneath gets the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

} // namespace orvane
