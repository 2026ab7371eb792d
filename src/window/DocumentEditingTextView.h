#pragma once
// The editor of the document window: a tag-aware text view that lets the
// document's TextStorage work on its real attributes while it decides whether an
// edit may happen, validates and titles Undo and Redo from its undo manager, and
// routes the document background colour and the default typing font and colour
// through its delegate.
//
// With a formatting bar attached, every setting of the typing attributes (the view
// sets them at each change of the selection) completes them with the default font
// and the text colour, and reports the formatting at the caret or over the
// selection to the bar. Without a bar they pass through unchanged.
#include "window/DocumentEditingTextViewDelegete.h"
#include "window/TagsTextView.h"

class QAction;

namespace orvane {

class TextEditingViewController;

class DocumentEditingTextView : public TagsTextView {
    Q_OBJECT
public:
    explicit DocumentEditingTextView(QWidget *parent = nullptr);
    ~DocumentEditingTextView() override;

    /// The owner (not owned); set by the window controller when its window loads.
    DocumentEditingTextViewDelegete *documentEditingViewDelegete() const { return m_editingDelegate; }
    void setDocumentEditingViewDelegete(DocumentEditingTextViewDelegete *delegate) { m_editingDelegate = delegate; }

    /// With a document TextStorage, asks with its real attributes in force.
    bool shouldChangeTextInRange(platform::Range range, const QString &replacement) override;

    /// "undo:" and "redo:": enabled while the view is editable and its undo manager
    /// can undo (redo), titled with the undo manager's menu title. Other items: yes.
    bool validateUserInterfaceItem(QAction *item) const;

    /// A colour control chose a document background colour: the view shows it,
    /// then the delegate is told.
    void changeDocumentBackgroundColor(const platform::Color &color);

    /// The delegate's default font, else the desktop's general font.
    platform::FontDescriptor defaultTypingFont();
    /// The delegate's default colour, else black.
    platform::Color defaultTypingForegroundColor();

    /// The formatting bar (not owned); attaching one reports the state at once.
    TextEditingViewController *textEditingViewController() const { return m_bar; }
    void setTextEditingViewController(TextEditingViewController *bar);
    /// Reports to the bar, then stores the completed attributes.
    void setTypingAttributes(const platform::Attributes &attributes) override;
    /// Sets the current typing attributes again, so that the bar shows the text's state.
    void reportTypingAttributes() { setTypingAttributes(typingAttributes()); }
    /// The paragraph style of the document's default typing attributes, when any.
    std::optional<platform::ParagraphStyle> defaultParagraphStyle() const;
    /// The default paragraph style, else the platform's.
    platform::ParagraphStyle defaultParagraphStyleOrPlatform() const;

private:
    DocumentEditingTextViewDelegete *m_editingDelegate = nullptr;
    TextEditingViewController *m_bar = nullptr;
};

} // namespace orvane
