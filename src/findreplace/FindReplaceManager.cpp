/*
 * Finds every occurrence of a tag-bearing find pattern in a document's text and replaces them all.
 * It also keeps the templates of the tags typed into the palette's fields. Matching splits a
 * pattern into PatternPart pieces: their characters are compared case-insensitively, then their
 * tags place by place. Continuous patterns are scanned directly; enclosing ones pair a begin part
 * with the next tag of the same id, found through a per-id location index. replacementEdits builds
 * the edits for each match, in text order, plus removals of local tags that would lose their
 * partner. performReplaceOperationForDocument joins these edits into one stretch and hands it to
 * the document's editor, between the will- and did-replace notifications.
 */
#include "findreplace/FindReplaceManager.h"

#include "document/Document.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "tags/ControlTag.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/OVTagsUtilities.h"
#include "tags/TagsAnalysis.h"
#include "tags/TagsStateDirector.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace orvane {

using platform::AttributedString;
using platform::IndexSet;
using platform::Range;

namespace {

// The character that sits at each place of a string carrying an attachment; PatternPart scans for
// it to learn where tags lie.
constexpr QChar AttachmentCharacter(0xFFFC);

// A function-local static, so the factory set through setPaletteFactory is shared by every
// manager.
FindReplaceManager::PaletteFactory &paletteFactory()
{
    static FindReplaceManager::PaletteFactory factory;
    return factory;
}

// Shared by every manager and used only when a manager has no provider of its own.
FindReplaceManager::TextEditorProvider &defaultEditorProvider()
{
    static FindReplaceManager::TextEditorProvider provider;
    return provider;
}

// Only local scopes form pairs, so only they can be left without a partner by a replacement.
bool isLocal(ControlTagScope scope) { return scope == ControlTagScopeLocalBegin || scope == ControlTagScopeLocalEnd; }

/// A stretch of a pattern ready to be compared with candidates: its plain
/// characters and, for every attachment character in it, its tag (or none).
struct PatternPart {
    QString plain;
    // Offsets are relative to the start of the part; the tag is null when an attachment character
    // carries no control tag.
    std::vector<std::pair<uint64_t, std::shared_ptr<ControlTag>>> attachments;

    // For a pattern range {2,3} whose character 3 is an attachment, plain holds three characters
    // and attachments holds offset 1 with the tag at pattern location 3.
    PatternPart(const AttributedString &pattern, Range range) : plain(pattern.string().mid(qsizetype(range.location), qsizetype(range.length)))
    {
        for (qsizetype i = 0; i < plain.size(); ++i) {
            if (plain.at(i) == AttachmentCharacter)
                attachments.emplace_back(uint64_t(i), TagsAnalysis::controlTagAt(pattern, range.location + uint64_t(i)));
        }
    }

    /// Whether the tags of `text` from `location` on equal this part's tags place by
    /// place (same class, scope and value); the characters are known to match.
    /// A tag must meet a tag: an attachment that is no tag matches only another.
    bool tagsMatch(const AttributedString &text, uint64_t location) const
    {
        // Only attachment offsets are checked here; the caller has already compared the plain
        // characters.
        for (const auto &[offset, patternTag] : attachments) {
            const std::shared_ptr<ControlTag> candidate = TagsAnalysis::controlTagAt(text, location + offset);
            // Two attachments without tags count as equal.
            if (!candidate && !patternTag)
                continue;
            if (!candidate || !patternTag || !candidate->isEqualToControlTag(*patternTag))
                return false;
        }
        return true;
    }

    /// Whether `text` holds these characters (case-insensitively) and tags exactly at `location`.
    bool matchesAt(const AttributedString &text, uint64_t location) const
    {
        // Guards the slice below, so a part never matches past the end of the text.
        if (location + uint64_t(plain.size()) > text.length())
            return false;
        // The characters are compared first, so the tag lookups run only for candidates whose text
        // already agrees.
        return QStringView(text.string()).mid(qsizetype(location), plain.size()).compare(plain, Qt::CaseInsensitive) ==
                   0 &&
               tagsMatch(text, location);
    }
};

/// The locations of the tags of `text`, by tag id, in ascending order.
QHash<QString, std::vector<uint64_t>> tagLocationsById(const AttributedString &text)
{
    QHash<QString, std::vector<uint64_t>> locations;
    TagsAnalysis::enumerateControlTags(text, Range{0, text.length()}, false,
                                       [&](const std::shared_ptr<ControlTag> &tag, uint64_t location, bool &) {
                                           // Appending in enumeration order gives the ascending
                                           // vectors that the upper_bound search for a partner
                                           // needs.
                                           locations[tag->tagId()].push_back(location);
                                       });
    return locations;
}

/// The replaced parts of a text, sorted and not overlapping.
class Region {
public:
    // Empty ranges are dropped; the rest arrive in match order, which keeps the list sorted for
    // contains.
    void add(Range range)
    {
        if (range.length > 0)
            m_ranges.push_back(range);
    }
    bool isEmpty() const { return m_ranges.empty(); }
    const std::vector<Range> &ranges() const { return m_ranges; }
    // Ranges {2,3} and {10,4}: location 11 stops past both, and the previous one, {10,4}, holds
    // it; location 6 lands after {2,3}, which ends at 4, so the answer is false.
    bool contains(uint64_t location) const
    {
        // Finds the first range starting after the location; only the range just before it can
        // hold the location.
        auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), location,
                                   [](uint64_t at, Range range) { return at < range.location; });
        return it != m_ranges.begin() && std::prev(it)->contains(location);
    }

private:
    std::vector<Range> m_ranges;
};

} // namespace

FindReplaceManager::FindReplaceManager()
    : m_undoManager(std::make_unique<platform::UndoManager>()), m_director(std::make_shared<TagsStateDirector>())
{
    // The director works with this manager's own undo manager, so edits made in the palette's
    // fields undo apart from any document.
    m_director->setScaleFactorType(100);
    m_director->setUndoManager(m_undoManager.get());
    m_director->setIsTagsVisible(true);
    m_director->setIsTagsEnabled(true);
}

FindReplaceManager::~FindReplaceManager()
{
    // The palette's fields hold tags bound to the director: they go first.
    m_palette.reset();
}

// ---- Owner of the fields' tags

void FindReplaceManager::insertCustomTagTemplates(const QList<std::shared_ptr<CustomTagTemplate>> &templates,
                                                  const IndexSet &indexes, const QString &)
{
    if (indexes.isEmpty())
        return;
    // A count mismatch is logged and changes nothing, not even the undo stack.
    if (uint64_t(templates.size()) != indexes.count()) {
        OV_LOG(QStringLiteral("%1 templates cannot go to %2 indexes.").arg(templates.size()).arg(indexes.count()));
        return;
    }
    for (const auto &tagTemplate : templates)
        tagTemplate->setTagsStateDirector(m_director);
    // The inverse removes the same indexes, so undo takes out exactly what this call adds.
    m_undoManager->registerUndo(this, [this, indexes] { removeCustomTagTemplatesAtIndexes(indexes); });
    const std::vector<uint64_t> positions = indexes.indexes();
    // Indexes past the end are clamped and append. With a list of 2 and indexes {1,5}, the first
    // template goes to 1, then min(5,3)=3 appends the second.
    for (size_t i = 0; i < positions.size(); ++i)
        m_templates.insert(qsizetype(std::min<uint64_t>(positions[i], uint64_t(m_templates.size()))),
                           templates[qsizetype(i)]);
}

void FindReplaceManager::removeCustomTagTemplatesAtIndexes(const IndexSet &indexes)
{
    QList<std::shared_ptr<CustomTagTemplate>> removed;
    IndexSet present;
    for (const uint64_t index : indexes.indexes()) {
        // Indexes outside the list are skipped, and the undo step records only the templates
        // really taken out.
        if (index < uint64_t(m_templates.size())) {
            removed.append(m_templates[qsizetype(index)]);
            present.addIndex(index);
        }
    }
    if (present.isEmpty())
        return;
    m_undoManager->registerUndo(this, [this, removed, present] { insertCustomTagTemplates(removed, present, {}); });
    const std::vector<uint64_t> positions = present.indexes();
    // Removing from the highest index down keeps the lower indexes valid: {1,3} removes 3 before
    // 1.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        m_templates.removeAt(qsizetype(*it));
}

// ---- The palette

void FindReplaceManager::setPaletteFactory(PaletteFactory factory) { paletteFactory() = std::move(factory); }

void FindReplaceManager::setDefaultTextEditorProvider(TextEditorProvider provider)
{
    defaultEditorProvider() = std::move(provider);
}

FindReplacePalette *FindReplaceManager::findReplaceWindowController()
{
    // Without a factory nothing is made, and the next call tries again.
    if (!m_palette && paletteFactory())
        m_palette = paletteFactory()(*this);
    return m_palette.get();
}

// ---- Matching

TagsMatchRange FindReplaceManager::patternMatchRange(const AttributedString &pattern)
{
    const Range whole{0, pattern.length()};
    // Two indexes mean the pattern has a local pair: its first opening tag and the first later
    // closing tag of the same id.
    const IndexSet pair = TagsAnalysis::firstLocalTagsIndexesPairFromRange(pattern, whole);
    if (pair.count() == 2) {
        // When the pair cannot form a match, the pattern falls back to a match without a pair.
        if (auto match = TagsMatchRange::make(whole, int64_t(pair.firstIndex()), int64_t(pair.lastIndex())))
            return *match;
    }
    return *TagsMatchRange::make(whole);
}

bool FindReplaceManager::isContinuousPattern(const AttributedString &pattern)
{
    const TagsMatchRange match = patternMatchRange(pattern);
    // A pair at 2 and 4 encloses one character and is continuous; a pair at 2 and 3 encloses
    // nothing and makes the pattern enclosing.
    return !match.hasLocalPair() || match.closeLocalTagIndex() - match.openLocalTagIndex() > 1;
}

QList<TagsMatchRange> FindReplaceManager::tagsMatchedRangesInAttributedString(const AttributedString &text,
                                                                            const AttributedString &searchString)
{
    QList<TagsMatchRange> matches;
    // An empty pattern or text yields no matches rather than matching at every position.
    if (text.isEmpty() || searchString.isEmpty())
        return matches;
    const QString &string = text.string();
    const TagsMatchRange pattern = patternMatchRange(searchString);
    const uint64_t length = text.length();

    if (isContinuousPattern(searchString)) {
        const PatternPart part(searchString, Range{0, searchString.length()});
        for (uint64_t p = 0; p < length;) {
            // The search is on characters only; tags are checked next.
            const qsizetype found = string.indexOf(part.plain, qsizetype(p), Qt::CaseInsensitive);
            if (found < 0)
                break;
            const Range r{uint64_t(found), uint64_t(part.plain.size())};
            if (!part.tagsMatch(text, r.location)) {
                // A candidate whose tags differ is retried one past its start, so a match that
                // overlaps it can still be found.
                p = r.location + 1;
                continue;
            }
            // The pattern's pair indexes are shifted by the match location: a pair at 2 and 4
            // found at 10 gives 12 and 14.
            std::optional<TagsMatchRange> match =
                pattern.hasLocalPair() ? TagsMatchRange::make(r, int64_t(r.location) + pattern.openLocalTagIndex(),
                                                              int64_t(r.location) + pattern.closeLocalTagIndex())
                                       : TagsMatchRange::make(r);
            matches.append(*match);
            // The scan resumes after the match, so matches never overlap.
            p = r.end();
        }
        return matches;
    }

    // Enclosing: the begin part ends with the opening tag; its partner in the
    // text must start the end part; anything may lie between.
    const PatternPart begin(searchString, pattern.beginStringRangeIncludingOpenLocalTag());
    const PatternPart end(searchString, pattern.endStringRangeIncludingCloseLocalTag());
    const QHash<QString, std::vector<uint64_t>> locationsById = tagLocationsById(text);
    for (uint64_t p = 0; p < length;) {
        const qsizetype found = string.indexOf(begin.plain, qsizetype(p), Qt::CaseInsensitive);
        if (found < 0)
            break;
        const Range r{uint64_t(found), uint64_t(begin.plain.size())};
        // The scan advances past this start before any check, so each rejected candidate costs one
        // step.
        p = r.location + 1;
        if (!begin.tagsMatch(text, r.location))
            continue;
        // The begin part ends with the opening tag, so the tag's location is its last character.
        const uint64_t openLocation = r.end() - 1;
        const std::shared_ptr<ControlTag> opening = TagsAnalysis::controlTagAt(text, openLocation);
        if (!opening)
            continue;
        const auto ids = locationsById.constFind(opening->tagId());
        if (ids == locationsById.cend())
            continue;
        const std::vector<uint64_t> &sameId = *ids;
        // Takes the first tag of the same id after the opening. With ids at [4,9,20] and the
        // opening at 9, the partner is 20.
        const auto partner = std::upper_bound(sameId.begin(), sameId.end(), openLocation);
        // The end part must start exactly at the partner, since the end part begins with the
        // closing tag.
        if (partner == sameId.end() || !end.matchesAt(text, *partner))
            continue;
        // With r at 5, the partner at 20 and an end part of 3 characters, the overall range is
        // {5,18}.
        const Range overall{r.location, *partner + uint64_t(end.plain.size()) - r.location};
        matches.append(*TagsMatchRange::make(overall, int64_t(openLocation), int64_t(*partner)));
        p = overall.end();
    }
    return matches;
}

// ---- Removal set

IndexSet FindReplaceManager::locationsOfLocalTagsBindedWithTagsPlacedInMatchRanges(const QList<TagsMatchRange> &matches,
                                                                                  const AttributedString &text,
                                                                                  bool continuousReplace)
{
    Region replaced;
    for (const TagsMatchRange &match : matches) {
        // A continuous replacement replaces whole matches. An enclosing one replaces only the
        // parts through the opening tag and from the closing tag, and keeps what the pair
        // encloses.
        if (continuousReplace) {
            replaced.add(match.overallRange());
        } else if (match.hasLocalPair()) {
            replaced.add(match.beginStringRangeIncludingOpenLocalTag());
            replaced.add(match.endStringRangeIncludingCloseLocalTag());
        }
    }
    IndexSet removal;
    // Only ids with a local tag in a replaced part can lose a partner; most
    // replacements have none, and the walk over the whole text is skipped.
    QSet<QString> replacedIds;
    // Collects the ids of local tags in the replaced parts; only tags of these ids can lose a
    // partner.
    for (const Range range : replaced.ranges()) {
        TagsAnalysis::enumerateControlTags(text, range, false,
                                           [&](const std::shared_ptr<ControlTag> &tag, uint64_t, bool &) {
                                               if (isLocal(tag->scopeType()))
                                                   replacedIds.insert(tag->tagId());
                                           });
    }
    if (replacedIds.isEmpty())
        return removal;
    // The first tag of an id waits for the next one; two on different sides leave
    // the outside one without its partner.
    QHash<QString, std::pair<uint64_t, bool>> waiting;
    // Walks the whole text, pairing each tag of a collected id with the next tag of that id.
    TagsAnalysis::enumerateControlTags(text, Range{0, text.length()}, false,
                                       [&](const std::shared_ptr<ControlTag> &tag, uint64_t location, bool &) {
                                           if (!isLocal(tag->scopeType()) || !replacedIds.contains(tag->tagId()))
                                               return;
                                           const bool inside = replaced.contains(location);
                                           const auto it = waiting.constFind(tag->tagId());
                                           if (it == waiting.cend()) {
                                               waiting.insert(tag->tagId(), {location, inside});
                                               return;
                                           }
                                           // Tag X at 3, outside, and X at 12, inside a replaced
                                           // {10,5}: the sides differ, so the outside one, at 3,
                                           // is marked for removal.
                                           if (it->second != inside)
                                               removal.addIndex(inside ? it->first : location);
                                           // Clearing the entry lets a third tag of the same id
                                           // open a new pair.
                                           waiting.erase(it);
                                       });
    return removal;
}

uint64_t FindReplaceManager::countOfTagsToRemoveAtIndexes(const IndexSet &indexes, Range range,
                                                          std::vector<Edit> &edits)
{
    // An empty or not-found range appends nothing.
    if (range.length == 0 || range.isNotFound())
        return 0;
    uint64_t appended = 0;
    for (const Range run : indexes.ranges()) {
        // Each index in the overlap becomes a one-character deletion: indexes {3,4,9} with range
        // {2,5} give deletions at 3 and 4.
        const Range inside = platform::intersectionRange(run, range);
        for (uint64_t index = inside.location; index < inside.end(); ++index) {
            edits.push_back(Edit{Range{index, 1}, AttributedString()});
            ++appended;
        }
    }
    return appended;
}

// ---- Fresh copies and formatting

AttributedString FindReplaceManager::makeMutableAttributedStringCopyReplacingControlTagsWithCopies(
    const AttributedString &pattern, TagsContainer &container)
{
    AttributedString copy = pattern;
    const std::shared_ptr<TagsStateDirector> director = container.tagsStateDirector();
    std::vector<std::shared_ptr<ControlTag>> openCopies;
    TagsAnalysis::enumerateControlTags(
        pattern, Range{0, pattern.length()}, false,
        [&](const std::shared_ptr<ControlTag> &tag, uint64_t location, bool &) {
            // Every tag is copied and bound to the target's director, so the inserted tags belong
            // to the document, not to the palette.
            const std::shared_ptr<ControlTag> fresh = tag->copy();
            fresh->setTagsStateDirector(director);
            switch (fresh->scopeType()) {
            case ControlTagScopeLocalBegin:
                // An opening copy waits for a later closing copy of the same id.
                openCopies.push_back(fresh);
                break;
            case ControlTagScopeLocalEnd: {
                const auto opening = std::find_if(openCopies.begin(), openCopies.end(), [&](const auto &open) {
                    return open->tagId() == fresh->tagId();
                });
                // Only a pair complete in the pattern gets a new shared id and a shared value
                // container; an unmatched half keeps its id.
                if (opening != openCopies.end()) {
                    const QString id = generateNewTagID();
                    (*opening)->setTagId(id);
                    fresh->setTagId(id);
                    fresh->setTagValueContainer((*opening)->tagValueContainer());
                    openCopies.erase(opening);
                }
                break;
            }
            default:
                // Tags of other scopes each get an id of their own.
                fresh->setTagId(generateNewTagID());
                break;
            }
            // Puts the fresh copy at the same location in the copy of the pattern.
            copy.addAttribute(platform::AttributeName::Attachment, platform::AttributeValue(fresh), Range{location, 1});
        });
    return copy;
}

void FindReplaceManager::setAttributesFromString(const AttributedString &text, uint64_t location,
                                                 AttributedString &piece)
{
    // An empty text has no character to read the formatting from.
    if (text.isEmpty() || piece.isEmpty())
        return;
    // Clamped to the last character: with length 10, location 10 reads from 9.
    platform::Attributes attributes = text.attributesAt(std::min(location, text.length() - 1));
    // The attachment is dropped so the piece's own tags are not overwritten by the tag found in
    // the text.
    attributes.remove(platform::AttributeName::Attachment);
    piece.addAttributes(attributes, Range{0, piece.length()});
}

// ---- Replace-all

std::vector<FindReplaceManager::Edit> FindReplaceManager::replacementEdits(const AttributedString &text,
                                                                           const QList<TagsMatchRange> &matches,
                                                                           const AttributedString &replaceString,
                                                                           TagsContainer &target)
{
    std::vector<Edit> edits;
    if (matches.isEmpty())
        return edits;
    const TagsMatchRange replacePair = patternMatchRange(replaceString);
    const bool continuous = isContinuousPattern(replaceString);
    // Which tags must go depends on the kind of the replacement, not the kind of the find pattern.
    const IndexSet removal = locationsOfLocalTagsBindedWithTagsPlacedInMatchRanges(matches, text, continuous);
    const Range replaceBegin = replacePair.beginStringRangeIncludingOpenLocalTag();
    const Range replaceEnd = replacePair.endStringRangeIncludingCloseLocalTag();

    uint64_t previousEnd = 0;
    for (const TagsMatchRange &match : matches) {
        const Range overall = match.overallRange();
        // Removals in the gap before each match keep all edits in ascending order.
        countOfTagsToRemoveAtIndexes(removal, Range{previousEnd, overall.location - previousEnd}, edits);
        // A fresh copy for each match keeps the ids of its inserted tags apart from those of every
        // other match.
        const AttributedString fresh = makeMutableAttributedStringCopyReplacingControlTagsWithCopies(replaceString, target);
        if (continuous) {
            AttributedString piece = fresh;
            setAttributesFromString(text, overall.location, piece);
            edits.push_back(Edit{overall, piece});
        } else {
            AttributedString beginPiece = fresh.attributedSubstring(replaceBegin);
            AttributedString endPiece = fresh.attributedSubstring(replaceEnd);
            // The enclosed text stays. Removals inside it fall between the two replaced parts, and
            // the end piece takes its formatting from the closing tag.
            if (match.hasLocalPair()) {
                setAttributesFromString(text, overall.location, beginPiece);
                edits.push_back(Edit{match.beginStringRangeIncludingOpenLocalTag(), beginPiece});
                countOfTagsToRemoveAtIndexes(removal, match.enclosedStringRange(), edits);
                setAttributesFromString(text, uint64_t(match.closeLocalTagIndex()), endPiece);
                edits.push_back(Edit{match.endStringRangeIncludingCloseLocalTag(), endPiece});
            } else {
                // The match stays, enclosed by the new pair.
                setAttributesFromString(text, overall.location, beginPiece);
                // A zero-length edit inserts without replacing anything; the same is done after
                // the match.
                edits.push_back(Edit{Range{overall.location, 0}, beginPiece});
                setAttributesFromString(text, overall.end(), endPiece);
                edits.push_back(Edit{Range{overall.end(), 0}, endPiece});
            }
        }
        previousEnd = overall.end();
    }
    // Removals after the last match complete the list.
    countOfTagsToRemoveAtIndexes(removal, Range{previousEnd, text.length() - previousEnd}, edits);
    return edits;
}

uint64_t FindReplaceManager::performReplaceOperationForDocument(Document &document, const AttributedString &findString,
                                                                const AttributedString &replaceString)
{
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    const QVariant target = QVariant::fromValue(static_cast<QObject *>(&document));
    // The manager's own provider wins over the shared default.
    const TextEditorProvider &provider = m_editorProvider ? m_editorProvider : defaultEditorProvider();
    // With no provider the editor is null: nothing is replaced, but both notifications are still
    // posted.
    const std::unique_ptr<FindReplaceTextEditor> editor = provider ? provider(document) : nullptr;
    center.post(WillReplaceTagsNotification, this, {{TargetDocumentKey, target}});

    TextStorage &storage = document.textStorage();
    // The matches and edits are computed on this text, and the change is applied to the same
    // storage.
    const AttributedString &text = storage.realStorage();
    const QList<TagsMatchRange> matches = tagsMatchedRangesInAttributedString(text, findString);
    uint64_t replaced = 0;
    if (editor && !matches.isEmpty()) {
        const std::vector<Edit> edits = replacementEdits(text, matches, replaceString, document);
        // The edits become one change of the stretch from the first to the last:
        // the editor records it as one undo step, observers hear one edit, and the
        // text is copied once however many matches there are.
        const Range covered{edits.front().range.location, edits.back().range.end() - edits.front().range.location};
        // Only custom tags refer to templates that may have to join the library.
        bool bringsCustomTags = false;
        TagsAnalysis::enumerateControlTags(replaceString, Range{0, replaceString.length()}, false,
                                           [&](const std::shared_ptr<ControlTag> &tag, uint64_t, bool &stop) {
                                               // Stops at the first custom tag found.
                                               stop = bringsCustomTags = dynamic_cast<CustomTag *>(tag.get());
                                           });
        AttributedString stretch;
        AttributedString pieces;
        // Rebuilds the covered stretch. With edits {5,3} and {20,0}, it takes the first piece,
        // then the text from 8 to 20, then the second piece.
        uint64_t cursor = covered.location;
        for (const Edit &edit : edits) {
            stretch.append(text.attributedSubstring(Range{cursor, edit.range.location - cursor}));
            stretch.append(edit.piece);
            if (bringsCustomTags)
                pieces.append(edit.piece);
            cursor = edit.range.end();
        }
        // A null string is passed to the editor as an empty one.
        if (editor->shouldChangeTextInRange(covered, stretch.string().isNull() ? QStringLiteral("") : stretch.string())) {
            storage.beginEditing();
            // Only a successful replacement counts matches and brings in templates.
            const bool changed = storage.replaceCharacters(covered, stretch);
            storage.endEditing();
            // Called whenever the editor accepted the change, whatever the storage reported.
            editor->didChangeText();
            if (changed) {
                // Templates of inserted custom tags join the document's library.
                if (bringsCustomTags)
                    OVTagsUtilities::replaceCustomTagTemplatesInString(pieces, document);
                // The count is the number of matches, not the number of edits.
                replaced = uint64_t(matches.size());
            }
        }
    }
    // Posted on every path, with 0 when nothing was replaced.
    center.post(DidReplaceTagsNotification, this,
                {{ReplacedTagsCountKey, QVariant::fromValue<qulonglong>(replaced)}, {TargetDocumentKey, target}});
    return replaced;
}

} // namespace orvane
