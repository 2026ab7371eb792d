#pragma once
// The popover editor of skipTextTags: a pop-up of two choices (item 0 turns the
// setting on, item 1 off), the scope box, delete.
#include "tageditors/TagEditingPopoverController.h"

class QComboBox;

namespace orvane {

class SkipTextTag;

class SkipTextTagEditingViewController final : public TagEditingPopoverController {
public:
    static inline const QString ClassName = QStringLiteral("SkipTextTagEditingViewController");

    SkipTextTagEditingViewController();

    std::shared_ptr<SkipTextTag> skipTextTag() const;
    QComboBox *skipTextModePopUpButton() const { return m_popUp; }

    void updateUI() override;
    void selectNewTagValue() override;
    void popUpButtonAction();

private:
    QComboBox *m_popUp = nullptr;
};

} // namespace orvane
