#pragma once
// The popover editor of voice tags: one menu of every installed voice grouped by
// language, country and (for large countries) gender; a voice that is no longer
// installed is shown by its stored name as a disabled first item.
#include "tageditors/TagEditingPopoverController.h"

class QComboBox;

namespace orvane {

class VoiceTag;

class VoiceTagEditingViewController final : public TagEditingPopoverController {
public:
    static inline const QString ClassName = QStringLiteral("VoiceTagEditingViewController");

    VoiceTagEditingViewController();

    std::shared_ptr<VoiceTag> voiceTag() const;
    QComboBox *voiceIDPopUpButton() const { return m_popUp; }

    void updateUI() override;
    /// Selects the tag's voice; leaves the selection when it is not listed.
    void selectNewTagValue() override;
    void voiceIDPopUpButtonAction();

private:
    QComboBox *m_popUp = nullptr;
};

} // namespace orvane
