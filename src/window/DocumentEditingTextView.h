#pragma once
// The editor of the document window: a tag-aware text view that lets the
// document's TextStorage work on its real attributes while it decides whether an
// edit may happen, validates and titles Undo and Redo from its undo manager, and
// routes the document background colour and the default typing font and colour
// through its delegate.
//
// The formatting bar's report of the formatting at the caret and the font and
// colour panel synchronisation come with the formatting commands; until then the
// typing attributes pass through unchanged.
#include "window/DocumentEditingTextViewDelegete.h"
#include "window/TagsTextView.h"

class QAction;

namespace orvane {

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

private:
    DocumentEditingTextViewDelegete *m_editingDelegate = nullptr;
};

} // namespace orvane
