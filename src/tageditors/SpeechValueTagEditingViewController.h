#pragma once
// The common editor of the rate and volume tags: a value field, a stepper and a
// slider kept equal (SpeechValueControls), the scope box, delete and done. Each
// change goes straight into the tag; a typed value of 0 or less is not applied.
// Return in the field commits it and closes the popover; the done button is
// enabled exactly while the field holds text.
#include "tageditors/SpeechValueControls.h"
#include "tageditors/TagEditingPopoverController.h"
#include "tageditors/TagValueFieldEditorDelegate.h"

#include <memory>

namespace orvane {

class SpeechValueTagEditingViewController : public TagEditingPopoverController, public TagValueFieldEditorDelegate {
public:
    SpeechValueTagEditingViewController(const QString &editorClassName, const ControlTagClass &tagClass,
                                        SpeechValueControls::Kind kind);
    ~SpeechValueTagEditingViewController() override;

    SpeechValueControls &controls() const { return *m_controls; }

    void updateUI() override;
    void selectNewTagValue() override;
    void textFieldAction();
    void stepperAction();
    void sliderAction();
    /// The done button is enabled exactly when the field's text is not empty.
    void validateConfirmButton();

    void popoverShouldBeClosedForTagValueFieldEditor(TagValueFieldEditor &) override { closePopover(); }

protected:
    /// The tag's value (rate in words per minute, volume 0 to 1).
    virtual double tagValue() const = 0;
    virtual void setTagValue(double value) = 0;
    /// A typed value not yet entered is committed as the popover closes.
    void popoverWillCloseWork() override;

private:
    std::unique_ptr<SpeechValueControls> m_controls;
};

} // namespace orvane
