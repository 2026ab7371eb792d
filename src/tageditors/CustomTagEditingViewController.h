#pragma once
// The popover editor of one custom tag: the six speech settings of the tag (the
// template's while the tag is not customised), the scope box with its note,
// delete, revert to the template and done. The first change customises the tag;
// revert makes it follow its template again. While the tag follows its template,
// changes of the template's settings show at once.
#include "tageditors/TagEditingPopoverController.h"

#include <memory>

class QLabel;

namespace orvane {

class CustomTag;
class CustomTagSettingsForm;
class CustomTagTemplate;

class CustomTagEditingViewController final : public TagEditingPopoverController {
public:
    static inline const QString ClassName = QStringLiteral("CustomTagEditingViewController");

    CustomTagEditingViewController();
    ~CustomTagEditingViewController() override;

    std::shared_ptr<CustomTag> customTag() const;
    CustomTagSettingsForm &form() const { return *m_form; }
    QLabel *tagScopeMessageTextField() const { return m_scopeMessage; }
    QPushButton *revertToTemlateButton() const { return m_revertButton; }

    /// Also follows the new tag's template.
    void setSpeechControlTag(const std::shared_ptr<ControlTag> &tag) override;

    void updateUI() override;
    void selectNewTagValue() override { updateUI(); }
    /// The template's settings changed: shown unless the tag is customised.
    void customTagTemplateDidChange();
    /// Done is enabled when the settings are complete; revert while customised.
    void validateConfirmButton();
    void revertToMasterButtonAction();

protected:
    void popoverWillCloseWork() override;

private:
    void observeTemplate();
    void stopObservingTemplate();

    std::unique_ptr<CustomTagSettingsForm> m_form;
    QLabel *m_scopeMessage = nullptr;
    QPushButton *m_revertButton = nullptr;
    std::weak_ptr<CustomTagTemplate> m_observedTemplate;
    bool m_followedBeforeChange = false;
};

} // namespace orvane
