/*
 * Lists voices in a combo box and sets the voice tag's identifier from the user's pick. updateUI
 * clears and rebuilds the whole list on each refresh from the editor's voices manager, passing the
 * tag's current identifier to LanguageVoiceMenus. selectNewTagValue and the action both read the
 * voice identifier attached to each item.
 */
#include "tageditors/VoiceTagEditingViewController.h"

#include "platform/foundation/Localization.h"
#include "tageditors/EditorVoices.h"
#include "tageditors/LanguageVoiceMenus.h"
#include "tags/VoiceTag.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace orvane {

using platform::localized;

VoiceTagEditingViewController::VoiceTagEditingViewController()
    : TagEditingPopoverController(ClassName, VoiceTag::staticTagClass(), true)
{
    contentLayout()->addWidget(new QLabel(localized(QStringLiteral("VoiceTagEditorTitle")), view()), 0, 0);
    m_popUp = new QComboBox(view());
    m_popUp->setObjectName(QStringLiteral("voiceIDPopUpButton"));
    m_popUp->setMaxVisibleItems(24);
    contentLayout()->addWidget(m_popUp, 0, 1);
    QObject::connect(m_popUp, &QComboBox::activated, view(), [this] { voiceIDPopUpButtonAction(); });
}

std::shared_ptr<VoiceTag> VoiceTagEditingViewController::voiceTag() const
{
    return std::static_pointer_cast<VoiceTag>(speechControlTag());
}

void VoiceTagEditingViewController::updateUI()
{
    updateScopeCheckBox();
    m_popUp->clear();
    const std::shared_ptr<VoiceTag> tag = voiceTag();
    VoicesManager *voices = EditorVoices::voicesManager();
    // With no tag or no voices manager the list stays empty after the clear.
    if (!tag || !voices)
        return;
    LanguageVoiceMenus::fill(m_popUp, LanguageVoiceMenus(*voices).voiceMenu(std::nullopt, tag->voiceIdentifier(), true));
}

void VoiceTagEditingViewController::selectNewTagValue()
{
    const std::shared_ptr<VoiceTag> tag = voiceTag();
    if (!tag || !tag->voiceIdentifier())
        return;
    for (int i = 0; i < m_popUp->count(); ++i) {
        const auto voice = LanguageVoiceMenus::representedObject(m_popUp, i).value<OVVoiceIdentifierPtr>();
        // Items whose data holds no identifier give null and are skipped; the first item with an
        // equal identifier is selected.
        if (voice && tag->voiceIdentifier()->isEqual(voice.get())) {
            m_popUp->setCurrentIndex(i);
            return;
        }
    }
}

void VoiceTagEditingViewController::voiceIDPopUpButtonAction()
{
    const std::shared_ptr<VoiceTag> tag = voiceTag();
    const auto voice = LanguageVoiceMenus::representedObject(m_popUp, m_popUp->currentIndex()).value<OVVoiceIdentifierPtr>();
    // Picking an item without an identifier leaves the tag as it was.
    if (tag && voice)
        tag->setVoiceIdentifier(voice);
}

} // namespace orvane
