#pragma once
// The popover editor of silence tags: a pop-up of five durations. Silence tags
// are always global, so there is no scope box.
#include "tageditors/TagEditingPopoverController.h"

#include <cstdint>

class QComboBox;

namespace orvane {

class SilenceTag;

class SilenceTagEditingViewController final : public TagEditingPopoverController {
public:
    static inline const QString ClassName = QStringLiteral("SilenceTagEditingViewController");
    static constexpr int DurationCount = 5;

    SilenceTagEditingViewController();

    std::shared_ptr<SilenceTag> silenceTag() const;
    QComboBox *silenceDurationPopUpButton() const { return m_popUp; }

    void updateUI() override;
    void selectNewTagValue() override { updateUI(); }
    void silenceDurationPopUpButtonAction();

    /// The item showing a duration: 250, 500, 1000, 2000, 4000 ms are items 0 to 4;
    /// any other duration shows the 1000 ms item.
    static int itemForDuration(uint64_t milliseconds);
    /// The duration of an item; 1000 ms for an index outside the five.
    static uint64_t durationForItem(int index);
    /// Fills a pop-up with the five durations.
    static void fillDurations(QComboBox *popUp);

private:
    QComboBox *m_popUp = nullptr;
};

} // namespace orvane
