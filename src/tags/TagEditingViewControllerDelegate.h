#pragma once
#include "platform/foundation/DelegateLifetime.h"

#include <QString>

namespace orvane {

class TagEditingViewController;

/// How a tag editor asks its owner to change the text around the tag.
class TagEditingViewControllerDelegate {
public:
    virtual ~TagEditingViewControllerDelegate() = default;
    /// Remove the tag with that id and its partner.
    virtual void tagEditingViewControllerNeedRemoveTagWithId(TagEditingViewController &editor,
                                                             const QString &tagId) = 0;
    /// YES: make a local pair global; NO: make a global tag local.
    virtual void tagEditingViewControllerNeedConvertTagToGlobal(TagEditingViewController &editor, bool toGlobal,
                                                                const QString &tagId) = 0;
    /// The editor's popover is about to close; by default nothing happens.
    virtual void popoverWillCloseForTagEditingViewController(TagEditingViewController &editor) {}

    /// Editors hold their delegate weakly through this.
    const platform::DelegateLifetime &delegateLifetime() const { return m_lifetime; }

private:
    platform::DelegateLifetime m_lifetime;
};

} // namespace orvane
