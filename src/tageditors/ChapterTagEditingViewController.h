#pragma once
// The popover editor of chapter tags: the chapter's title (at most 20
// characters). Return in the field commits the title and closes the popover.
// Chapter tags are always global, so there is no scope box.
#include "tageditors/TagEditingPopoverController.h"
#include "tageditors/TagValueFieldEditorDelegate.h"

namespace orvane {

class ChapterTag;
class TagValueFieldEditor;
class TextFieldFormatter;

class ChapterTagEditingViewController final : public TagEditingPopoverController, public TagValueFieldEditorDelegate {
public:
    static inline const QString ClassName = QStringLiteral("ChapterTagEditingViewController");
    /// The longest title a chapter tag keeps.
    static constexpr int MaxLengthOfBookmarkTitle = 20;

    ChapterTagEditingViewController();

    std::shared_ptr<ChapterTag> chapterTag() const;
    TagValueFieldEditor *bookmarkLabelTextField() const { return m_field; }

    void updateUI() override;
    void selectNewTagValue() override;
    void bookmarkLabelTextFieldAction();
    void doneButtonDidClickedAction();

    void popoverShouldBeClosedForTagValueFieldEditor(TagValueFieldEditor &) override { closePopover(); }

protected:
    void popoverWillCloseWork() override;

private:
    TagValueFieldEditor *m_field = nullptr;
    TextFieldFormatter *m_formatter = nullptr;
};

} // namespace orvane
