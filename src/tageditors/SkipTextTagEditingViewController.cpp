/*
 * Edits a skip-text tag through a two-item pop-up plus the scope box. Item 0 stands for a true
 * skipText value and item 1 for false. updateUI refreshes the scope box before showing the value,
 * and choosing an item writes the matching flag back to the tag.
 */
#include "tageditors/SkipTextTagEditingViewController.h"

#include "platform/foundation/Localization.h"
#include "tags/SkipTextTag.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace orvane {

using platform::localized;

SkipTextTagEditingViewController::SkipTextTagEditingViewController()
    : TagEditingPopoverController(ClassName, SkipTextTag::staticTagClass(), true)
{
    contentLayout()->addWidget(new QLabel(localized(QStringLiteral("SkipTextTagEditorTitle")), view()), 0, 0);
    m_popUp = new QComboBox(view());
    m_popUp->setObjectName(QStringLiteral("skipTextModePopUpButton"));
    m_popUp->addItem(localized(QStringLiteral("SkipTextItemSkip")));
    m_popUp->addItem(localized(QStringLiteral("SkipTextItemRead")));
    contentLayout()->addWidget(m_popUp, 0, 1);
    QObject::connect(m_popUp, &QComboBox::activated, view(), [this] { popUpButtonAction(); });
}

std::shared_ptr<SkipTextTag> SkipTextTagEditingViewController::skipTextTag() const
{
    return std::static_pointer_cast<SkipTextTag>(speechControlTag());
}

void SkipTextTagEditingViewController::updateUI()
{
    updateScopeCheckBox();
    selectNewTagValue();
}

void SkipTextTagEditingViewController::selectNewTagValue()
{
    if (const std::shared_ptr<SkipTextTag> tag = skipTextTag())
        m_popUp->setCurrentIndex(tag->skipText() ? 0 : 1);
}

void SkipTextTagEditingViewController::popUpButtonAction()
{
    if (const std::shared_ptr<SkipTextTag> tag = skipTextTag())
        tag->setSkipText(m_popUp->currentIndex() == 0);
}

} // namespace orvane
