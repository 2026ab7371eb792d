/*
 * Carries out the tag commands that rewrite a stretch of the document in one edit. Removal and
 * redrawing first use spanOfTags to narrow the work to the stretch from the first matching tag to
 * the last one. Removal then builds that stretch again with withoutTags and hands it to
 * EditorTextChanges, which replaces it in the storage. Language tagging instead takes the
 * selection or the whole text, strips its language tags, runs language detection and inserts one
 * tag attachment per detected run. Redrawing changes no characters; it refreshes the tag images
 * and reports an attribute edit. The small predicates below decide which tags a command touches.
 */
#include "window/TagRangeCommands.h"

#include "document/Document.h"
#include "platform/text/LanguageIdentifier.h"
#include "tags/ControlTag.h"
#include "tags/CustomTag.h"
#include "tags/LanguageTag.h"
#include "tags/TagsAnalysis.h"
#include "tags/TagsStateDirector.h"
#include "text/TextAnalyzeUtils.h"
#include "window/DocumentEditingTextView.h"
#include "window/EditorTextChanges.h"

#include <algorithm>
#include <vector>

namespace orvane {

using platform::AttributedString;
using platform::Range;

namespace {

// Matches a custom tag only when its template is the very object passed in, compared by pointer;
// tags of any other kind never match.
TagRangeCommands::TagPredicate madeFrom(const CustomTagTemplate *tagTemplate)
{
    return [tagTemplate](const ControlTag &tag) {
        const auto *custom = dynamic_cast<const CustomTag *>(&tag);
        return custom && custom->tagTemplate().get() == tagTemplate;
    };
}

bool isLanguageTag(const ControlTag &tag) { return dynamic_cast<const LanguageTag *>(&tag) != nullptr; }

bool anyTag(const ControlTag &) { return true; }

} // namespace

TagRangeCommands::TagRangeCommands(Document &document, DocumentEditingTextView &textView)
    : m_document(document), m_textView(textView)
{
}

// Runs two enumerations over the whole text: a forward pass that stops at the first match, and a
// pass from the end that stops at the last match. For example, matching tags at 3 and 9 give
// Range{3, 7}, and a lone tag at 5 gives Range{5, 1}.
Range TagRangeCommands::spanOfTags(const AttributedString &text, const TagPredicate &matches)
{
    const Range whole{0, text.length()};
    uint64_t first = platform::NotFound;
    uint64_t last = platform::NotFound;
    // Builds a visitor that writes the location of the first tag it accepts into the given
    // variable and ends the enumeration there.
    auto find = [&matches](uint64_t &found) {
        return [&matches, &found](const std::shared_ptr<ControlTag> &tag, uint64_t location, bool &stop) {
            if (matches(*tag)) {
                found = location;
                stop = true;
            }
        };
    };
    TagsAnalysis::enumerateControlTags(text, whole, false, find(first));
    // With no match going forward there is none going backward either, so the second pass is
    // skipped.
    if (first == platform::NotFound)
        return platform::NotFoundRange;
    TagsAnalysis::enumerateControlTags(text, whole, true, find(last));
    return Range{first, last + 1 - first};
}

// Each tag takes up one character, so the result is the runs of text between the matching
// locations, copied in ascending order. For example, with length 10 and tags at 2 and 3, the
// result is [0,2) followed by [4,10), 8 characters in all.
AttributedString TagRangeCommands::withoutTags(const AttributedString &text, const TagPredicate &matches)
{
    std::vector<uint64_t> locations;
    TagsAnalysis::enumerateControlTags(text, Range{0, text.length()}, false,
                                       [&](const std::shared_ptr<ControlTag> &tag, uint64_t location, bool &) {
                                           if (matches(*tag))
                                               locations.push_back(location);
                                       });
    // Without a match the input comes back as it is.
    if (locations.empty())
        return text;
    AttributedString result;
    uint64_t start = 0;
    for (const uint64_t location : locations) {
        // Two adjacent tags leave no text between them, so nothing is appended for that gap.
        if (location > start)
            result.append(text.attributedSubstring(Range{start, location - start}));
        start = location + 1;
    }
    if (start < text.length())
        result.append(text.attributedSubstring(Range{start, text.length() - start}));
    return result;
}

void TagRangeCommands::insertLanguageTags(const QStringList &allowedLanguageCodes,
                                          const platform::LanguageIdentifier &identifier)
{
    TextStorage &storage = m_document.textStorage();
    const AttributedString &text = storage.realStorage();
    // The range is taken now: the text may have changed while the sheet was open.
    Range range = m_textView.selectedRange();
    // The whole text is used when nothing is selected, when there is no selection, or when the
    // stale selection runs past the end of the text.
    if (range.length == 0 || range.isNotFound() || range.end() > text.length())
        range = Range{0, text.length()};

    // Old language tags are stripped before detection, so detection sees text without them and the
    // new tags do not pile up beside the old ones.
    AttributedString copy = withoutTags(text.attributedSubstring(range), isLanguageTag);
    const auto segments = TextAnalyzeUtils::languageSegmentsForString(copy.string(), allowedLanguageCodes, identifier);
    uint64_t inserted = 0;
    // When detection gives no result the loop does nothing, and the stretch is still replaced, now
    // without its language tags.
    for (const LanguageSegment &segment : segments.value_or(QList<LanguageSegment>())) {
        if (!segment.languageCode())
            continue;
        auto tag = std::make_shared<LanguageTag>(*segment.languageCode(), ControlTagScopeGlobal);
        tag->setTagsStateDirector(m_document.tagsStateDirector());
        // The tag takes the look of the text that starts its run.
        const uint64_t index = segment.range().location + inserted;
        // The index is clamped to the last character, so a run starting at the very end takes the
        // look of the character before it.
        platform::Attributes attributes = copy.attributesAt(std::min<uint64_t>(index, copy.length() - 1));
        // The attachment attribute of the borrowed look is dropped, so the new tag character
        // carries only its own attachment.
        attributes.remove(platform::AttributeName::Attachment);
        copy.insert(AttributedString::withAttachment(tag, attributes), index);
        ++inserted;
    }
    EditorTextChanges edits(storage, m_textView, QStringLiteral("InsertLanguageTagsActionName"));
    edits.replaceAnnouncingAlways(range, copy);
}

void TagRangeCommands::removeAllTags()
{
    TextStorage &storage = m_document.textStorage();
    const AttributedString &text = storage.realStorage();
    // Only the stretch from the first tag to the last one is rewritten. Text outside it is left
    // alone, and with no tag at all nothing is edited.
    const Range range = spanOfTags(text, anyTag);
    if (range.isNotFound())
        return;
    EditorTextChanges edits(storage, m_textView, QStringLiteral("RemoveAllTagsActionName"));
    edits.replace(range, withoutTags(text.attributedSubstring(range), anyTag));
}

void TagRangeCommands::removeTagsOfTemplate(const CustomTagTemplate *tagTemplate)
{
    // A null template means there is nothing to do.
    if (!tagTemplate)
        return;
    TextStorage &storage = m_document.textStorage();
    const AttributedString &text = storage.realStorage();
    const TagPredicate matches = madeFrom(tagTemplate);
    const Range range = spanOfTags(text, matches);
    if (range.isNotFound())
        return;
    EditorTextChanges edits(storage, m_textView, QStringLiteral("RemoveCustomTagsActionName"));
    edits.replaceAnnouncingAlways(range, withoutTags(text.attributedSubstring(range), matches));
}

void TagRangeCommands::redrawTagsOfTemplate(const CustomTagTemplate *tagTemplate)
{
    if (!tagTemplate)
        return;
    TextStorage &storage = m_document.textStorage();
    const TagPredicate matches = madeFrom(tagTemplate);
    const Range range = spanOfTags(storage.realStorage(), matches);
    if (range.isNotFound())
        return;
    // Only the tags inside the span are visited, and among them only those made from the template
    // get a new image.
    TagsAnalysis::enumerateControlTags(storage.realStorage(), range, false,
                                       [&](const std::shared_ptr<ControlTag> &tag, uint64_t, bool &) {
                                           if (matches(*tag))
                                               tag->updateImage();
                                       });
    // An attribute-only edit with a length change of 0 makes the layout redo the stretch without
    // touching its characters.
    storage.edited(platform::TextStorage::EditedAttributes, range, 0);
}

} // namespace orvane
