/*
 * A frameless popup that shows a content widget inside a rounded outline with an arrow pointing at
 * a rectangle of another view. showRelativeTo picks the edge, sizes the popup, clamps it to the
 * screen and places the arrow; the outline path then drives both the window mask and the painting.
 * While shown, an application-wide event filter takes Undo, Redo and Escape typed inside the popup
 * and sends them to the undo manager or closes the popup. willClose is emitted once per showing
 * and didClose after it, whether the popup was closed or only hidden.
 */
#include "platform/appkit/Popover.h"

#include "platform/foundation/UndoManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane::platform {

namespace {

constexpr int CornerRadius = 6;
constexpr int ArrowHalfWidth = 9;
constexpr int ContentMargin = 8;

enum class Command { None, Undo, Redo, Cancel };

Command commandOf(const QKeyEvent *key)
{
    // Redo before undo: Ctrl+Shift+Z must not be read as Ctrl+Z.
    if (key->matches(QKeySequence::Redo) || key->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z))
        return Command::Redo;
    if (key->matches(QKeySequence::Undo))
        return Command::Undo;
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
        return Command::Cancel;
    return Command::None;
}

} // namespace

// The fixed-size layout makes the popup take its content's size hint plus the margins set by
// applyArrowMargins.
Popover::Popover(QWidget *parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Popover"));
    setAttribute(Qt::WA_NoSystemBackground);
    m_layout = new QVBoxLayout(this);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    applyArrowMargins();
}

// The filter is normally removed on hide; this covers destruction while still shown.
Popover::~Popover()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
}

// The previous content is deleted rather than handed back; passing the current content again does
// nothing.
void Popover::setContentWidget(QWidget *content)
{
    if (content == m_content)
        return;
    delete m_content.data();
    m_content = content;
    if (content)
        m_layout->addWidget(content);
}

void Popover::setUndoManager(UndoManager *undoManager) { m_undoManager = undoManager; }

UndoManager *Popover::undoManager() const { return m_undoManager.data(); }

void Popover::showRelativeTo(QWidget *view, const QRect &rect, Qt::Edge preferredEdge)
{
    if (!view)
        return;
    // Only the top and bottom edges are supported; any other edge falls back to bottom.
    m_edge = preferredEdge == Qt::TopEdge ? Qt::TopEdge : Qt::BottomEdge;
    applyArrowMargins();
    adjustSize();
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    const QRect anchor(view->mapToGlobal(rect.topLeft()), rect.size());
    QScreen *screen = view->screen();
    // With no screen the popup is placed against a very large area, so neither the flip nor the
    // clamp below takes effect.
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1 << 20, 1 << 20));

    // The opposite edge only when it has the room the preferred one lacks.
    const bool roomBelow = anchor.bottom() + 1 + size.height() <= available.bottom() + 1;
    // QRect::bottom is the last row inside the rectangle, hence the +1s: an anchor whose bottom
    // row is 599 on a screen whose last row is 799 leaves room below for a popup up to 200 high.
    const bool roomAbove = anchor.top() - size.height() >= available.top();
    if (m_edge == Qt::BottomEdge && !roomBelow && roomAbove)
        m_edge = Qt::TopEdge;
    else if (m_edge == Qt::TopEdge && !roomAbove && roomBelow)
        m_edge = Qt::BottomEdge;
    // The margins move with a flipped edge, and the size is taken again so the arrow's strip is
    // counted on the new side.
    applyArrowMargins();
    adjustSize();
    const QSize shown = size.expandedTo(sizeHint());

    const int centreX = anchor.left() + anchor.width() / 2;
    int x = centreX - shown.width() / 2;
    // Centres the popup on the anchor, then keeps it on screen; the max keeps the range valid when
    // the popup is wider than the screen, pinning it to the left edge.
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - shown.width()));
    const int y = m_edge == Qt::BottomEdge ? anchor.bottom() + 1 : anchor.top() - shown.height();
    const int margin = CornerRadius + ArrowHalfWidth;
    // The arrow points at the anchor's centre but stays CornerRadius + ArrowHalfWidth from either
    // side, clear of the rounded corners; in a narrower popup the bounds meet at the middle, so a
    // width of 20 gives 10 wherever the anchor is.
    m_arrowX = std::clamp(centreX - x, std::min(margin, shown.width() / 2), std::max(shown.width() / 2, shown.width() - margin));

    resize(shown);
    move(x, y);
    // Set here as well because the arrow can move while the size stays the same, which produces no
    // resize event.
    updateMask();
    update();
    if (!isVisible())
        show();
    if (m_content)
        m_content->setFocus(Qt::PopupFocusReason);
}

QPoint Popover::arrowTip() const
{
    // The tip is the top row for a popup below the anchor and the bottom row for one above, in
    // global coordinates.
    return mapToGlobal(QPoint(m_arrowX, m_edge == Qt::BottomEdge ? 0 : height() - 1));
}

void Popover::applyArrowMargins()
{
    // The arrow occupies a strip of ArrowHeight on the side facing the anchor; the larger margin
    // there keeps the content out of it.
    const int top = ContentMargin + (m_edge == Qt::BottomEdge ? ArrowHeight : 0);
    const int bottom = ContentMargin + (m_edge == Qt::TopEdge ? ArrowHeight : 0);
    m_layout->setContentsMargins(ContentMargin, top, ContentMargin, bottom);
}

QPainterPath Popover::outline() const
{
    // Half-pixel offsets put the one-pixel border on pixel centres; the arrow's base sits one
    // pixel inside the body so the union joins them without a seam.
    const QRectF body = QRectF(rect()).adjusted(0.5, m_edge == Qt::BottomEdge ? ArrowHeight + 0.5 : 0.5, -0.5,
                                                m_edge == Qt::TopEdge ? -ArrowHeight - 0.5 : -0.5);
    QPainterPath path;
    path.addRoundedRect(body, CornerRadius, CornerRadius);
    QPainterPath arrow;
    if (m_edge == Qt::BottomEdge) {
        arrow.moveTo(m_arrowX - ArrowHalfWidth, body.top() + 1);
        arrow.lineTo(m_arrowX, 0.5);
        arrow.lineTo(m_arrowX + ArrowHalfWidth, body.top() + 1);
    } else {
        arrow.moveTo(m_arrowX - ArrowHalfWidth, body.bottom() - 1);
        arrow.lineTo(m_arrowX, height() - 0.5);
        arrow.lineTo(m_arrowX + ArrowHalfWidth, body.bottom() - 1);
    }
    arrow.closeSubpath();
    return path.united(arrow);
}

void Popover::updateMask()
{
    // A mask rather than a translucent window: it needs no compositor.
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

void Popover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = outline();
    painter.fillPath(path, palette().window());
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawPath(path);
}

void Popover::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

// Resetting m_willCloseSent lets each showing emit willClose once.
void Popover::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_shown = true;
    m_willCloseSent = false;
    if (!m_filtering) {
        // Key presses go to the focused widget inside; watching the application
        // sees them before any text field acts on its own undo or on Escape.
        qApp->installEventFilter(this);
        m_filtering = true;
    }
}

void Popover::closeEvent(QCloseEvent *event)
{
    // Only a shown popup that has not yet announced its close emits willClose; the flag stops
    // hideEvent from emitting it again.
    if (m_shown && !m_willCloseSent) {
        m_willCloseSent = true;
        emit willClose();
    }
    QWidget::closeEvent(event);
}

// Hiding ends a showing even without a close: the filter is removed, willClose is sent if close
// did not send it, then didClose; m_shown keeps a hide of a popup never shown from sending either.
void Popover::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    if (!m_shown)
        return;
    if (!m_willCloseSent) {
        m_willCloseSent = true;
        emit willClose();
    }
    m_shown = false;
    emit didClose();
}

bool Popover::isInside(QObject *object) const
{
    auto *widget = qobject_cast<QWidget *>(object);
    // isAncestorOf stays within this window: a combo box's list or a menu opened
    // from inside is a window of its own and handles its keys itself.
    return widget && (widget == this || isAncestorOf(widget));
}

// Only key presses and shortcut overrides aimed inside this popup are examined; everything else
// passes on. Each command key comes twice, first as a ShortcutOverride that is claimed so no
// shortcut of the window below fires, then as a KeyPress that is acted on and consumed before the
// focused text field sees it.
bool Popover::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !isInside(watched))
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const Command command = commandOf(key);
    if (command == Command::None)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so that it arrives here as a key press, not as a
        // shortcut of the window below.
        event->accept();
        return true;
    }
    switch (command) {
    case Command::Undo:
        // With no undo manager or nothing to undo the key is still consumed.
        if (m_undoManager && m_undoManager->canUndo())
            m_undoManager->undo();
        break;
    case Command::Redo:
        if (m_undoManager && m_undoManager->canRedo())
            m_undoManager->redo();
        break;
    case Command::Cancel:
        close();
        break;
    case Command::None:
        break;
    }
    return true;
}

} // namespace orvane::platform
