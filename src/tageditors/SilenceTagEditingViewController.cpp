/*
 * Edits a silence tag's length through a pop-up of five fixed durations. Item i of the pop-up is
 * Durations[i]. updateUI maps the stored length to an item, and choosing an item writes that
 * item's length back to the tag.
 */
#include "tageditors/SilenceTagEditingViewController.h"

#include "platform/foundation/Localization.h"
#include "tags/SilenceTag.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <array>

namespace orvane {

using platform::localized;

namespace {

// Milliseconds in item order; the localized titles SilenceDurationItem0 to 4 must name these same
// lengths.
constexpr std::array<uint64_t, SilenceTagEditingViewController::DurationCount> Durations{250, 500, 1000, 2000, 4000};
// Item 2 is the 1000 ms entry.
constexpr int DefaultItem = 2;

} // namespace

SilenceTagEditingViewController::SilenceTagEditingViewController()
    : TagEditingPopoverController(ClassName, SilenceTag::staticTagClass(), false)
{
    contentLayout()->addWidget(new QLabel(localized(QStringLiteral("SilenceTagEditorTitle")), view()), 0, 0);
    m_popUp = new QComboBox(view());
    m_popUp->setObjectName(QStringLiteral("silenceDurationPopUpButton"));
    fillDurations(m_popUp);
    contentLayout()->addWidget(m_popUp, 0, 1);
    // Only activated, a user choice, writes the tag; the setCurrentIndex call in updateUI does
    // not.
    QObject::connect(m_popUp, &QComboBox::activated, view(), [this] { silenceDurationPopUpButtonAction(); });
}

void SilenceTagEditingViewController::fillDurations(QComboBox *popUp)
{
    popUp->clear();
    for (int i = 0; i < DurationCount; ++i)
        popUp->addItem(localized(QStringLiteral("SilenceDurationItem%1").arg(i)));
}

int SilenceTagEditingViewController::itemForDuration(uint64_t milliseconds)
{
    for (int i = 0; i < DurationCount; ++i) {
        if (Durations[size_t(i)] == milliseconds)
            return i;
    }
    // Example: 3000 ms is not in the table, so the 1000 ms item is shown, and the tag keeps 3000
    // until the user picks an item.
    return DefaultItem;
}

uint64_t SilenceTagEditingViewController::durationForItem(int index)
{
    // Example: -1, the index of a box with no current item, gives 1000 ms.
    return index >= 0 && index < DurationCount ? Durations[size_t(index)] : Durations[DefaultItem];
}

std::shared_ptr<SilenceTag> SilenceTagEditingViewController::silenceTag() const
{
    return std::static_pointer_cast<SilenceTag>(speechControlTag());
}

void SilenceTagEditingViewController::updateUI()
{
    if (const std::shared_ptr<SilenceTag> tag = silenceTag())
        m_popUp->setCurrentIndex(itemForDuration(tag->silenceTimeInterval()));
}

void SilenceTagEditingViewController::silenceDurationPopUpButtonAction()
{
    if (const std::shared_ptr<SilenceTag> tag = silenceTag())
        tag->setSilenceTimeInterval(durationForItem(m_popUp->currentIndex()));
}

} // namespace orvane
