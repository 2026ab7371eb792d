#pragma once
// The text view in which tagged text is edited (the document editor and the fields
// of the insert-and-replace-tags palette derive from it). A local pair is two tag
// characters, possibly far apart, that share one tag id and one value box; the
// editor view knows nothing of that, so this view keeps the tags of its text
// consistent wherever text leaves or enters it other than by typing:
//
// - every deletion command is wrapped in two calls to the delegate, so that it can
//   remove the other half of each local pair the command cuts in two;
// - copying writes, beside the plain text, the private type
//   "com.quillfen.orvane.DocumentPasteboardType": the selected text with its tags,
//   their ids and their values (shared boxes and templates stay shared);
// - pasting or dropping that type gives the incoming tags fresh ids, merges their
//   custom tag templates into the owner's library, lets a pasted half find its
//   partner in the text again, then repairs pairs in the wrong order and halves
//   without partner;
// - dropping a palette entry ("com.quillfen.orvane.privateDragUTI") hands it to
//   the delegate, which inserts a new tag.
//
// Data from outside the process is checked before anything of it enters the text:
// tags of unknown classes, values that do not fit their class and template
// references to no live template are refused (nothing is pasted, or the
// reference is ignored). Main thread only.
#include "platform/foundation/AttributedString.h"
#include "window/PlaybackControlView.h"

#include <QPointer>
#include <QString>
#include <memory>

namespace orvane::platform {
class TextStorage;
}

namespace orvane {

class TagsContainer;
class TagsTextViewDelegate;

class TagsTextView : public PlaybackControlView {
    Q_OBJECT
public:
    static inline const QString DocumentPasteboardType = QStringLiteral("com.quillfen.orvane.DocumentPasteboardType");

    explicit TagsTextView(QWidget *parent = nullptr);
    ~TagsTextView() override;

    /// The owner (not owned); set by it before the view is used for editing and
    /// cleared by it on teardown.
    TagsTextViewDelegate *tagsTextViewDelegate() const { return m_tagsDelegate; }
    void setTagsTextViewDelegate(TagsTextViewDelegate *delegate) { m_tagsDelegate = delegate; }

    /// True while a drop on this view is performed and until its clean-up (a copy
    /// within the view excepted): pastes then neither renew clashing ids nor repair.
    bool isPerformingDragAndDropOperation() const { return m_performingDrop; }

    // Deletion commands: the inherited commands call these around the deletion.
    void willDeleteCharacters() override;
    void didDeleteCharacters() override;

    // Pasteboard.
    /// The inherited types, then the document type.
    QStringList writablePasteboardTypes() const override;
    bool writeSelectionToPasteboard(QMimeData *pasteboard, const QString &type) const override;
    /// The document type, the palette drag type, then the inherited types.
    QStringList readablePasteboardTypes() const override;
    bool readSelectionFromPasteboard(const QMimeData *pasteboard, const QString &type) override;
    /// The inherited types, then the document type and the palette drag type.
    QStringList acceptableDragTypes() const override;

    // Drops.
    /// Copy for the document type from another source and for palette entries; else inherited.
    Qt::DropAction dragOperationForDrag(const QDropEvent *event, const QString &type) const override;
    bool performDragOperation(QDropEvent *event) override;
    void cleanUpAfterDragOperation() override;

    // The fix-ups of incoming text. They change the tag objects of `text` (ids,
    // director, value boxes), never its characters.
    /// New ids for every global tag and every pair complete within `text`; binds
    /// every tag to the owner's director. Halves without partner keep their ids.
    void changingTagIDForNormalTagsInAttrString(const platform::AttributedString &text);
    /// A half without partner in `text` gets a new id when the view's text holds a
    /// tag of that id that could not be its partner.
    void changeTagIDsOfBrokenLocalTagsInAttrString(const platform::AttributedString &text);
    /// A half without partner in `text` shares the value box of its partner in the
    /// view's text, when there is one.
    void rebindLocalTagValuesInString(const platform::AttributedString &text);
    /// Repairs a whole text: inverse pairs are turned round (undoably), every half
    /// without partner gets one next to it (both with a new id, one value box).
    void repareTagsIfNeeded(platform::TextStorage &storage);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;

private:
    TagsContainer *tagsContainer();
    /// Reads the document type into the ranges of a user edit; false when refused.
    bool pasteTaggedText(const QByteArray &data);
    /// Reads the palette drag type and hands the entry to the delegate; false when refused.
    bool addPaletteEntry(const QByteArray &data);

    TagsTextViewDelegate *m_tagsDelegate = nullptr;
    bool m_performingDrop = false;
    bool m_dropUndoGroupOpen = false;
    QPointer<QObject> m_dragSource; // the source of the drag over the view
};

} // namespace orvane
