#pragma once
// The part every tag editor shares on screen: its view (made when the editor is
// made, so every control exists from the start), the popover handling, the
// observation of the edited tag's value, and the common commands: delete the
// tag, convert its scope, done.
//
// One editor exists per tag class for the life of the process; each opening
// re-targets it (setSpeechControlTag) and keeps the tag until the next one. An
// owner shows it with platform::PopoverContentController::present after giving it
// the popover, the tag and itself as delegate.
// Main thread only.
#include "platform/appkit/PopoverContentController.h"
#include "tags/TagEditingViewController.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QGridLayout;
class QPushButton;

namespace orvane {

class ControlTagClass;

class TagEditingPopoverController : public TagEditingViewController, public platform::PopoverContentController {
public:
    /// An editor of tags of exactly `tagClass`; `hasScope`: whether the view has
    /// the scope box (classes that can be local).
    TagEditingPopoverController(const QString &editorClassName, const ControlTagClass &tagClass, bool hasScope);
    ~TagEditingPopoverController() override;

    QWidget *view() const { return m_view; }
    QWidget *popoverContentView() override { return m_view; }

    /// Re-targets the editor: a tag of another class is refused (logged, the
    /// editor keeps its tag); the value observation moves to the new tag, then
    /// the controls are filled (updateUI).
    void setSpeechControlTag(const std::shared_ptr<ControlTag> &tag) override;
    std::shared_ptr<ControlTag> speechControlTag() const override { return m_tag; }

    /// Stops following the tag's value, does the editor's own closing work, then
    /// tells the delegate.
    void popoverWillClose(platform::Popover &popover) override;
    /// Forgets the popover when it is the editor's own.
    void popoverDidClose(platform::Popover &popover) override;

    /// Fills every control from the tag (each opening).
    virtual void updateUI() = 0;
    /// Refreshes the value controls after the tag's value changed elsewhere.
    virtual void selectNewTagValue() = 0;

    // Commands of every editor.
    void deleteTagButtonAction();
    void doneButtonAction();
    /// The scope box was clicked: nothing when it agrees with the tag's scope,
    /// else the popover closes and the delegate converts the tag.
    void convertTagScopeAction();

    /// Whether the editor follows its tag's value now.
    bool isObservingTag() const { return m_observing; }

    /// Asks the popover showing the editor to close.
    void closePopover();

    QCheckBox *tagScopeCheckBox() const { return m_scopeBox; }
    QPushButton *deleteTagButton() const { return m_deleteButton; }
    QPushButton *doneButton() const { return m_doneButton; }

protected:
    /// The editor's own closing work, after the observation has stopped.
    virtual void popoverWillCloseWork() {}
    /// Where the editor puts its value controls (rows of a grid, above the buttons).
    QGridLayout *contentLayout() const { return m_grid; }
    /// Sets the scope box from the tag (on exactly when it is not global).
    void updateScopeCheckBox();
    void observeTag();
    void stopObservingTag();

private:
    QPointer<QWidget> m_view;
    QGridLayout *m_grid = nullptr;
    QCheckBox *m_scopeBox = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_doneButton = nullptr;
    const ControlTagClass &m_tagClass;
    std::shared_ptr<ControlTag> m_tag; // kept after closing, until the next tag
    bool m_observing = false;
};

} // namespace orvane
