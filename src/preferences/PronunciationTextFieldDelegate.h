#pragma once
// What a pronunciation text field asks of its owner (the pronunciation editor).
namespace orvane {

class PronunciationTextField;

class PronunciationTextFieldDelegate {
public:
    virtual ~PronunciationTextFieldDelegate() = default;
    /// Whether the click that starts editing `field` leaves its whole text
    /// selected (instead of placing the caret where it was clicked).
    virtual bool pronunciationTextFieldShouldSelectAllTextOnActivating(PronunciationTextField *field) = 0;
};

} // namespace orvane
