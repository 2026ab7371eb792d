#pragma once
#include "platform/foundation/DelegateLifetime.h"

#include <memory>

namespace orvane {

class CustomTagCreatingViewController;
class CustomTagTemplate;

/// The owner of a custom tag creator (the tags side panel); every call is
/// optional. The creator holds it weakly.
class CustomTagCreatingViewControllerDelegate {
public:
    virtual ~CustomTagCreatingViewControllerDelegate() = default;
    /// Edit mode: the user pressed delete.
    virtual void customTagCreatingViewControllerCustomTagTemplateShouldBeRemoved(
        CustomTagCreatingViewController &, const std::shared_ptr<CustomTagTemplate> &)
    {
    }
    /// Creating mode: the user confirmed the new template.
    virtual void customTagCreatingViewControllerCustomTagTemplateCreated(CustomTagCreatingViewController &,
                                                                        const std::shared_ptr<CustomTagTemplate> &)
    {
    }
    /// Edit mode: the user pressed duplicate.
    virtual void customTagCreatingViewControllerCustomTagTemplateShouldBeDuplicated(
        CustomTagCreatingViewController &, const std::shared_ptr<CustomTagTemplate> &)
    {
    }

    const platform::DelegateLifetime &delegateLifetime() const { return m_lifetime; }

private:
    platform::DelegateLifetime m_lifetime;
};

} // namespace orvane
