/*
 * Fills a pop-up with the voices manager's languages for the tag's code and selects the tag's
 * language through selectNewTagValue. A user's choice is written straight into the tag as its
 * language code.
 */
#include "tageditors/LanguageTagEditingViewController.h"

#include "platform/foundation/Localization.h"
#include "tageditors/EditorVoices.h"
#include "tageditors/LanguageVoiceMenus.h"
#include "tags/LanguageTag.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace orvane {

using platform::localized;

LanguageTagEditingViewController::LanguageTagEditingViewController()
    : TagEditingPopoverController(ClassName, LanguageTag::staticTagClass(), true)
{
    contentLayout()->addWidget(new QLabel(localized(QStringLiteral("LanguageTagEditorTitle")), view()), 0, 0);
    m_popUp = new QComboBox(view());
    m_popUp->setObjectName(QStringLiteral("languagePopUpButton"));
    contentLayout()->addWidget(m_popUp, 0, 1);
    // Only a user's choice triggers the action, not the selection made in selectNewTagValue.
    QObject::connect(m_popUp, &QComboBox::activated, view(), [this] { languagePopUpButtonAction(); });
}

std::shared_ptr<LanguageTag> LanguageTagEditingViewController::languageTag() const
{
    // No type check is made: the cast relies on this editor getting only language tags.
    return std::static_pointer_cast<LanguageTag>(speechControlTag());
}

void LanguageTagEditingViewController::updateUI()
{
    updateScopeCheckBox();
    // The menu is emptied before the early return, so with no tag or no voices manager it shows
    // nothing.
    m_popUp->clear();
    const std::shared_ptr<LanguageTag> tag = languageTag();
    VoicesManager *voices = EditorVoices::voicesManager();
    if (!tag || !voices)
        return;
    const LanguageVoiceMenus menus(*voices);
    m_codes = menus.availableLanguageCodes(tag->languageCode());
    LanguageVoiceMenus::fill(m_popUp, menus.languageMenu(m_codes, tag->languageCode()));
}

void LanguageTagEditingViewController::selectNewTagValue()
{
    const std::shared_ptr<LanguageTag> tag = languageTag();
    if (!tag)
        return;
    // Matches on each item's represented code; the first match wins.
    for (int i = 0; i < m_popUp->count(); ++i) {
        if (LanguageVoiceMenus::representedObject(m_popUp, i).toString() == tag->languageCode()) {
            m_popUp->setCurrentIndex(i);
            return;
        }
    }
}

void LanguageTagEditingViewController::languagePopUpButtonAction()
{
    const std::shared_ptr<LanguageTag> tag = languageTag();
    if (!tag)
        return;
    const int index = m_popUp->currentIndex();
    // An index outside the codes list writes the tag's current code back in place of a new one.
    if (index < 0 || index >= m_codes.size()) {
        tag->setLanguageCode(tag->languageCode());
        return;
    }
    tag->setLanguageCode(LanguageVoiceMenus::representedObject(m_popUp, index).toString());
}

} // namespace orvane
