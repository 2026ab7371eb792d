/*
 * Shows a TextStorage in a QTextEdit and turns the user's keys, input-method events, mouse,
 * clipboard and menu actions into edits of that storage. Qt treats the document as read-only;
 * every edit is checked and recorded for undo in shouldChangeTextInRange, applied to the storage,
 * and reaches the document only through the storage observer, which hands it to the
 * TextProjection. The selection lives in Qt's cursor plus m_selectedRanges for extra ranges.
 * selectionChangedByQt reports it once per change, lets the delegate redirect user changes, and
 * defers while the projection is mid-edit. If anything else changes the document, the storage is
 * shown again.
 */
#include "TextView.h"

#include "AttachmentObjectHandler.h"
#include "TextDeletionRanges.h"
#include "TextEditUndo.h"
#include "TextEditingKeys.h"
#include "TextGeometry.h"
#include "TextProjection.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextAttachment.h"
#include "platform/foundation/UndoManager.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <utility>

namespace orvane::platform {

namespace {

// The only pasteboard type read or written, so attributes and attachments never travel through the
// clipboard.
const QString PlainTextType = QStringLiteral("text/plain");

// The characters of a replacement: never null, which would mean "attributes only".
QString replacementString(const AttributedString &replacement)
{
    // A null string becomes an empty non-null one. For a deletion, the delegate and the undo
    // recorder then see the range removed with nothing put in its place.
    return replacement.string().isNull() ? QString("") : replacement.string();
}

// CRLF pairs must go before lone CRs: in the other order "a\r\nb" would become "a\n\nb", two
// paragraph breaks instead of one. Example: "a\r\nb\rc" gives "a\nb\nc".
QString normalizedLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

TextView::TextView(QWidget *parent) : QTextEdit(parent)
{
    // Undo lives in TextEditUndo and the UndoManager; Qt's own stack would record the projection's
    // edits as if they were user steps.
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    // Qt never edits the document: every change comes from the storage.
    setReadOnly(true);
    // The projection's documents are children of the view.
    m_projection = std::make_unique<TextProjection>(this);
    m_undo = std::make_unique<TextEditUndo>(this, [this](const TextStorage *storage, Range range,
                                                         const AttributedString &original,
                                                         const QString &name) {
        // Steps recorded for a text the view no longer shows do nothing.
        if (storage == m_storage)
            revertChange(range, original, name);
    });
    // QTextEdit receives drag events on its viewport, so both the widget and the viewport must
    // accept drops.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    applyInteractionFlags();
    // Both signals can fire for one move; selectionChangedByQt compares against m_lastSelection,
    // so the change is reported only once.
    connect(this, &QTextEdit::cursorPositionChanged, this, &TextView::selectionChangedByQt);
    connect(this, &QTextEdit::selectionChanged, this, &TextView::selectionChangedByQt);
    // Builds and installs the first, empty document, so document() is the projection's from the
    // start, even with no storage.
    setTextStorage(nullptr);
}

TextView::~TextView()
{
    m_undo.reset();
    // Without this, the storage would keep calling storageEdited on a destroyed view.
    if (m_storage && m_observer)
        m_storage->removeObserver(m_observer);
}

// Model ---------------------------------------------------------------------------------

void TextView::setTextStorage(TextStorage *storage)
{
    if (m_storage && m_observer)
        m_storage->removeObserver(m_observer);
    // Zero stands for "no observer"; the destructor and the next call check it before removing.
    m_observer = 0;
    m_storage = storage;
    // Typing in the new text must not merge into an undo step of the previous text.
    m_undo->breakCoalescing();
    if (m_storage) {
        m_observer = m_storage->addObserver([this](TextStorage &, const TextStorage::Edit &edit) { storageEdited(edit); });
    }
    // reset builds a new document at the viewport's width; showDocument installs it and deletes
    // the old one.
    showDocument(m_projection->reset(text(), viewport()->width()));
    // The remembered selection refers to the old text. Resetting it to the new document's caret
    // means selecting {0,0} next finds no change and reports nothing.
    m_lastSelection = Range{0, 0};
    setSelectedRange(Range{0, 0});
}

void TextView::showDocument(std::unique_ptr<QTextDocument> previous)
{
    setDocument(m_projection->document());
    // Qt keeps this flag on the document, and a new document has undo on, so each document needs
    // it switched off again.
    setUndoRedoEnabled(false);
    // Changes the projection makes, and the view's own preedit relayouts, are expected.
    // Format-only changes report zero removed and zero added. Anything else means something edited
    // the document behind the storage's back.
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (!m_projection->isUpdating() && !m_ownLayoutChange && (removed || added))
            resyncProjection();
    });
    // Deleted only after setDocument, once the widget has let go of it.
    previous.reset(); // nothing shows it any more
}

const AttributedString &TextView::text() const
{
    // A static empty string keeps the returned reference valid when there is no storage.
    static const AttributedString empty;
    return m_storage ? m_storage->attributedString() : empty;
}

void TextView::setUndoManager(UndoManager *manager) { m_undo->setUndoManager(manager); }

UndoManager *TextView::undoManager() const { return m_undo->undoManager(); }

void TextView::storageEdited(const TextStorage::Edit &edit)
{
    // Brings the document into line with the storage first, so the selection work below sees
    // matching lengths.
    m_projection->applyEdit(text(), edit);
    // The other selected ranges would no longer stand on the text they selected.
    if (!m_selectedRanges.isEmpty() && (edit.mask & TextStorage::EditedCharacters)) {
        m_selectedRanges.clear();
        showOtherSelectedRanges();
    }
    // Selection signals that arrived while the projection was editing the document were held back;
    // they are reported once here, now that the document matches the storage.
    if (m_selectionPending) {
        m_selectionPending = false;
        selectionChangedByQt();
    }
}

void TextView::resyncProjection()
{
    // Something other than the projection changed the document: show the storage again.
    if (m_resyncQueued)
        return;
    // A foreign edit can emit contentsChange several times; this flag makes them all lead to a
    // single rebuild.
    m_resyncQueued = true;
    OV_LOG("text view: document changed outside the storage; showing the storage again");
    // Deferred so the rebuild runs after Qt finishes its own change, not from inside its signal.
    QTimer::singleShot(0, this, [this] {
        m_resyncQueued = false;
        // The last reported selection is restored on the rebuilt document; setSelectedRange clips
        // it if the text is now shorter.
        const Range selection = m_lastSelection;
        m_projection->rebuild(text());
        setSelectedRange(selection);
    });
}

// The edit path ----------------------------------------------------------------------------

bool TextView::shouldChangeTextInRange(Range range, const QString &replacement)
{
    // A view that cannot be edited still accepts changes while reverting, so undo and redo work in
    // a read-only view.
    if (!m_storage || (!m_editable && !m_reverting))
        return false;
    // Written so no sum can overflow. Example: storage length 10 and range {8,5}: 5 > 10 − 8, so
    // the change is refused.
    if (range.location > m_storage->length() || range.length > m_storage->length() - range.location)
        return false;
    if (m_delegate && !m_delegate->textViewShouldChangeTextInRange(*this, range, replacement))
        return false;
    // Only typing and backward deletion may merge with the step before them; every other change
    // first ends the running step, so it gets its own.
    TextEditUndo::Kind kind = TextEditUndo::Kind::Other;
    if (m_pendingKind == EditKind::Typing)
        kind = TextEditUndo::Kind::Typing;
    else if (m_pendingKind == EditKind::DeleteBackward)
        kind = TextEditUndo::Kind::DeleteBackward;
    else
        m_undo->breakCoalescing();
    // Runs before the storage changes, while the range still holds the characters being replaced.
    m_undo->recordChange(*m_storage, range, replacement, kind, m_pendingActionKey);
    return true;
}

// The delegate hears first, then the signal's listeners.
void TextView::didChangeText()
{
    if (m_delegate)
        m_delegate->textViewDidChangeText(*this);
    emit textDidChange();
}

// Changes text without moving the selection. m_pendingKind is Other here, so this always starts a
// new undo step.
bool TextView::replaceCharacters(Range range, const AttributedString &replacement)
{
    if (!shouldChangeTextInRange(range, replacementString(replacement)))
        return false;
    m_storage->replaceCharacters(range, replacement);
    didChangeText();
    return true;
}

bool TextView::changeText(Range range, const AttributedString &replacement, EditKind kind, const QString &actionKey)
{
    // Kind and action name reach shouldChangeTextInRange through these members; they are cleared
    // right after, so later plain replaceCharacters calls see Other.
    m_pendingKind = kind;
    m_pendingActionKey = actionKey;
    const bool allowed = shouldChangeTextInRange(range, replacementString(replacement));
    m_pendingKind = EditKind::Other;
    m_pendingActionKey.clear();
    if (!allowed)
        return false;
    // Qt moves its cursor while the projection edits the document. This flag marks those moves as
    // the view's own, so they neither end coalescing nor go to the delegate.
    m_settingSelection = true;
    m_storage->replaceCharacters(range, replacement);
    m_settingSelection = false;
    // Caret after the inserted text. Example: replacing {3,2} with "abc" puts the caret at 6.
    setSelectedRange(Range{range.location + replacement.length(), 0});
    // setSelectedRange keeps the scroll position, so an edit has to scroll to the caret itself.
    ensureCursorVisible();
    didChangeText();
    return true;
}

bool TextView::insertText(const QString &string)
{
    Attributes attributes = m_typingAttributes;
    // Typing attributes can be set from outside with an attachment in them; typed characters never
    // carry one.
    attributes.remove(AttributeName::Attachment);
    return changeText(selectedRange(), AttributedString(string, attributes), EditKind::Typing,
                      QStringLiteral("Typing"));
}

void TextView::revertChange(Range range, const AttributedString &original, const QString &actionName)
{
    // The text may have changed since the step was recorded; a range that no longer fits is
    // dropped.
    if (!m_storage || range.location > m_storage->length() || range.length > m_storage->length() - range.location)
        return;
    // Lets the check pass in a view that is not editable; it is cleared before anything else can
    // see it.
    m_reverting = true;
    const bool allowed = shouldChangeTextInRange(range, replacementString(original));
    m_reverting = false;
    if (!allowed)
        return;
    if (UndoManager *manager = undoManager(); manager && !actionName.isEmpty())
        manager->setActionName(actionName);
    m_settingSelection = true;
    m_storage->replaceCharacters(range, original);
    m_settingSelection = false;
    // Selects the restored characters. Example: undoing the deletion of "abc" at 4 selects {4,3}.
    setSelectedRange(Range{range.location, original.length()});
    didChangeText();
}

// Deletion commands ----------------------------------------------------------------------------

void TextView::willDeleteCharacters() {}

// These hooks do nothing here; each deletion command calls them before and after it runs.
void TextView::didDeleteCharacters() {}

void TextView::runDeletion(Range (TextDeletionRanges::*rangeToDelete)() const, EditKind kind,
                           const QString &actionKey)
{
    willDeleteCharacters();
    // The range comes from the document's layout and the current selection, through the chosen
    // TextDeletionRanges member.
    const Range range = (TextDeletionRanges(document(), selectedRange()).*rangeToDelete)();
    // Nothing to delete means no storage edit and no undo step.
    if (range.length > 0 && !range.isNotFound())
        changeText(range, AttributedString(), kind, actionKey);
    didDeleteCharacters();
}

void TextView::deleteForward() { runDeletion(&TextDeletionRanges::forward); }
void TextView::deleteBackward()
{
    // Shares the "Typing" action and the DeleteBackward kind, so backspacing can merge with the
    // typing around it.
    runDeletion(&TextDeletionRanges::backward, EditKind::DeleteBackward, QStringLiteral("Typing"));
}
void TextView::deleteBackwardByDecomposingPreviousCharacter()
{
    runDeletion(&TextDeletionRanges::backwardByDecomposing, EditKind::DeleteBackward, QStringLiteral("Typing"));
}
void TextView::deleteWordForward() { runDeletion(&TextDeletionRanges::wordForward); }
void TextView::deleteWordBackward() { runDeletion(&TextDeletionRanges::wordBackward); }
void TextView::deleteToBeginningOfLine() { runDeletion(&TextDeletionRanges::toBeginningOfLine); }
void TextView::deleteToEndOfLine() { runDeletion(&TextDeletionRanges::toEndOfLine); }
void TextView::deleteToBeginningOfParagraph() { runDeletion(&TextDeletionRanges::toBeginningOfParagraph); }
void TextView::deleteToEndOfParagraph() { runDeletion(&TextDeletionRanges::toEndOfParagraph); }
void TextView::deleteSelection() { runDeletion(&TextDeletionRanges::selection); }

void TextView::cut()
{
    willDeleteCharacters();
    const Range range = selectedRange();
    if (range.length > 0) {
        // Copied first, while the selection still holds the text.
        copy();
        changeText(range, AttributedString(), EditKind::Other, QStringLiteral("Cut"));
    }
    didDeleteCharacters();
}

void TextView::copy()
{
    if (selectedRange().length == 0)
        return;
    // The clipboard takes ownership of the mime data.
    QApplication::clipboard()->setMimeData(createMimeDataFromSelection());
}

void TextView::paste()
{
    if (const QMimeData *data = QApplication::clipboard()->mimeData())
        readFromPasteboard(data);
}

void TextView::undo()
{
    // After an undo, new typing starts a fresh step instead of merging into a step that was
    // undone.
    m_undo->breakCoalescing();
    if (UndoManager *manager = undoManager())
        manager->undo();
}

void TextView::redo()
{
    if (UndoManager *manager = undoManager())
        manager->redo();
}

// Pasteboard -----------------------------------------------------------------------------------

QStringList TextView::writablePasteboardTypes() const { return {PlainTextType}; }

bool TextView::writeSelectionToPasteboard(QMimeData *pasteboard, const QString &type) const
{
    if (type != PlainTextType || selectedRange().length == 0 || !pasteboard)
        return false;
    // Several selected ranges go one to a line; attachments have no plain-text form.
    QStringList pieces;
    // setSelectedRanges keeps the ranges sorted and apart, so the pieces come out in text order.
    // Example: "ab" and "cd" become "ab\ncd".
    for (const Range range : selectedRanges())
        pieces << text().string().mid(qsizetype(range.location), qsizetype(range.length));
    QString string = pieces.join(u'\n');
    string.remove(QChar(TextAttachment::Character));
    pasteboard->setText(string);
    return true;
}

QStringList TextView::readablePasteboardTypes() const { return {PlainTextType}; }

bool TextView::readSelectionFromPasteboard(const QMimeData *pasteboard, const QString &type)
{
    if (type != PlainTextType || !pasteboard || !pasteboard->hasText())
        return false;
    Attributes attributes = m_typingAttributes;
    attributes.remove(AttributeName::Attachment);
    // Pasted text takes the typing attributes and plain line feeds, and becomes one "Paste" undo
    // step.
    return changeText(selectedRange(), AttributedString(normalizedLineBreaks(pasteboard->text()), attributes),
                      EditKind::Other, QStringLiteral("Paste"));
}

QStringList TextView::acceptableDragTypes() const { return readablePasteboardTypes(); }

bool TextView::readFromPasteboard(const QMimeData *pasteboard)
{
    // A view that cannot be edited takes nothing, either from paste or from a drop.
    if (!pasteboard || !m_editable)
        return false;
    for (const QString &type : readablePasteboardTypes()) {
        // The first listed type that the pasteboard holds and that reads successfully wins.
        if (pasteboard->hasFormat(type) && readSelectionFromPasteboard(pasteboard, type))
            return true;
    }
    return false;
}

QMimeData *TextView::createMimeDataFromSelection() const
{
    // Returned to the caller, who owns it: copy passes it to the clipboard.
    auto *data = new QMimeData;
    for (const QString &type : writablePasteboardTypes())
        writeSelectionToPasteboard(data, type);
    return data;
}

bool TextView::canInsertFromMimeData(const QMimeData *source) const
{
    if (!m_editable || !source)
        return false;
    const QStringList types = readablePasteboardTypes();
    // Offers a drop or paste only when the data holds a type this view can read.
    return std::any_of(types.begin(), types.end(), [source](const QString &t) { return source->hasFormat(t); });
}

// Drops and Qt's own inserts go through the paste path, so they reach the storage rather than Qt's
// read-only document.
void TextView::insertFromMimeData(const QMimeData *source) { readFromPasteboard(source); }

// Selection ------------------------------------------------------------------------------------------

Range TextView::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    const uint64_t length = text().length();
    // Clipped to the storage's length, so a document that is out of step (waiting for a resync)
    // never yields a range past the text.
    const uint64_t start = std::min<uint64_t>(uint64_t(cursor.selectionStart()), length);
    const uint64_t end = std::min<uint64_t>(uint64_t(cursor.selectionEnd()), length);
    return Range{start, end - start};
}

QList<Range> TextView::selectedRanges() const
{
    // m_selectedRanges holds extra ranges only when there are at least two; otherwise Qt's cursor
    // is the whole selection.
    if (m_selectedRanges.size() > 1)
        return m_selectedRanges;
    return {selectedRange()};
}

void TextView::setSelectedRanges(const QList<Range> &ranges)
{
    const uint64_t length = text().length();
    QList<Range> clipped;
    for (Range range : ranges) {
        // Example: with length 10, {12,3} becomes {10,0} and {8,5} becomes {8,2}.
        range.location = std::min(range.location, length);
        range.length = std::min(range.length, length - range.location);
        clipped << range;
    }
    std::sort(clipped.begin(), clipped.end(),
              [](Range a, Range b) { return a.location < b.location || (a.location == b.location && a.length < b.length); });
    QList<Range> joined;
    for (const Range range : clipped) {
        // Overlapping or touching ranges merge unless both are empty. Example: {2,3} and {5,2}
        // give {2,5}.
        if (!joined.isEmpty() && range.location <= joined.last().end() && (range.length > 0 || joined.last().length > 0))
            joined.last().length = std::max(joined.last().end(), range.end()) - joined.last().location;
        else
            joined << range;
    }
    // An empty range beside selected ones selects nothing more.
    if (joined.size() > 1)
        joined.removeIf([](Range r) { return r.length == 0; });
    // The first range becomes Qt's cursor. setSelectedRange clears m_selectedRanges, so the list
    // has to be stored after this call.
    setSelectedRange(joined.isEmpty() ? Range{0, 0} : joined.first());
    if (joined.size() > 1) {
        m_selectedRanges = joined;
        showOtherSelectedRanges();
    }
}

void TextView::showOtherSelectedRanges()
{
    QList<QTextEdit::ExtraSelection> selections;
    // Entry 0 is Qt's own cursor; the rest are painted as extra selections in the selection color.
    // An empty list clears them.
    for (qsizetype i = 1; i < m_selectedRanges.size(); ++i) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document());
        selection.cursor.setPosition(int(m_selectedRanges[i].location));
        selection.cursor.setPosition(int(m_selectedRanges[i].end()), QTextCursor::KeepAnchor);
        selection.format.setBackground(selectedTextBackgroundColor());
        selections << selection;
    }
    setExtraSelections(selections);
}

void TextView::setSelectedRange(Range range)
{
    if (!m_selectedRanges.isEmpty()) {
        m_selectedRanges.clear();
        showOtherSelectedRanges();
    }
    const uint64_t length = text().length();
    const uint64_t start = std::min(range.location, length);
    // Example: with length 10, {8,5} selects 8 to 10.
    const uint64_t end = std::min(start + std::min(range.length, length - start), length);
    QTextCursor cursor(document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    // Selecting does not scroll; the owner scrolls where it wants to.
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    // Keeps the caller's flag, so a call made from inside changeText or revertChange does not
    // switch it off early.
    const bool wasSetting = m_settingSelection;
    m_settingSelection = true;
    setTextCursor(cursor);
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
    // Reports now, with the flag set, so the delegate is not asked and coalescing does not end. If
    // Qt already reported the move, the comparison finds no change.
    selectionChangedByQt();
    m_settingSelection = wasSetting;
}

void TextView::selectionChangedByQt()
{
    // Mid-edit, the document's length does not match the storage, so selectedRange would be
    // unreliable.
    if (m_projection->isUpdating()) {
        // The document is half-way through an edit; look again once it is done.
        m_selectionPending = true;
        return;
    }
    Range now = selectedRange();
    if (now == m_lastSelection)
        return;
    // Moving the selection drops the extra ranges.
    if (!m_selectedRanges.isEmpty()) {
        m_selectedRanges.clear();
        showOtherSelectedRanges();
    }
    // Only moves the view did not make itself end coalescing and may be redirected by the
    // delegate.
    if (!m_settingSelection) {
        m_undo->breakCoalescing();
        if (m_delegate) {
            const Range wanted = m_delegate->textViewWillChangeSelection(*this, m_lastSelection, now);
            if (wanted != now) {
                // setSelectedRange sets m_settingSelection, so its nested report skips the
                // delegate and cannot loop.
                setSelectedRange(wanted); // reports the change itself
                return;
            }
        }
    }
    m_lastSelection = now;
    updateTypingAttributesFromText();
    if (m_delegate)
        m_delegate->textViewDidChangeSelection(*this);
    emit selectionDidChange();
}

void TextView::updateTypingAttributesFromText()
{
    const AttributedString &string = text();
    if (string.isEmpty())
        return;
    const Range selection = m_lastSelection;
    // With a selection, the first selected character; with a caret, the character before it, or
    // the first character when the caret is at 0. Example: caret at 5 takes 4; selection {5,3}
    // takes 5.
    uint64_t index = selection.length > 0 ? selection.location : (selection.location > 0 ? selection.location - 1 : 0);
    // A caret at the end of the text takes the last character.
    index = std::min(index, string.length() - 1);
    Attributes attributes = string.attributesAt(index);
    attributes.remove(AttributeName::Attachment);
    setTypingAttributes(attributes);
}

void TextView::setTypingAttributes(const Attributes &attributes)
{
    m_typingAttributes = attributes;
    emit typingAttributesDidChange();
}

void TextView::setSelectedTextBackgroundColor(const QColor &color)
{
    m_selectionColor = color;
    updateSelectionPalette();
}

QColor TextView::selectedTextBackgroundColor() const
{
    return m_selectionColor.isValid() ? m_selectionColor : palette().color(QPalette::Active, QPalette::Highlight);
}

void TextView::updateSelectionPalette()
{
    if (!m_selectionColor.isValid())
        return;
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, m_selectionColor);
        // Selected text keeps its normal color under the custom background, in the active and the
        // inactive window alike.
        p.setColor(group, QPalette::HighlightedText, p.color(group, QPalette::Text));
    }
    setPalette(p);
}

void TextView::setBackgroundColor(const QColor &color)
{
    QPalette p = palette();
    // Set in all three groups, so a disabled view keeps the same background.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, color);
    setPalette(p);
}

QColor TextView::backgroundColor() const { return palette().color(QPalette::Active, QPalette::Base); }

void TextView::setEditable(bool editable)
{
    m_editable = editable;
    applyInteractionFlags();
}

void TextView::setSelectable(bool selectable)
{
    m_selectable = selectable;
    applyInteractionFlags();
}

void TextView::applyInteractionFlags()
{
    const bool interactive = m_editable || m_selectable;
    // Qt only selects; it never edits, since all editing goes through the storage.
    setTextInteractionFlags(interactive ? (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)
                                        : Qt::NoTextInteraction);
    // Input methods are on only while editable, to match inputMethodQuery.
    setAttribute(Qt::WA_InputMethodEnabled, m_editable);
    viewport()->setCursor(interactive ? Qt::IBeamCursor : Qt::ArrowCursor);
}

// Zoom ------------------------------------------------------------------------------------------------

void TextView::setZoom(int percent)
{
    // Example: 150 percent gives the projection a zoom of 1.5; 5 percent is raised to 10.
    percent = std::clamp(percent, 10, 1000);
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    const Range selection = m_lastSelection;
    m_projection->setZoom(percent / 100.0);
    // A new document replaces the shown one, so zooming lays the text out lazily again.
    showDocument(m_projection->reset(text(), viewport()->width()));
    // The new document's caret is at 0. Setting the old selection then reports it as a change,
    // unless it too was {0,0}.
    m_lastSelection = Range{0, 0};
    setSelectedRange(selection);
}

// Geometry --------------------------------------------------------------------------------------------

TextGeometry TextView::geometry() const { return TextGeometry(*this, *m_projection->attachmentHandler()); }

QRectF TextView::rectForCharacterRange(Range range) const { return geometry().rectForRange(range); }

Range TextView::visibleCharacterRange() const { return geometry().visibleRange(); }

void TextView::scrollRangeToVisible(Range range) { geometry().scrollToVisible(range); }

uint64_t TextView::characterIndexForPoint(const QPoint &viewportPoint) const { return geometry().indexAt(viewportPoint); }

void TextView::clickedOnAttachment(TextAttachmentCell *cell, const QRectF &rect, uint64_t characterIndex)
{
    if (m_delegate)
        m_delegate->textViewClickedOnCell(*this, cell, rect, characterIndex);
}

// Keys and input methods ------------------------------------------------------------------------------

void TextView::keyPressEvent(QKeyEvent *event)
{
    // Handled first, so copying works even in a view that is only selectable.
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    // A key with an editing command is consumed even when the view cannot be edited.
    if (const TextEditingKeys::Command command = TextEditingKeys::commandFor(*event)) {
        // A view that cannot be edited takes no text; it does not scroll on such keys either.
        if (m_editable)
            command(*this, *event);
        event->accept();
        return;
    }
    // Other keys, such as navigation, go to Qt under the interaction flags.
    QTextEdit::keyPressEvent(event);
}

void TextView::keyReleaseEvent(QKeyEvent *event) { QTextEdit::keyReleaseEvent(event); }

bool TextView::event(QEvent *event)
{
    // Editing keys belong to the editor before any window shortcut, as in an editable
    // QTextEdit (Qt takes this one for read-only, which ours is to Qt).
    if (event->type() == QEvent::ShortcutOverride && m_editable) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes the key arrive as a key press here instead of triggering a
        // shortcut.
        if (TextEditingKeys::commandFor(*key) || key->matches(QKeySequence::Copy)) {
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

bool TextView::focusNextPrevChild(bool next)
{
    // Tab types a tab character while the view is editable.
    return m_editable ? false : QTextEdit::focusNextPrevChild(next);
}

void TextView::inputMethodEvent(QInputMethodEvent *event)
{
    if (!m_editable || !m_storage) {
        event->ignore();
        return;
    }
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        Range range = selectedRange();
        // A replacement relative to a bare caret. Example: caret at 10, replacementStart −2,
        // length 2 gives {8,2}. With a selection, the selection is replaced instead.
        if (event->replacementLength() > 0 && range.length == 0) {
            const int64_t start = int64_t(range.location) + event->replacementStart();
            const int64_t end = start + event->replacementLength();
            // A replacement reaching outside the text falls back to the caret or selection.
            if (start >= 0 && uint64_t(end) <= m_storage->length())
                range = Range{uint64_t(start), uint64_t(end - start)};
        }
        Attributes attributes = m_typingAttributes;
        attributes.remove(AttributeName::Attachment);
        // An empty commit string with a replacement simply deletes the range.
        changeText(range, AttributedString(event->commitString(), attributes), EditKind::Typing,
                   QStringLiteral("Typing"));
    }
    // Text being composed is shown in the layout only, never put into the storage.
    if (event->preeditString() != m_preedit) {
        m_preedit = event->preeditString();
        const QTextBlock block = textCursor().block();
        if (block.isValid()) {
            // Shields the contentsChange handler, so this relayout does not trigger a resync.
            m_ownLayoutChange = true;
            // The preedit area is placed at the caret, counted from the start of its block.
            block.layout()->setPreeditArea(textCursor().position() - block.position(), m_preedit);
            document()->markContentsDirty(block.position(), block.length());
            m_ownLayoutChange = false;
        }
    }
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Follows the editable flag, not Qt's read-only state, which is always on.
    if (query == Qt::ImEnabled)
        return m_editable && isEnabled();
    if (query == Qt::ImReadOnly)
        return !m_editable;
    return QTextEdit::inputMethodQuery(query);
}

// Mouse ----------------------------------------------------------------------------------------------

void TextView::mousePressEvent(QMouseEvent *event)
{
    // An inert view swallows presses, so Qt neither moves the caret nor selects.
    if (!m_editable && !m_selectable) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        uint64_t index = 0;
        QRectF rect;
        const auto attachment = geometry().attachmentAt(event->position().toPoint(), &index, &rect);
        const Range selection = selectedRange();
        const QRectF selectionRect = rectForCharacterRange(selection);
        // A shift-press always goes to Qt, to extend the selection.
        if (selection.length > 0 && selectionRect.contains(event->position())
            && !(event->modifiers() & Qt::ShiftModifier)) {
            // A press on the selection (a selected attachment too) may start a drag; the
            // selection stays until we know.
            m_mightStartDrag = true;
            m_pressPosition = event->position().toPoint();
            m_pressedAttachment = attachment ? PressedAttachment{attachment, rect, index} : PressedAttachment{};
            event->accept();
            return;
        }
        // Reported at once; Qt never sees the press, so the selection stays as it is.
        if (attachment) {
            clickedOnAttachment(attachment->attachmentCell(), rect, index);
            event->accept();
            return;
        }
    }
    QTextEdit::mousePressEvent(event);
}

void TextView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_mightStartDrag) {
        // Example: with a drag distance of 10, moving by (6,5) gives 11 and starts the drag.
        if ((event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            m_mightStartDrag = false;
            m_pressedAttachment = PressedAttachment{};
            startDrag();
        }
        event->accept();
        return;
    }
    if (!m_editable && !m_selectable)
        return;
    QTextEdit::mouseMoveEvent(event);
}

void TextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_mightStartDrag) {
        m_mightStartDrag = false;
        // Cleared on release, so a stale attachment never carries over to the next press.
        const PressedAttachment pressed = std::exchange(m_pressedAttachment, PressedAttachment{});
        if (pressed.attachment) {
            // A click on a selected attachment without a drag is a click on it.
            clickedOnAttachment(pressed.attachment->attachmentCell(), pressed.rect, pressed.index);
            event->accept();
            return;
        }
        // A click on the selection without a drag puts the caret there, as the user chose.
        QTextCursor cursor(document());
        // Since m_settingSelection is off, this move counts as the user's: it ends coalescing and
        // goes to the delegate.
        cursor.setPosition(int(characterIndexForPoint(event->position().toPoint())));
        setTextCursor(cursor);
        event->accept();
        return;
    }
    if (!m_editable && !m_selectable)
        return;
    QTextEdit::mouseReleaseEvent(event);
}

void TextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_editable && !m_selectable)
        return;
    QTextEdit::mouseDoubleClickEvent(event);
}

void TextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    const bool hasSelection = selectedRange().length > 0;
    UndoManager *manager = undoManager();
    // Titles come from the undo manager when there is one; undo and redo are offered only in an
    // editable view.
    menu.addAction(manager ? manager->undoMenuItemTitle() : localized(QStringLiteral("Undo")), this, &TextView::undo)
        ->setEnabled(m_editable && manager && manager->canUndo());
    menu.addAction(manager ? manager->redoMenuItemTitle() : localized(QStringLiteral("Redo")), this, &TextView::redo)
        ->setEnabled(m_editable && manager && manager->canRedo());
    menu.addSeparator();
    menu.addAction(localized(QStringLiteral("Cut")), this, &TextView::cut)->setEnabled(m_editable && hasSelection);
    menu.addAction(localized(QStringLiteral("Copy")), this, &TextView::copy)->setEnabled(hasSelection);
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    // Paste is offered only when the clipboard holds a type canInsertFromMimeData accepts.
    menu.addAction(localized(QStringLiteral("Paste")), this, &TextView::paste)
        ->setEnabled(m_editable && clip && canInsertFromMimeData(clip));
    menu.addAction(localized(QStringLiteral("Delete")), this, &TextView::deleteSelection)
        ->setEnabled(m_editable && hasSelection);
    menu.addSeparator();
    menu.addAction(localized(QStringLiteral("Select All")), this, [this] { setSelectedRange(Range{0, text().length()}); })
        ->setEnabled(m_selectable || m_editable);
    // Runs the menu modally at the event's position; its actions use the same paths as the keys.
    menu.exec(event->globalPos());
}

} // namespace orvane::platform
