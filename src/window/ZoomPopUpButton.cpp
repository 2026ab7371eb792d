/*
 * Builds the zoom pop-up. The constructor fills a menu with one checkable action per percentage in
 * `zoomTags`, puts them in an exclusive action group so only one stays checked, and stores each
 * percentage as the action's data, which is how `itemWithTag` and `selectedTag` find it again. A
 * choice from the menu records the action in `m_selected`, repaints and emits `tagChosen`.
 * `selectItemWithTag` makes the same choice from code without emitting. `paintEvent` always draws
 * the title from `m_selected` together with a dropdown arrow.
 */
#include "window/ZoomPopUpButton.h"

#include "window/WindowImages.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace orvane {

namespace {
constexpr QSize ArrowSize(7, 5);
}

const QList<uint64_t> &ZoomPopUpButton::zoomTags()
{
    // Kept in ascending order, which is the order the menu lists them; 800 gives the widest label,
    // the one `sizeHint` measures.
    static const QList<uint64_t> tags{25, 50, 75, 100, 125, 150, 175, 200, 300, 400, 800};
    return tags;
}

ZoomPopUpButton::ZoomPopUpButton(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("scaleFactorPopupButton"));
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    m_menu = new QMenu(this);
    auto *group = new QActionGroup(m_menu);
    for (uint64_t tag : zoomTags()) {
        QAction *item = m_menu->addAction(QStringLiteral("%1%").arg(tag));
        item->setCheckable(true);
        item->setData(QVariant::fromValue<quint64>(tag));
        group->addAction(item);
        // The user path records the action and repaints but does not call `setText`; what is drawn
        // comes from `m_selected` in `paintEvent`.
        connect(item, &QAction::triggered, this, [this, item, tag] {
            m_selected = item;
            update();
            emit tagChosen(tag);
        });
    }
    setMenu(m_menu);
    // Starts at 100%, so right after construction `selectedTag` returns 100 and not 0.
    selectItemWithTag(100);
}

ZoomPopUpButton::~ZoomPopUpButton() = default;

QAction *ZoomPopUpButton::itemWithTag(uint64_t tag) const
{
    for (QAction *item : m_menu->actions()) {
        // Linear scan over the stored quint64 data; the first match wins, and since the tags are
        // distinct at most one can match.
        if (item->data().toULongLong() == tag)
            return item;
    }
    return nullptr;
}

uint64_t ZoomPopUpButton::selectedTag() const
{
    return m_selected ? m_selected->data().toULongLong() : 0;
}

bool ZoomPopUpButton::selectItemWithTag(uint64_t tag)
{
    QAction *item = itemWithTag(tag);
    if (!item)
        return false;
    m_selected = item;
    item->setChecked(true);
    setText(item->text());
    update();
    return true;
}

QSize ZoomPopUpButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Worked example: if "800%" measures 30 px, the width is 30 + 7 + 18 = 55, which covers the 6
    // px left inset, the title, and the arrow area. The height is fixed at 22.
    return QSize(metrics.horizontalAdvance(QStringLiteral("800%")) + ArrowSize.width() + 18, 22);
}

void ZoomPopUpButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QString title = m_selected ? m_selected->text() : QString();
    // The title box starts 6 px in and leaves the arrow's width plus 8 px free at the right.
    const QRect titleRect = rect().adjusted(6, 0, -(ArrowSize.width() + 8), 0);
    // A half-white copy of the title is drawn 1 px down and right first, so the black or grey
    // title drawn next sits on a light shadow.
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.5));
    painter.drawText(titleRect.translated(1, 1), Qt::AlignVCenter | Qt::AlignLeft, title);
    painter.setPen(isEnabled() ? Qt::black : Qt::gray);
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, title);
    // The arrow in the middle of the area right of the title.
    const QRect area(titleRect.right() + 1, 0, width() - titleRect.right() - 1, height());
    // Worked example for a 55×22 button: titleRect.right() is 39, so the area starts at 40 and is
    // 15 wide. x = trunc((15−7)·0.5+40)−1 = 43 and y = trunc((22−5)·0.5) = 8.
    const int x = int(std::trunc((area.width() - ArrowSize.width()) * 0.5 + area.x())) - 1;
    const int y = int(std::trunc((area.height() - ArrowSize.height()) * 0.5 + area.y()));
    // The image is requested at device-pixel size and drawn into the 7×5 logical rectangle, so it
    // stays sharp on high-DPI screens.
    painter.drawImage(QRect(QPoint(x, y), ArrowSize),
                      WindowImages::image(QStringLiteral("DropdownArrow"), ArrowSize * devicePixelRatioF()));
}

} // namespace orvane
