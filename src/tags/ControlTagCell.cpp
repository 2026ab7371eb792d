/*
 * Places a control tag's image in the text line and makes the tag an accessibility button. Every
 * method first asks tagsVisible(), which needs the cell's attachment to be a ControlTag bound to a
 * live director that shows tags. While tags are hidden, the frame is the zero rectangle and every
 * accessibility list, value and action is empty. The visible attribute and action lists are built
 * once from the platform lists and shared by all cells.
 */
#include "tags/ControlTagCell.h"

#include "platform/foundation/NotificationCenter.h"
#include "tags/ControlTag.h"
#include "tags/TagsStateDirector.h"

namespace orvane {

namespace {

QStringList visibleAttributeNames()
{
    // Built on first use and shared by all cells. With the current platformAttributeNames the
    // result is AXRole, AXRoleDescription, AXParent, AXPosition, AXSize, AXDescription, AXTitle.
    static const QStringList names = [] {
        QStringList list = ControlTagCell::platformAttributeNames();
        for (const QString &name : {ControlTagCell::AXDescriptionAttribute, ControlTagCell::AXTitleAttribute})
            if (!list.contains(name))
                list << name;
        // The subrole is taken out even though the platform list offers it, so a visible tag
        // reports only its button role.
        list.removeAll(ControlTagCell::AXSubroleAttribute);
        return list;
    }();
    return names;
}

QStringList visibleActionNames()
{
    static const QStringList names = [] {
        QStringList list = ControlTagCell::platformActionNames();
        // The contains check keeps "AXPress" from appearing twice if the platform list ever offers
        // it; with today's empty platform list the result is just "AXPress".
        if (!list.contains(ControlTagCell::AXPressAction))
            list << ControlTagCell::AXPressAction;
        return list;
    }();
    return names;
}

} // namespace

ControlTag *ControlTagCell::controlTag() const { return dynamic_cast<ControlTag *>(attachment()); }

bool ControlTagCell::tagsVisible() const
{
    const ControlTag *tag = controlTag();
    // The director is held weakly by the tag, so lock() may give null after the director is gone;
    // that case counts as hidden.
    const auto director = tag ? tag->tagsStateDirector() : nullptr;
    return director && director->isTagsVisible();
}

QRectF ControlTagCell::cellFrame(const QRectF &lineFragment, const QPointF &glyphPosition,
                                 uint64_t characterIndex) const
{
    if (!tagsVisible())
        return {};
    QRectF frame = TextAttachmentCell::cellFrame(lineFragment, glyphPosition, characterIndex);
    // The padding is only added to a real width: a 16-point frame becomes 21, but a zero-width
    // frame stays 0.
    if (frame.width() != 0.0)
        frame.setWidth(frame.width() + WidthPadding);
    return frame;
}

QPointF ControlTagCell::cellBaselineOffset() const
{
    const QPointF offset = TextAttachmentCell::cellBaselineOffset();
    return QPointF(offset.x(), offset.y() - BaselineDrop);
}

QStringList ControlTagCell::platformAttributeNames()
{
    return {AXRoleAttribute, QStringLiteral("AXRoleDescription"), AXSubroleAttribute, QStringLiteral("AXParent"),
            QStringLiteral("AXPosition"), QStringLiteral("AXSize")};
}

QStringList ControlTagCell::platformActionNames() { return {}; }

QStringList ControlTagCell::accessibilityAttributeNames() const
{
    return tagsVisible() ? visibleAttributeNames() : QStringList();
}

QVariant ControlTagCell::accessibilityAttributeValue(const QString &attribute) const
{
    if (!tagsVisible())
        return {};
    // Description and title both answer with the tag's axDescription. Names listed in
    // visibleAttributeNames but not handled here, such as AXParent, fall through to an empty
    // value.
    if (attribute == AXDescriptionAttribute || attribute == AXTitleAttribute) {
        const ControlTag *tag = controlTag();
        return tag ? QVariant(tag->axDescription()) : QVariant();
    }
    if (attribute == AXRoleAttribute)
        return AXButtonRole;
    return {};
}

QStringList ControlTagCell::accessibilityActionNames() const
{
    return tagsVisible() ? visibleActionNames() : QStringList();
}

void ControlTagCell::accessibilityPerformAction(const QString &action)
{
    if (!tagsVisible())
        return;
    if (action == AXPressAction)
        platform::NotificationCenter::defaultCenter().post(ControlTag::ShouldBeOpenNotification, controlTag());
}

} // namespace orvane
