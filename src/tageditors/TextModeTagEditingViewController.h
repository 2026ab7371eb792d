#pragma once
// The popover editor of textModeTags: a pop-up of two choices (item 0 turns the
// setting on, item 1 off), the scope box, delete.
#include "tageditors/TagEditingPopoverController.h"

class QComboBox;

namespace orvane {

class TextModeTag;

class TextModeTagEditingViewController final : public TagEditingPopoverController {
public:
    static inline const QString ClassName = QStringLiteral("TextModeTagEditingViewController");

    TextModeTagEditingViewController();

    std::shared_ptr<TextModeTag> textModeTag() const;
    QComboBox *textModePopUpButton() const { return m_popUp; }

    void updateUI() override;
    void selectNewTagValue() override;
    void textModePopUpButtonAction();

private:
    QComboBox *m_popUp = nullptr;
};

} // namespace orvane
