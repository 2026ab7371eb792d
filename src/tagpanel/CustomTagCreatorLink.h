#pragma once
// Connects a tags side panel to the custom tag creator: the panel asks for the
// creator with a template and a mode, and hears back what the user did in it.
// One link per panel, owned by the panel's controller; at most one creator open.
// Main thread only.
#include "tageditors/CustomTagCreatingViewControllerDelegate.h"

#include "platform/appkit/Popover.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>

namespace orvane {

class CustomTagTemplate;
class EditTagsPanelViewController;

class CustomTagCreatorLink : public QObject, public CustomTagCreatingViewControllerDelegate {
    Q_OBJECT
public:
    /// Links `panel` to the creator; the link lives as long as the panel.
    static CustomTagCreatorLink *install(EditTagsPanelViewController &panel);

    /// The popover of the open creator, if any.
    platform::Popover *popover() const;

    void customTagCreatingViewControllerCustomTagTemplateShouldBeRemoved(
        CustomTagCreatingViewController &, const std::shared_ptr<CustomTagTemplate> &tagTemplate) override;
    void customTagCreatingViewControllerCustomTagTemplateCreated(
        CustomTagCreatingViewController &, const std::shared_ptr<CustomTagTemplate> &tagTemplate) override;
    void customTagCreatingViewControllerCustomTagTemplateShouldBeDuplicated(
        CustomTagCreatingViewController &, const std::shared_ptr<CustomTagTemplate> &tagTemplate) override;

private:
    explicit CustomTagCreatorLink(EditTagsPanelViewController &panel);
    void open(const std::shared_ptr<CustomTagTemplate> &tagTemplate, bool editMode, const QRect &anchor);
    void close();

    QPointer<EditTagsPanelViewController> m_panel;
    QPointer<platform::Popover> m_popover;
};

} // namespace orvane
