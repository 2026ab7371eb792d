#pragma once
// The editor view: a QTextEdit that shows a TextStorage and routes every edit
// through it. The QTextDocument of the view is only a projection of the storage
// (TextProjection); Qt itself never edits it. Typing, input-method commits, Return
// and Tab, the deletion commands, paste and drop all become
//   shouldChangeTextInRange(range, replacement)  -> may be refused (delegate)
//   the change in the storage                     -> the projection follows
//   didChangeText()
// and programs editing the storage of a view use the same three steps. Undo is the
// document's UndoManager: the view records every change it is asked about, and a
// run of typing is one step.
//
// Subclasses (the tag-aware view, the reading-mode keys) override the hooks marked
// "hook" below and the Qt key and drag event handlers, calling the base.
#include "TextViewDelegate.h"
#include "platform/foundation/TextStorage.h"

#include <QColor>
#include <QTextEdit>
#include <memory>

class QMimeData;

namespace orvane::platform {

class TextAttachment;
class TextDeletionRanges;
class TextGeometry;
class TextEditUndo;
class TextProjection;
class UndoManager;

class TextView : public QTextEdit {
    Q_OBJECT
public:
    explicit TextView(QWidget *parent = nullptr);
    ~TextView() override;

    // Model ------------------------------------------------------------------------

    /// Shows `storage` (not owned; it must outlive the view or be replaced first).
    /// Null shows an empty, unchangeable text.
    void setTextStorage(TextStorage *storage);
    TextStorage *textStorage() const { return m_storage; }
    /// The undo manager the view records its changes with (not owned); none: no undo.
    void setUndoManager(UndoManager *manager);
    UndoManager *undoManager() const;
    void setDelegate(TextViewDelegate *delegate) { m_delegate = delegate; }
    TextViewDelegate *delegate() const { return m_delegate; }

    // The edit path ------------------------------------------------------------------

    /// Asks whether `range` may be replaced by `replacement` (a null string: only
    /// attributes change). False when the view is not editable, has no storage, the
    /// range lies outside the text, or the delegate refuses. On yes, the change is
    /// recorded for undo. Hook.
    virtual bool shouldChangeTextInRange(Range range, const QString &replacement);
    /// Ends a change: tells the delegate and emits textDidChange. Hook.
    virtual void didChangeText();
    /// The whole path for a program edit: ask, replace in the storage, report. The
    /// selection is left to the caller. False when refused.
    bool replaceCharacters(Range range, const AttributedString &replacement);
    /// Inserts text as typed: it replaces the selection and takes the typing attributes.
    bool insertText(const QString &text);

    // Deletion commands: each calls willDeleteCharacters, deletes through the edit
    // path (nothing when there is nothing to delete), then didDeleteCharacters.
    void deleteForward();
    void deleteBackward();
    void deleteBackwardByDecomposingPreviousCharacter();
    void deleteWordForward();
    void deleteWordBackward();
    void deleteToBeginningOfLine();
    void deleteToEndOfLine();
    void deleteToBeginningOfParagraph();
    void deleteToEndOfParagraph();
    /// Copies the selection, then deletes it.
    void cut();
    /// Deletes the selection (the "delete:" command).
    void deleteSelection();
    /// Hooks around every deletion command; the base does nothing.
    virtual void willDeleteCharacters();
    virtual void didDeleteCharacters();

    // These hide QTextEdit's slots of the same names, which would not reach the model
    // (Qt's own paste and copy come back through insertFromMimeData and
    // createMimeDataFromSelection, and so through the hooks below).
    void copy();
    void paste();
    void undo();
    void redo();

    // Pasteboard (hooks). Types are MIME format strings; custom type identifiers are used as is.
    virtual QStringList writablePasteboardTypes() const;
    /// Writes the selection as `type`; the base writes "text/plain".
    virtual bool writeSelectionToPasteboard(QMimeData *pasteboard, const QString &type) const;
    virtual QStringList readablePasteboardTypes() const;
    /// Replaces the selection with the pasteboard's `type`; the base reads "text/plain"
    /// with the typing attributes.
    virtual bool readSelectionFromPasteboard(const QMimeData *pasteboard, const QString &type);
    virtual QStringList acceptableDragTypes() const;
    /// The operation a drag over the view would perform; `type` is the first
    /// acceptable type the drag holds. Hook; the base moves a drag that started in
    /// this view (unless Ctrl is held and when the source allows it), and copies
    /// everything else.
    virtual Qt::DropAction dragOperationForDrag(const QDropEvent *event, const QString &type) const;
    /// Reads the first readable type the pasteboard holds; true when one was read.
    bool readFromPasteboard(const QMimeData *pasteboard);

    // Drops (hooks): a drop calls performDragOperation, then cleanUpAfterDragOperation.
    virtual bool performDragOperation(QDropEvent *event);
    virtual void cleanUpAfterDragOperation();

    /// A click on an attachment (hook): the base tells the delegate.
    virtual void clickedOnAttachment(TextAttachmentCell *cell, const QRectF &rect, uint64_t characterIndex);

    // Geometry ------------------------------------------------------------------------

    /// The bounding rectangle of the characters of `range` in viewport coordinates
    /// (an empty range: the caret rectangle there); a null rectangle outside the text.
    QRectF rectForCharacterRange(Range range) const;
    /// The characters at least partly visible in the viewport.
    Range visibleCharacterRange() const;
    void scrollRangeToVisible(Range range);
    /// The character index nearest to a viewport point.
    uint64_t characterIndexForPoint(const QPoint &viewportPoint) const;

    // Selection --------------------------------------------------------------------------

    /// The main selected range (the first of several).
    Range selectedRange() const;
    /// Selects `range` (clipped to the text); the caret goes to its end.
    void setSelectedRange(Range range);
    /// Every selected range in ascending order; one range unless a program selected
    /// several (setSelectedRanges). Any other change of the selection or of the text
    /// ends a selection of several ranges.
    QList<Range> selectedRanges() const;
    /// Selects several ranges (clipped, sorted, overlapping ones joined); the first is
    /// the main selection, the others are drawn as selected too. An empty list selects
    /// nothing at the start of the text.
    void setSelectedRanges(const QList<Range> &ranges);
    /// The ranges a user edit replaces: the selected ranges, or the caret as one empty range.
    QList<Range> rangesForUserTextChange() const { return selectedRanges(); }
    /// The selection's colour, which is also the reading highlight.
    void setSelectedTextBackgroundColor(const QColor &color);
    QColor selectedTextBackgroundColor() const;
    /// The view's background behind the text.
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const;

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable);

    // Typing attributes --------------------------------------------------------------

    const Attributes &typingAttributes() const { return m_typingAttributes; }
    /// Stores the attributes new text takes and emits typingAttributesDidChange. The
    /// view sets them from the text at every change of the selection. Hook.
    virtual void setTypingAttributes(const Attributes &attributes);

    // Zoom ------------------------------------------------------------------------------

    /// The zoom in percent (100 = actual size); scales the view, never the model.
    int zoom() const { return m_zoom; }
    void setZoom(int percent);

    /// The projection, for tests and measurements.
    const TextProjection &projection() const { return *m_projection; }

signals:
    void textDidChange();
    void selectionDidChange();
    void typingAttributesDidChange();

protected:
    // Hooks of Qt's: key presses and releases (the reading-mode keys override them)
    // and the drag events; an override calls the base for what it does not handle.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    enum class EditKind { Other, Typing, DeleteBackward };
    bool changeText(Range range, const AttributedString &replacement, EditKind kind, const QString &actionKey);
    void runDeletion(Range (TextDeletionRanges::*rangeToDelete)() const, EditKind kind = EditKind::Other,
                     const QString &actionKey = QStringLiteral("Delete"));
    void storageEdited(const TextStorage::Edit &edit);
    void selectionChangedByQt();
    void updateTypingAttributesFromText();
    void revertChange(Range range, const AttributedString &original, const QString &actionName);
    void applyInteractionFlags();
    void updateSelectionPalette();
    void resyncProjection();
    void showDocument(std::unique_ptr<QTextDocument> previous);
    bool hasAcceptableType(const QMimeData *data) const;
    /// The first acceptable drag type `data` holds; null when none.
    QString acceptableTypeIn(const QMimeData *data) const;
    void showOtherSelectedRanges();
    void startDrag();
    /// Accepts a drag over the view (or not) and shows where it would drop.
    void trackDrag(QDragMoveEvent *event);
    void setDropCaret(int position);
    const AttributedString &text() const;
    TextGeometry geometry() const;

    TextStorage *m_storage = nullptr;
    TextStorage::ObserverId m_observer = 0;
    std::unique_ptr<TextProjection> m_projection;
    std::unique_ptr<TextEditUndo> m_undo;
    TextViewDelegate *m_delegate = nullptr;
    Attributes m_typingAttributes;
    QColor m_selectionColor;
    Range m_lastSelection;
    QList<Range> m_selectedRanges; // more than one only while several are selected
    int m_zoom = 100;
    bool m_editable = true;
    bool m_selectable = true;
    bool m_settingSelection = false; // the view moves the selection itself
    bool m_selectionPending = false; // the selection moved while the projection changed
    bool m_reverting = false;        // undo or redo puts text back
    bool m_ownLayoutChange = false;  // the view relayouts for input-method text
    EditKind m_pendingKind = EditKind::Other;
    QString m_pendingActionKey;
    bool m_resyncQueued = false;
    bool m_mightStartDrag = false;
    QPoint m_pressPosition;
    struct PressedAttachment {
        std::shared_ptr<TextAttachment> attachment;
        QRectF rect;
        uint64_t index = 0;
    };
    PressedAttachment m_pressedAttachment; // pressed within the selection: a click unless it is dragged
    Range m_dragSourceRange = NotFoundRange;
    bool m_dropMovedInside = false;
    int m_dropCaret = -1;
    QString m_preedit;
};

} // namespace orvane::platform
