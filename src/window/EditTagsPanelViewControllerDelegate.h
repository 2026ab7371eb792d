#pragma once
// What the tags side panel asks of its document window: the panel changes no
// text itself.
#include <memory>

namespace orvane {

class CustomTagTemplate;
class TagEntity;

class EditTagsPanelViewControllerDelegate {
public:
    virtual ~EditTagsPanelViewControllerDelegate() = default;

    /// Insert at the selection a new tag of the entry's class holding its value.
    virtual void editTagsPanelViewControllerControlTagShouldBeAdded(const std::shared_ptr<TagEntity> &entity) = 0;
    /// The tags check box changed: state 1 switches the document's tags off, any other on.
    virtual void editTagsPanelViewControllerDidChangeTagsEnabledState(int state) = 0;
    /// Detect the languages of the text and insert language tags.
    virtual void languageDetectionShouldBeExecuted() = 0;
    /// Remove from the text every custom tag made from the template.
    virtual void editTagsPanelViewControllerShouldRemoveTags(const CustomTagTemplate *tagTemplate) = 0;
};

} // namespace orvane
