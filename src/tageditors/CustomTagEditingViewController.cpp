/*
 * Edits one custom tag in a tag popover: its settings through the shared settings form, plus a
 * scope message and a revert-to-template button. Besides the tag, the editor observes the tag's
 * template and refreshes when the template changes while the tag is not customized. The form's
 * hooks stop tag observation around the editor's own changes and restore it only if it was on
 * before. Closing ends template observation and commits the form's last edits.
 */
#include "tageditors/CustomTagEditingViewController.h"

#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "tageditors/CustomTagSettingsForm.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace orvane {

using platform::localized;
using platform::NotificationCenter;

CustomTagEditingViewController::CustomTagEditingViewController()
    : TagEditingPopoverController(ClassName, CustomTag::staticTagClass(), true)
{
    m_form = std::make_unique<CustomTagSettingsForm>(view(), contentLayout(), 0);
    m_form->setShowsMissingVoice(true);
    // Around its own changes the editor stops following the tag, so that it
    // refreshes only for changes made elsewhere; once closed it stays stopped.
    m_form->setHooks({[this] {
                          // Remembered so that a change made after closing, when observation has
                          // stopped, does not restart it.
                          m_followedBeforeChange = isObservingTag();
                          stopObservingTag();
                      },
                      [this] {
                          if (m_followedBeforeChange)
                              observeTag();
                      },
                      [this] { validateConfirmButton(); }});
    m_scopeMessage = new QLabel(localized(QStringLiteral("CustomTagScopeMessage")), view());
    m_scopeMessage->setObjectName(QStringLiteral("tagScopeMessageTextField"));
    m_scopeMessage->setWordWrap(true);
    QFont small = m_scopeMessage->font();
    // 85% of the label's own font size.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_scopeMessage->setFont(small);
    // Rows 100 and 101 place these below the form's rows, which start at row 0.
    contentLayout()->addWidget(m_scopeMessage, 100, 0, 1, 5);
    m_revertButton = new QPushButton(localized(QStringLiteral("CustomTagRevertToTemplateButtonTitle")), view());
    m_revertButton->setObjectName(QStringLiteral("revertToTemlateButton"));
    m_revertButton->setAutoDefault(false);
    contentLayout()->addWidget(m_revertButton, 101, 0, 1, 2, Qt::AlignLeft);
    QObject::connect(m_revertButton, &QPushButton::clicked, view(), [this] { revertToMasterButtonAction(); });
}

// Only the template registration needs removing here; the tag's observation is left to the base
// class.
CustomTagEditingViewController::~CustomTagEditingViewController() { stopObservingTemplate(); }

std::shared_ptr<CustomTag> CustomTagEditingViewController::customTag() const
{
    return std::static_pointer_cast<CustomTag>(speechControlTag());
}

void CustomTagEditingViewController::setSpeechControlTag(const std::shared_ptr<ControlTag> &tag)
{
    // For a custom tag, the old template's observation ends and the form drops its subject before
    // the base class refreshes with the new tag.
    if (tag && tag->tagClass().name() == CustomTag::ClassName) {
        stopObservingTemplate();
        m_form->setSubject(nullptr);
    }
    TagEditingPopoverController::setSpeechControlTag(tag); // observes the value, then updateUI
    // Observes the template only when the base class has taken this tag as its subject.
    if (customTag() == tag)
        observeTemplate();
}

void CustomTagEditingViewController::observeTemplate()
{
    const std::shared_ptr<CustomTag> tag = customTag();
    // A tag without a template leaves no template observed.
    const std::shared_ptr<CustomTagTemplate> tagTemplate = tag ? tag->tagTemplate() : nullptr;
    if (!tagTemplate)
        return;
    // Held weakly so stopObservingTemplate can unregister with the same object without keeping the
    // template alive.
    m_observedTemplate = tagTemplate;
    NotificationCenter::defaultCenter().addObserver(this, CustomTagTemplate::DidChangePropertiesNotification,
                                                    static_cast<const CustomTagTemplate *>(tagTemplate.get()),
                                                    [this](const platform::Notification &) { customTagTemplateDidChange(); });
}

void CustomTagEditingViewController::stopObservingTemplate()
{
    if (const std::shared_ptr<CustomTagTemplate> tagTemplate = m_observedTemplate.lock())
        NotificationCenter::defaultCenter().removeObserver(this, CustomTagTemplate::DidChangePropertiesNotification,
                                                           static_cast<const CustomTagTemplate *>(tagTemplate.get()));
    m_observedTemplate.reset();
}

void CustomTagEditingViewController::updateUI()
{
    const std::shared_ptr<CustomTag> tag = customTag();
    // Set before the null check so the form never keeps a tag that is gone.
    m_form->setSubject(tag.get());
    if (!tag)
        return;
    updateScopeCheckBox();
    m_form->updateSettings();
    validateConfirmButton();
}

void CustomTagEditingViewController::customTagTemplateDidChange()
{
    const std::shared_ptr<CustomTag> tag = customTag();
    // A customized tag keeps its own settings, so a template change leaves what it shows
    // unchanged.
    if (tag && !tag->isCustomized())
        updateUI();
}

void CustomTagEditingViewController::validateConfirmButton()
{
    const std::shared_ptr<CustomTag> tag = customTag();
    // Done follows the form's completeness; revert is offered only for a customized tag.
    doneButton()->setEnabled(m_form->isComplete());
    m_revertButton->setEnabled(tag && tag->isCustomized());
}

void CustomTagEditingViewController::revertToMasterButtonAction()
{
    const std::shared_ptr<CustomTag> tag = customTag();
    if (!tag)
        return;
    // The editor refreshes itself right after; the revert's own report would repeat it.
    stopObservingTag();
    tag->revertToTemplate();
    observeTag();
    updateUI();
}

void CustomTagEditingViewController::popoverWillCloseWork()
{
    // Template observation ends first; the form's finishEditing then goes through the hooks, which
    // stop tag observation and restore it only if it was on.
    stopObservingTemplate();
    m_form->finishEditing();
}

} // namespace orvane
