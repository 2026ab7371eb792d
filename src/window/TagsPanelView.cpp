/*
 * Makes the accessibility tree hide the tag panel's children while the panel sits outside its
 * window. The first panel built installs, once per process, a factory that wraps each
 * TagsPanelView in an accessible pane. That pane asks exposesAccessibilityChildren on every child
 * query.
 */
#include "window/TagsPanelView.h"

#include <QAccessibleWidget>
#include <mutex>

namespace orvane {

namespace {

class TagsPanelAccessible : public QAccessibleWidget {
public:
    explicit TagsPanelAccessible(QWidget *panel) : QAccessibleWidget(panel, QAccessible::Pane) {}

    // The check runs on each call, so what clients see follows the panel's position at that
    // moment.
    int childCount() const override { return exposes() ? QAccessibleWidget::childCount() : 0; }
    QAccessibleInterface *child(int index) const override { return exposes() ? QAccessibleWidget::child(index) : nullptr; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return exposes() ? QAccessibleWidget::indexOfChild(child) : -1;
    }

private:
    bool exposes() const
    {
        const auto *panel = qobject_cast<const TagsPanelView *>(widget());
        return panel && panel->exposesAccessibilityChildren();
    }
};

QAccessibleInterface *tagsPanelAccessible(const QString &className, QObject *object)
{
    // The factory answers only for the panel's class; for anything else it returns null, so Qt
    // falls back to its own interfaces.
    if (className == QLatin1String(TagsPanelView::staticMetaObject.className()) && object && object->isWidgetType())
        return new TagsPanelAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

TagsPanelView::TagsPanelView(QWidget *parent) : OVBackgroundView(parent)
{
    // call_once keeps the factory from being installed again, however many panels are built.
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(tagsPanelAccessible); });
}

bool TagsPanelView::exposesAccessibilityChildren() const
{
    const QWidget *content = window();
    // A panel that is its own window, or has none, always exposes its children.
    if (!content || content == this)
        return true;
    // The panel's frame is mapped into window coordinates. A panel 200 wide whose left edge lies
    // at x = -50 is not contained, so its children stay hidden.
    const QRect frame(mapTo(content, QPoint(0, 0)), size());
    return content->rect().contains(frame);
}

} // namespace orvane
