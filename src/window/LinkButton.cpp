/*
 * Paints the title itself. text() holds the title, and while the button is down or checked the
 * alternate title and the alternate attributes are used. The attributes choose the colour, the
 * underline and the line-break mode. setColor and setLineBreakMode edit the stored attribute sets,
 * which reach painting only when applyTitles copies them, and each title setter calls applyTitles.
 * Clicks reach openLinkIfNoAction, which opens the linked URL only when no other slot is connected
 * to clicked.
 */
#include "window/LinkButton.h"

#include <QDesktopServices>
#include <QPainter>

namespace orvane {

LinkButton::LinkButton(QWidget *parent) : QAbstractButton(parent) { setUp(); }

LinkButton::LinkButton(const QString &title, QWidget *parent) : QAbstractButton(parent)
{
    setUp();
    setTitle(title);
}

void LinkButton::setUp()
{
    // Defaults are set only when the attributes are empty.
    if (!m_titleAttributes)
        m_titleAttributes = TitleAttributes{QColor(Qt::blue), true, 0};
    if (!m_alternateTitleAttributes)
        m_alternateTitleAttributes = TitleAttributes{QColor(Qt::red), true, 0};
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Runs after the slots connected before it, so a connection made by the owner counts.
    connect(this, &QAbstractButton::clicked, this, &LinkButton::openLinkIfNoAction);
    applyTitles();
}

void LinkButton::applyTitles()
{
    // Painting reads these copies, not the stored attribute sets.
    m_appliedTitle = *m_titleAttributes;
    m_appliedAlternate = *m_alternateTitleAttributes;
    updateGeometry();
    update();
}

void LinkButton::setTitle(const QString &title)
{
    setText(title);
    applyTitles();
}

void LinkButton::setAlternateTitle(const QString &title)
{
    m_alternateTitle = title;
    applyTitles();
}

void LinkButton::setColor(const QColor &color)
{
    m_titleAttributes->color = color;
    // Setting the same text again runs applyTitles, so the new colour reaches the applied copy.
    setTitle(text());
}

void LinkButton::setAlternateColor(const QColor &color)
{
    m_alternateTitleAttributes->color = color;
    setAlternateTitle(m_alternateTitle);
}

void LinkButton::setLineBreakMode(int mode)
{
    m_titleAttributes->lineBreakMode = mode;
    m_alternateTitleAttributes->lineBreakMode = mode;
}

const LinkButton::TitleAttributes &LinkButton::appliedAttributes() const
{
    // Either state selects the alternate attributes, even when no alternate title is set. The
    // normal title is then drawn with the alternate colour.
    return isDown() || isChecked() ? m_appliedAlternate : m_appliedTitle;
}

void LinkButton::nextCheckState()
{
    // The check state toggles only for a checkable button.
    if (isCheckable())
        QAbstractButton::nextCheckState();
}

void LinkButton::openLinkIfNoAction()
{
    // The button's own connection is always there; another one is an action.
    if (receivers(SIGNAL(clicked(bool))) > 1 || !m_linkedURL.isValid())
        return;
    QDesktopServices::openUrl(m_linkedURL);
}

QSize LinkButton::sizeHint() const
{
    const QString shown = (isDown() || isChecked()) && !m_alternateTitle.isEmpty() ? m_alternateTitle : text();
    const QFontMetrics metrics(font());
    const QSize titleSize = metrics.size(Qt::TextSingleLine, shown.isEmpty() ? text() : shown);
    const QSize altSize = metrics.size(Qt::TextSingleLine, m_alternateTitle);
    // The width is the wider of the shown text and the alternate title. The extra 2 pixels cover
    // the one-pixel inset that paintEvent draws inside on each side.
    return QSize(std::max(titleSize.width(), altSize.width()) + 2, metrics.height() + 2);
}

void LinkButton::paintEvent(QPaintEvent *)
{
    const bool alternate = isDown() || isChecked();
    const TitleAttributes &attributes = appliedAttributes();
    QString shown = alternate && !m_alternateTitle.isEmpty() ? m_alternateTitle : text();
    QPainter painter(this);
    QFont font = this->font();
    font.setUnderline(attributes.underline);
    painter.setFont(font);
    painter.setPen(isEnabled() ? attributes.color : palette().color(QPalette::Disabled, QPalette::WindowText));
    // The one-pixel inset on each side matches the +2 in sizeHint.
    const QRect area = rect().adjusted(1, 1, -1, -1);
    int flags = Qt::AlignLeft | Qt::AlignVCenter;
    // Mode 2 and unknown values take the default case: one line, with no wrap flag and no eliding.
    switch (attributes.lineBreakMode) {
    case 0:
        flags |= Qt::TextWordWrap;
        break;
    case 1:
        flags |= Qt::TextWrapAnywhere;
        break;
    case 3:
        // The ellipsis replaces the start of the text, keeping its end visible.
        shown = painter.fontMetrics().elidedText(shown, Qt::ElideLeft, area.width());
        break;
    case 4:
        shown = painter.fontMetrics().elidedText(shown, Qt::ElideRight, area.width());
        break;
    case 5:
        shown = painter.fontMetrics().elidedText(shown, Qt::ElideMiddle, area.width());
        break;
    default:
        break;
    }
    painter.drawText(area, flags, shown);
}

} // namespace orvane
