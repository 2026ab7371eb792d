/*
 * Opens the custom tag creator in a popover when its panel asks and passes the creator's results
 * back to the panel. The panel's two signals drive open and close, and each open first closes any
 * creator still shown. The link keeps only the current popover. When that popover closes, the link
 * clears it and tells the panel, which keeps the panel's open flag in step with the screen.
 */
#include "tagpanel/CustomTagCreatorLink.h"

#include "platform/appkit/Popover.h"
#include "tageditors/CustomTagCreatingViewController.h"
#include "tagpanel/EditTagsPanelViewController.h"
#include "tagpanel/TagsOutlineView.h"

namespace orvane {

CustomTagCreatorLink *CustomTagCreatorLink::install(EditTagsPanelViewController &panel)
{
    // The link is parented to the panel in its constructor, so deleting the panel deletes the
    // link.
    return new CustomTagCreatorLink(panel);
}

CustomTagCreatorLink::CustomTagCreatorLink(EditTagsPanelViewController &panel) : QObject(&panel), m_panel(&panel)
{
    connect(&panel, &EditTagsPanelViewController::customTagCreatorRequested, this, &CustomTagCreatorLink::open);
    connect(&panel, &EditTagsPanelViewController::customTagCreatorShouldClose, this, &CustomTagCreatorLink::close);
}

platform::Popover *CustomTagCreatorLink::popover() const
{
    return m_popover.data();
}

void CustomTagCreatorLink::open(const std::shared_ptr<CustomTagTemplate> &tagTemplate, bool editMode,
                                const QRect &anchor)
{
    close();
    if (!m_panel || !tagTemplate || !m_panel->outlineView())
        return;
    auto *creator = new CustomTagCreatingViewController;
    creator->setCustomTagTemplate(tagTemplate, editMode);
    creator->setDelegate(this);
    platform::Popover *popover = creator->present(m_panel->outlineView()->viewport(), anchor);
    // When present gives no popover, the creator is deleted here and the panel is told at once, so
    // the panel does not stay marked as open.
    if (!popover) {
        delete creator;
        if (m_panel)
            m_panel->customTagCreatorDidClose();
        return;
    }
    m_popover = popover;
    connect(popover, &platform::Popover::didClose, this, [this, popover] {
        // A late close of an older popover must not clear a newer one.
        if (m_popover == popover)
            m_popover = nullptr;
        if (m_panel)
            m_panel->customTagCreatorDidClose();
    });
}

void CustomTagCreatorLink::close()
{
    if (m_popover && m_popover->isVisible())
        m_popover->close();
}

void CustomTagCreatorLink::customTagCreatingViewControllerCustomTagTemplateShouldBeRemoved(
    CustomTagCreatingViewController &, const std::shared_ptr<CustomTagTemplate> &tagTemplate)
{
    if (m_panel)
        m_panel->customTagCreatingViewControllerCustomTagTemplateShouldBeRemoved(tagTemplate);
}

void CustomTagCreatorLink::customTagCreatingViewControllerCustomTagTemplateCreated(
    CustomTagCreatingViewController &, const std::shared_ptr<CustomTagTemplate> &tagTemplate)
{
    if (m_panel)
        m_panel->customTagCreatingViewControllerCustomTagTemplateCreated(tagTemplate);
}

void CustomTagCreatorLink::customTagCreatingViewControllerCustomTagTemplateShouldBeDuplicated(
    CustomTagCreatingViewController &, const std::shared_ptr<CustomTagTemplate> &tagTemplate)
{
    if (m_panel)
        m_panel->customTagCreatingViewControllerCustomTagTemplateShouldBeDuplicated(tagTemplate);
}

} // namespace orvane
