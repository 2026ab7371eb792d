/*
 * Shows a text mode tag's single on/off setting as a two-item combo box and writes the user's
 * choice back. Item order is the contract: index 0 means character-by-character mode on and index
 * 1 means off, and both selectNewTagValue and the action map through it. updateUI adds only the
 * scope box to that same refresh.
 */
#include "tageditors/TextModeTagEditingViewController.h"

#include "platform/foundation/Localization.h"
#include "tags/TextModeTag.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace orvane {

using platform::localized;

TextModeTagEditingViewController::TextModeTagEditingViewController()
    : TagEditingPopoverController(ClassName, TextModeTag::staticTagClass(), true)
{
    contentLayout()->addWidget(new QLabel(localized(QStringLiteral("TextModeTagEditorTitle")), view()), 0, 0);
    m_popUp = new QComboBox(view());
    m_popUp->setObjectName(QStringLiteral("textModePopUpButton"));
    m_popUp->addItem(localized(QStringLiteral("TextModeItemCharacterByCharacter")));
    m_popUp->addItem(localized(QStringLiteral("TextModeItemNormal")));
    contentLayout()->addWidget(m_popUp, 0, 1);
    // activated fires only for the user's choice, so the setCurrentIndex in selectNewTagValue does
    // not write back into the tag.
    QObject::connect(m_popUp, &QComboBox::activated, view(), [this] { textModePopUpButtonAction(); });
}

std::shared_ptr<TextModeTag> TextModeTagEditingViewController::textModeTag() const
{
    return std::static_pointer_cast<TextModeTag>(speechControlTag());
}

void TextModeTagEditingViewController::updateUI()
{
    updateScopeCheckBox();
    selectNewTagValue();
}

void TextModeTagEditingViewController::selectNewTagValue()
{
    if (const std::shared_ptr<TextModeTag> tag = textModeTag())
        m_popUp->setCurrentIndex(tag->isCharacterByCharacterMode() ? 0 : 1);
}

void TextModeTagEditingViewController::textModePopUpButtonAction()
{
    if (const std::shared_ptr<TextModeTag> tag = textModeTag())
        tag->setCharacterByCharacterMode(m_popUp->currentIndex() == 0);
}

} // namespace orvane
