/*
 * A text view that carries tagged text through copy, paste and drag, and keeps local tag pairs
 * consistent. Copying archives each selected range as one piece. Pasting or dropping that payload
 * goes through pasteTaggedText, which fixes ids, templates and values on the pieces, writes them
 * into the target ranges and then repairs reversed or unpaired local tags. A palette entry that is
 * dropped or pasted goes to the delegate instead. For drops, performDragOperation sets
 * m_performingDrop and opens an undo group, and cleanUpAfterDragOperation must follow to run the
 * repair and close the group. The tags container, with its state director and templates, comes
 * from the delegate.
 */
#include "window/TagsTextView.h"

#include "platform/foundation/IndexSet.h"
#include "platform/foundation/TextStorage.h"
#include "platform/foundation/UndoManager.h"
#include "tags/ControlTag.h"
#include "tags/OVTagsUtilities.h"
#include "tags/TagEntity.h"
#include "tags/TagsAnalysis.h"
#include "tags/TagsContainer.h"
#include "window/DocumentPasteboardPayload.h"
#include "window/PaletteDragPayload.h"
#include "window/ScalingScrollView.h"
#include "window/TagsOutlineViewDraggingItem.h"
#include "window/TagsTextViewDelegate.h"

#include <QDragEnterEvent>
#include <QMimeData>

#include <vector>

namespace orvane {

using platform::AttributedString;
using platform::IndexSet;
using platform::Range;

namespace {

/// Groups the changes of one paste or drop into one undo step.
class UndoGroup {
public:
    // With a null manager no group is opened or closed. The destructor ends the group on every way
    // out of the scope.
    explicit UndoGroup(platform::UndoManager *manager) : m_manager(manager)
    {
        if (m_manager)
            m_manager->beginUndoGrouping();
    }
    ~UndoGroup()
    {
        if (m_manager)
            m_manager->endUndoGrouping();
    }
    UndoGroup(const UndoGroup &) = delete;
    UndoGroup &operator=(const UndoGroup &) = delete;

private:
    platform::UndoManager *m_manager;
};

bool isLocal(ControlTagScope scope) { return scope == ControlTagScopeLocalBegin || scope == ControlTagScopeLocalEnd; }

// True only for one local begin and one local end; two halves of the same kind, or a global tag,
// never pair.
bool areComplementary(ControlTagScope a, ControlTagScope b) { return isLocal(a) && isLocal(b) && a != b; }

/// The halves without partner of a text, as tags in ascending order.
std::vector<std::shared_ptr<ControlTag>> brokenTagsOf(const AttributedString &text)
{
    IndexSet broken;
    // The pair output is null, so only the locations of unpaired halves are collected; a location
    // that holds no tag is skipped below.
    TagsAnalysis::getInverseTags(text, nullptr, &broken);
    std::vector<std::shared_ptr<ControlTag>> tags;
    for (const uint64_t location : broken.indexes())
        if (auto tag = TagsAnalysis::controlTagAt(text, location))
            tags.push_back(std::move(tag));
    return tags;
}

/// Visits, in ascending order, the tags of `text` whose id is `tagId` until `visit` returns false.
void forEachTagWithId(const AttributedString &text, const QString &tagId,
                      const std::function<bool(const std::shared_ptr<ControlTag> &)> &visit)
{
    for (const uint64_t location : TagsAnalysis::locationsOfTagsWithID(text, tagId).indexes()) {
        const auto tag = TagsAnalysis::controlTagAt(text, location);
        if (tag && !visit(tag))
            return;
    }
}

} // namespace

TagsTextView::TagsTextView(QWidget *parent) : PlaybackControlView(parent) {}

TagsTextView::~TagsTextView() = default;

TagsContainer *TagsTextView::tagsContainer()
{
    // Without a delegate there is no container, and tagged-text pastes are then refused.
    return m_tagsDelegate ? m_tagsDelegate->tagsTextViewTagsContainer(*this) : nullptr;
}

// Deletion commands ------------------------------------------------------------------------

void TagsTextView::willDeleteCharacters()
{
    if (m_tagsDelegate)
        m_tagsDelegate->tagsTextViewWillDeleteCharacters(*this);
}

void TagsTextView::didDeleteCharacters()
{
    if (m_tagsDelegate)
        m_tagsDelegate->tagsTextViewDidDeleteCharacters(*this);
}

// Pasteboard -----------------------------------------------------------------------------------

QStringList TagsTextView::writablePasteboardTypes() const
{
    return PlaybackControlView::writablePasteboardTypes() << DocumentPasteboardType;
}

bool TagsTextView::writeSelectionToPasteboard(QMimeData *pasteboard, const QString &type) const
{
    // The base view writes every type first; for the document type its answer is replaced by this
    // view's own.
    const bool written = PlaybackControlView::writeSelectionToPasteboard(pasteboard, type);
    if (type != DocumentPasteboardType)
        return written;
    if (!pasteboard || !textStorage())
        return false;
    const AttributedString &source = textStorage()->attributedString();
    QList<AttributedString> pieces;
    // Each selected range becomes one piece, in the order the selection lists them, so a later
    // paste into several ranges can put them back one by one.
    for (const Range range : selectedRanges())
        pieces.append(source.attributedSubstring(range));
    const QByteArray data = DocumentPasteboardPayload::archivedPieces(pieces);
    // An empty archive is not written, and the call reports failure.
    if (data.isEmpty())
        return false;
    pasteboard->setData(DocumentPasteboardType, data);
    return true;
}

QStringList TagsTextView::readablePasteboardTypes() const
{
    return QStringList{DocumentPasteboardType, TagEntity::PrivateDragType} + PlaybackControlView::readablePasteboardTypes();
}

bool TagsTextView::readSelectionFromPasteboard(const QMimeData *pasteboard, const QString &type)
{
    if (!pasteboard)
        return false;
    if (type == DocumentPasteboardType)
        return pasteTaggedText(pasteboard->data(type));
    if (type == TagEntity::PrivateDragType)
        return addPaletteEntry(pasteboard->data(type));
    return PlaybackControlView::readSelectionFromPasteboard(pasteboard, type);
}

QStringList TagsTextView::acceptableDragTypes() const
{
    return PlaybackControlView::acceptableDragTypes() << DocumentPasteboardType << TagEntity::PrivateDragType;
}

bool TagsTextView::pasteTaggedText(const QByteArray &data)
{
    TagsContainer *container = tagsContainer();
    platform::TextStorage *storage = textStorage();
    // Without an owner the tags could join no director or library: the reader falls
    // back to the plain text of the pasteboard.
    if (!container || !storage)
        return false;
    const QList<Range> ranges = rangesForUserTextChange();
    std::optional<QList<AttributedString>> decoded = DocumentPasteboardPayload::unarchivedPieces(data);
    // Data that cannot be decoded, or a paste with no range to change, is refused.
    if (!decoded || ranges.isEmpty())
        return false;
    QList<AttributedString> pieces = std::move(*decoded);

    UndoGroup group(undoManager());
    // The scratch text shares its tag objects with the pieces, so every fix-up made
    // through it holds for the text inserted below.
    AttributedString scratch;
    for (const AttributedString &piece : pieces)
        scratch.append(piece);
    // Every global tag gets a new id, and each local pair found within the pasted text gets one
    // new id shared by both halves. This way the pasted tags share no id with the tags they were
    // copied from.
    changingTagIDForNormalTagsInAttrString(scratch);
    OVTagsUtilities::replaceCustomTagTemplatesInString(scratch, *container);
    // Only a paste, or a copy within the view, re-identifies unpaired halves. A drop keeps their
    // ids so that a moved half still finds its partner.
    if (!m_performingDrop)
        changeTagIDsOfBrokenLocalTagsInAttrString(scratch);
    // Unpaired halves that find a partner in the document take over that partner's value.
    rebindLocalTagValuesInString(scratch);

    // With fewer pieces than ranges, the extra ranges are replaced by empty text, which clears
    // them.
    while (pieces.size() < ranges.size())
        pieces.append(AttributedString());
    uint64_t offset = 0;
    Range last = platform::NotFoundRange;
    for (qsizetype k = 0; k < ranges.size(); ++k) {
        const bool isLast = k == ranges.size() - 1;
        // Ranges refer to the text before the paste, so each one is shifted by the length change
        // of the earlier replacements. For example, {2,3} replaced by 5 characters makes the next
        // range {10,1} become {12,1}.
        const Range range{ranges[k].location + offset, ranges[k].length};
        AttributedString replacement = pieces[k];
        // With three pieces and two ranges, the first range gets piece 0 and the last gets piece
        // 1, a newline and piece 2.
        if (isLast) {
            // Surplus pieces all go into the last range, one to a line.
            for (qsizetype extra = k + 1; extra < pieces.size(); ++extra) {
                replacement.append(AttributedString(QStringLiteral("\n")));
                replacement.append(pieces[extra]);
            }
        }
        // A null string is passed on as an empty one.
        if (!shouldChangeTextInRange(range, replacement.string().isNull() ? QString("") : replacement.string()))
            continue; // a refused range keeps its text and does not move the later ones
        storage->beginEditing();
        storage->replaceCharacters(range, replacement);
        storage->endEditing();
        didChangeText();
        // Updated for each range that was applied, so the caret ends after the last replacement
        // that went in.
        last = Range{range.location + replacement.length(), 0};
        if (!isLast)
            offset += replacement.length() - range.length;
    }
    // The caret goes after the pasted text; a partner the repair puts next to it moves it on.
    if (!last.isNotFound())
        setSelectedRange(last);
    // During a drop the repair waits for cleanUpAfterDragOperation, after any removal of the moved
    // text.
    if (!m_performingDrop)
        repareTagsIfNeeded(*storage);
    if (platform::UndoManager *manager = undoManager())
        manager->setActionNameKey(QStringLiteral("Paste"));
    return true;
}

bool TagsTextView::addPaletteEntry(const QByteArray &data)
{
    if (!m_tagsDelegate)
        return false;
    // The container is handed to the payload reader; a payload that yields no entry is refused.
    const std::shared_ptr<TagEntity> entry = PaletteDragPayload::entryToInsert(data, tagsContainer());
    if (!entry)
        return false;
    m_tagsDelegate->tagsTextViewNeedsToAddControlTagEntity(*this, entry);
    return true;
}

// Drops -------------------------------------------------------------------------------------------

Qt::DropAction TagsTextView::dragOperationForDrag(const QDropEvent *event, const QString &type) const
{
    // Tagged text from another view, and any palette entry, is copied; tagged text from this view
    // is left to the base view, which decides between copy and move.
    if ((type == DocumentPasteboardType && event->source() != this) || type == TagEntity::PrivateDragType)
        return Qt::CopyAction;
    return PlaybackControlView::dragOperationForDrag(event, type);
}

bool TagsTextView::performDragOperation(QDropEvent *event)
{
    // A copy within the view is handled like a paste; a move within the view, and
    // every drop from elsewhere, keeps the ids of halves and repairs only once the
    // whole operation, the removal of moved text included, is over.
    m_performingDrop = !(event->source() == this && event->dropAction() == Qt::CopyAction);
    // The flag keeps a second call before cleanup from opening a second group; without an undo
    // manager no group is opened.
    if (!m_dropUndoGroupOpen) {
        if (platform::UndoManager *manager = undoManager()) {
            manager->beginUndoGrouping();
            m_dropUndoGroupOpen = true;
        }
    }
    return PlaybackControlView::performDragOperation(event);
}

void TagsTextView::cleanUpAfterDragOperation()
{
    // Runs the repair that pasteTaggedText skipped for the drop, now that the whole operation is
    // over.
    if (m_performingDrop && textStorage())
        repareTagsIfNeeded(*textStorage());
    m_performingDrop = false;
    if (m_dropUndoGroupOpen) {
        m_dropUndoGroupOpen = false;
        if (platform::UndoManager *manager = undoManager())
            manager->endUndoGrouping();
    }
    PlaybackControlView::cleanUpAfterDragOperation();
}

void TagsTextView::dragEnterEvent(QDragEnterEvent *event)
{
    // A palette drag draws its tag at the size the tag will have in this text.
    m_dragSource = event->source();
    // m_dragSource remembers the source, so the leave event can reach the same item.
    if (auto *item = dynamic_cast<TagsOutlineViewDraggingItem *>(m_dragSource.data()))
        item->setDraggingItemSize(ScalingScrollView::scaleFactorEnclosing(this));
    PlaybackControlView::dragEnterEvent(event);
}

void TagsTextView::dragLeaveEvent(QDragLeaveEvent *event)
{
    if (auto *item = dynamic_cast<TagsOutlineViewDraggingItem *>(m_dragSource.data()))
        item->setDraggingItemSize(100);
    m_dragSource = nullptr;
    PlaybackControlView::dragLeaveEvent(event);
}

// Fix-ups of incoming text ------------------------------------------------------------------------

void TagsTextView::changingTagIDForNormalTagsInAttrString(const AttributedString &text)
{
    TagsContainer *container = tagsContainer();
    // Every tag is bound to the container's director, or to null when there is no container.
    const std::shared_ptr<TagsStateDirector> director = container ? container->tagsStateDirector() : nullptr;
    std::vector<std::shared_ptr<ControlTag>> open;
    TagsAnalysis::enumerateControlTags(text, Range{0, text.length()}, false,
                                       [&](const std::shared_ptr<ControlTag> &tag, uint64_t, bool &) {
        tag->setTagsStateDirector(director);
        switch (tag->scopeType()) {
        case ControlTagScopeGlobal:
            tag->setTagId(generateNewTagID());
            break;
        case ControlTagScopeLocalBegin:
            open.push_back(tag);
            break;
        case ControlTagScopeLocalEnd: {
            // An end pairs with the earliest still-open begin that has its id. An end with no open
            // begin, and a begin that is never closed, keep their ids.
            const auto opening = std::find_if(open.begin(), open.end(), [&](const std::shared_ptr<ControlTag> &o) {
                return o->tagId() == tag->tagId();
            });
            if (opening != open.end()) {
                const QString id = generateNewTagID();
                tag->setTagId(id);
                (*opening)->setTagId(id);
                open.erase(opening);
            }
            break;
        }
        default:
            break;
        }
    });
}

void TagsTextView::changeTagIDsOfBrokenLocalTagsInAttrString(const AttributedString &text)
{
    if (!textStorage())
        return;
    const AttributedString &current = textStorage()->attributedString();
    // Unpaired halves of the incoming text are checked against the tags of the document with the
    // same id.
    for (const auto &broken : brokenTagsOf(text)) {
        // The half keeps its id only when every tag of the text with that id could be its partner.
        forEachTagWithId(current, broken->tagId(), [&](const std::shared_ptr<ControlTag> &tag) {
            // The first same-id tag that is of another class, or not the complementary half, gives
            // the half a new id and ends the search. If every such tag could be its partner, or
            // there is none, the id is kept.
            if (tag->className() != broken->className() || !areComplementary(tag->scopeType(), broken->scopeType())) {
                broken->setTagId(generateNewTagID());
                return false;
            }
            return true;
        });
    }
}

void TagsTextView::rebindLocalTagValuesInString(const AttributedString &text)
{
    if (!textStorage())
        return;
    const AttributedString &current = textStorage()->attributedString();
    for (const auto &broken : brokenTagsOf(text)) {
        forEachTagWithId(current, broken->tagId(), [&](const std::shared_ptr<ControlTag> &tag) {
            // Only the first fitting partner lends its value.
            if (tag->className() == broken->className() && areComplementary(tag->scopeType(), broken->scopeType())) {
                broken->reuseValueFromTag(tag);
                return false;
            }
            return true;
        });
    }
}

void TagsTextView::repareTagsIfNeeded(platform::TextStorage &storage)
{
    // Reversed pairs, where the end comes before the begin, are fixed by swapping scopes. Unpaired
    // halves are fixed by inserting a copy as their partner.
    std::vector<InverseTagsPair> inverse;
    IndexSet broken;
    TagsAnalysis::getInverseTags(storage.attributedString(), &inverse, &broken);
    TagsContainer *container = tagsContainer();
    const std::shared_ptr<TagsStateDirector> director = container ? container->tagsStateDirector() : nullptr;

    for (const InverseTagsPair &pair : inverse) {
        // The pair is reported as (opening, closing); the closing tag stands first.
        const auto earlier = TagsAnalysis::controlTagAt(storage.attributedString(), pair.closingLocation);
        const auto later = TagsAnalysis::controlTagAt(storage.attributedString(), pair.openingLocation);
        if (!earlier || !later)
            continue;
        earlier->setTagsStateDirector(director);
        later->setTagsStateDirector(director);
        // Scope changes use the undo-aware setter, so undo can restore the old scopes.
        earlier->setScopeTypeWithUndoInvocation(ControlTagScopeLocalBegin);
        later->setScopeTypeWithUndoInvocation(ControlTagScopeLocalEnd);
    }

    // From the last to the first, so that an insertion moves no location still to be visited.
    const std::vector<uint64_t> locations = broken.indexes();
    for (auto it = locations.rbegin(); it != locations.rend(); ++it) {
        const auto tag = TagsAnalysis::controlTagAt(storage.attributedString(), *it);
        if (!tag)
            continue;
        const bool opening = tag->scopeType() == ControlTagScopeLocalBegin;
        const std::shared_ptr<ControlTag> partner = tag->copy();
        // The plain setter is enough here: the partner is not yet in the text.
        partner->setScopeType(opening ? ControlTagScopeLocalEnd : ControlTagScopeLocalBegin);
        const QString id = generateNewTagID();
        tag->setTagId(id);
        partner->setTagId(id);
        tag->setTagsStateDirector(director);
        partner->setTagsStateDirector(director);
        partner->reuseValueFromTag(tag);
        // An opening half gets its partner right after it, at i+1. A closing half gets it right
        // before, at i, which pushes the closing half on. For example, a lone end at 7 becomes a
        // begin at 7 and the end at 8.
        const uint64_t location = opening ? *it + 1 : *it;
        const AttributedString insertion = AttributedString::withAttachment(partner);
        if (!shouldChangeTextInRange(Range{location, 0}, insertion.string()))
            continue;
        storage.beginEditing();
        storage.replaceCharacters(Range{location, 0}, insertion);
        storage.endEditing();
        didChangeText();
    }
    // Scope changes made outside replaceCharacters still need a repaint.
    viewport()->update();
}

} // namespace orvane
