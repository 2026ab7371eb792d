#pragma once
// Told when the user is done with the pronunciation editor (its opener).
namespace orvane {

class EditPronunciationsWindowController;

class EditPronunciationsWindowControllerDelegate {
public:
    virtual ~EditPronunciationsWindowControllerDelegate() = default;
    virtual void editPronunciationsWindowControllerDidFinishEditing(EditPronunciationsWindowController *editor) = 0;
};

} // namespace orvane
