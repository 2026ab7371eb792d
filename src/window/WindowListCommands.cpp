/*
 * Carries out list-marker changes on the editor's paragraphs. A paragraph's lists are the
 * textLists array of its paragraph style, outermost first, and its depth is that array's size;
 * each item's text begins with its marker between two tabs. changeListMarkerFormat is the entry
 * point: it either removes the lists of the selected paragraphs or puts them into a new TextList,
 * then rewrites the marker text at the changed depth. While it runs, m_group points at its undo
 * group, so every style edit and marker replacement notes its change in that one step.
 */
#include "window/WindowListCommands.h"

#include "platform/foundation/TextList.h"
#include "platform/foundation/TextStorage.h"
#include "window/DocumentEditingTextView.h"
#include "window/FormattingUndoGroup.h"
#include "window/ParagraphRanges.h"
#include "window/TextFormattingState.h"

#include <algorithm>

namespace orvane {

using platform::AttributedString;
using platform::AttributeValue;
using platform::Attributes;
using platform::ParagraphStyle;
using platform::Range;
using platform::TextList;
using platform::TextTab;
namespace AttributeName = platform::AttributeName;

namespace {

// Undo action name key for list changes.
const QString ListActionKey = QStringLiteral("FormatListActionName");

struct StyleRun {
    Range range;
    std::optional<ParagraphStyle> style;
};

// Splits `range` into runs of equal paragraph style; a run without a style holds nullopt.
std::vector<StyleRun> styleRuns(const AttributedString &text, Range range)
{
    std::vector<StyleRun> runs;
    text.enumerateAttribute(AttributeName::ParagraphStyle, range, 0, [&](const AttributeValue &value, Range run, bool &) {
        runs.push_back({run, value.paragraphStyle() ? std::optional(*value.paragraphStyle()) : std::nullopt});
    });
    return runs;
}

// Lists are compared by pointer, so two distinct lists with the same format never match.
bool holdsList(const std::optional<ParagraphStyle> &style, const std::shared_ptr<TextList> &list)
{
    return style && std::find(style->textLists.begin(), style->textLists.end(), list) != style->textLists.end();
}

QString markerText(const TextList &list, int64_t item)
{
    // "\t<marker>\t": the first tab reaches the marker's stop, the second the text's stop.
    return QStringLiteral("\t%1\t").arg(list.markerForItemNumber(item));
}

} // namespace

const AttributedString &WindowListCommands::text() const { return m_view.textStorage()->attributedString(); }

std::vector<TextTab> WindowListCommands::listTabStops(const std::vector<TextTab> &base)
{
    // The marker stop is at 11 and the text stop at 36; base stops at or before 36 are dropped.
    // Example: base stops at 28, 56 and 84 give 11, 36, 56, 84.
    std::vector<TextTab> tabs = {{platform::TextAlignment::Left, 11.0}, {platform::TextAlignment::Left, 36.0}};
    for (const TextTab &tab : base) {
        if (tab.location > 36.0)
            tabs.push_back(tab);
    }
    return tabs;
}

// Grows from the paragraph at `index` backwards and forwards while the neighbouring paragraphs
// hold `list`; an empty range at `index` when that paragraph does not hold it.
Range WindowListCommands::rangeOfTextList(const std::shared_ptr<TextList> &list, uint64_t index) const
{
    const AttributedString &string = text();
    auto styleAt = [&](uint64_t location) -> std::optional<ParagraphStyle> {
        if (location >= string.length())
            return std::nullopt;
        return string.attributeAt(AttributeName::ParagraphStyle, location).paragraphStyle();
    };
    Range paragraph = ParagraphRanges::paragraphAt(string.string(), index);
    if (!holdsList(styleAt(paragraph.location), list))
        return Range{index, 0};
    uint64_t start = paragraph.location;
    while (start > 0) {
        const Range previous = ParagraphRanges::paragraphAt(string.string(), start - 1);
        if (!holdsList(styleAt(previous.location), list))
            break;
        start = previous.location;
    }
    uint64_t end = paragraph.end();
    while (end < string.length()) {
        const Range next = ParagraphRanges::paragraphAt(string.string(), end);
        // The empty paragraph after a final line break ends the list.
        if (next.length == 0 || !holdsList(styleAt(next.location), list))
            break;
        end = next.end();
    }
    return Range{start, end - start};
}

// False when the editor refuses the run; the callers shown go on with the next run.
bool WindowListCommands::setParagraphStyle(const ParagraphStyle &style, Range run)
{
    if (!m_view.shouldChangeTextInRange(run, QString()))
        return false;
    m_view.textStorage()->addAttribute(AttributeName::ParagraphStyle, style, run);
    if (m_group)
        m_group->noteChange();
    m_view.didChangeText();
    return true;
}

void WindowListCommands::changeListMarkerFormat(const QString &markerFormat)
{
    platform::TextStorage *storage = m_view.textStorage();
    if (!storage)
        return;
    FormattingUndoGroup group(m_view, ListActionKey);
    m_group = &group;
    // The selection is widened to whole paragraphs.
    const Range range = ParagraphRanges::paragraphRangeForRange(storage->string(), m_view.selectedRange());
    if (markerFormat == TextFormattingState::ListMarkerFormatNone) {
        removeLists(range);
        m_group = nullptr;
        return;
    }
    std::optional<size_t> level; // the smallest depth among runs with a style
    bool mixed = false;
    bool partlyPlain = false;
    const std::vector<StyleRun> runs = styleRuns(text(), range);
    // A run with no style or with no lists marks the range as partly plain; lists of differing
    // depths mark it as mixed. A styled run without lists sets the smallest depth to 0.
    for (const StyleRun &run : runs) {
        if (!run.style) {
            partlyPlain = true;
            continue;
        }
        const size_t depth = run.style->textLists.size();
        if (depth == 0)
            partlyPlain = true;
        else if (level && depth != *level)
            mixed = true;
        level = level ? std::min(*level, depth) : depth;
    }
    auto list = std::make_shared<TextList>(markerFormat);
    // No run of the paragraphs has any paragraph style, e.g. a caret at the end of the text where
    // no run exists: the paragraphs become a new list.
    if (!level) {
        storage->beginEditing();
        insertNewListMarkerFormatForList(list, range, true);
        storage->endEditing();
        m_group = nullptr;
        // Set when a new item was inserted at the end; the caret is placed in it only after the
        // storage's editing has ended.
        if (m_pendingCaret) {
            m_view.setSelectedRange(Range{m_pendingCaret->first, 0});
            m_view.setTypingAttributes(m_pendingCaret->second);
            m_pendingCaret.reset();
        }
        return;
    }
    if (!mixed && !partlyPlain) {
        // Runs at one depth may still belong to different lists; that counts as mixed too.
        const std::shared_ptr<TextList> &first = runs.front().style->textLists[*level - 1];
        for (const StyleRun &run : runs) {
            if (run.style->textLists[*level - 1] != first) {
                mixed = true;
                break;
            }
        }
    }
    storage->beginEditing();
    if (!mixed && !partlyPlain) {
        // The selection lies in one list at one depth: that whole list changes format.
        const std::optional<ParagraphStyle> style =
            text().attributeAt(AttributeName::ParagraphStyle, range.location).paragraphStyle();
        // The innermost list at the selection's start, which here holds every selected run at
        // depth `level`.
        const Range listRange = rangeOfTextList(style->textLists.back(), range.location);
        for (StyleRun &run : styleRuns(text(), listRange)) {
            if (!run.style || run.style->textLists.size() < *level)
                continue;
            run.style->textLists[*level - 1] = list;
            setParagraphStyle(*run.style, run.range);
        }
        updateMarkerListsForMarkerFormat(markerFormat, int64_t(*level), listRange);
    } else {
        // Any plain part makes the new list the outermost level; otherwise it replaces the lists
        // at the smallest depth. Example: plain paragraphs next to a two-level list give `chosen`
        // 1, so the plain ones become items and the list's outer level is replaced.
        const size_t chosen = partlyPlain ? 1 : *level;
        Range widened = range;
        // Widened to each whole list the selection touches, so no list is left half in the old
        // format.
        for (const StyleRun &run : runs) {
            if (run.style && !run.style->textLists.empty())
                widened = platform::unionRange(widened, rangeOfTextList(run.style->textLists.back(), run.range.location));
        }
        for (StyleRun &run : styleRuns(text(), widened)) {
            if (!run.style) {
                // Unstyled runs are not renumbered here; the renumbering below covers them.
                insertNewListMarkerFormatForList(list, run.range, false);
                continue;
            }
            if (run.style->textLists.empty()) {
                run.style->textLists = {list};
                run.style->setTabStops(listTabStops(run.style->tabStops));
            } else if (run.style->textLists.size() >= chosen) {
                run.style->textLists[chosen - 1] = list;
            } else {
                run.style->textLists.push_back(list);
            }
            setParagraphStyle(*run.style, run.range);
        }
        // Only the paragraphs whose depth equals `chosen` get new marker text.
        updateMarkerListsForMarkerFormat(markerFormat, int64_t(chosen), widened);
    }
    storage->endEditing();
    m_group = nullptr;
}

void WindowListCommands::removeLists(Range range)
{
    platform::TextStorage *storage = m_view.textStorage();
    const ParagraphStyle base = m_view.defaultParagraphStyleOrPlatform();
    std::vector<Range> spans;
    storage->beginEditing();
    for (const StyleRun &run : styleRuns(text(), range)) {
        if (!run.style || run.style->textLists.empty())
            continue;
        if (!spans.empty()) {
            const Range last = spans.back();
            // Runs overlapping the span just cleared are skipped; only the most recent span is
            // compared.
            if (run.range.location < last.end() && run.range.end() > last.location)
                continue;
        }
        const Range inner = rangeOfTextList(run.style->textLists.back(), run.range.location);
        const Range outer = rangeOfTextList(run.style->textLists.front(), run.range.location);
        // From the innermost list's start to whichever of the innermost and outermost lists ends
        // later.
        const Range span{inner.location, std::max(inner.end(), outer.end()) - inner.location};
        spans.push_back(span);
        for (StyleRun &item : styleRuns(text(), span)) {
            if (item.range.length == 0)
                continue;
            // An unstyled run starts from the default style; each run keeps its other properties
            // but takes the default's tab stops and head indent.
            ParagraphStyle style = item.style.value_or(base);
            style.textLists.clear();
            style.setTabStops(base.tabStops);
            style.headIndent = base.headIndent;
            setParagraphStyle(style, item.range);
        }
    }
    // Markers are stripped from the last span first, so removing text there never moves the places
    // of earlier spans.
    for (auto span = spans.rbegin(); span != spans.rend(); ++span)
        updateMarkerListsForMarkerFormat(QString(), 0, *span);
    storage->endEditing();
}

void WindowListCommands::insertNewListMarkerFormatForList(const std::shared_ptr<TextList> &list, Range range,
                                                          bool renumber)
{
    platform::TextStorage *storage = m_view.textStorage();
    ParagraphStyle listStyle = m_view.defaultParagraphStyleOrPlatform();
    listStyle.setTabStops(listTabStops(listStyle.tabStops));
    // Only an empty range at the very end of the text inserts a new item; an empty range elsewhere
    // goes through the run loop below.
    if (range.length == 0 && range.location == storage->length()) {
        // A new item at the end of the text: its marker text comes first.
        const QString marker = markerText(*list, 1);
        const Range end{storage->length(), 0};
        if (m_view.shouldChangeTextInRange(end, marker)) {
            Attributes attributes = m_view.typingAttributes();
            attributes.remove(AttributeName::Attachment);
            attributes.insert(AttributeName::ParagraphStyle, listStyle);
            storage->replaceCharacters(end, AttributedString(marker, attributes));
            if (m_group)
                m_group->noteChange();
            m_view.didChangeText();
            // The range now covers the inserted marker text, which then gets the item's style.
            range = Range{end.location, uint64_t(marker.size())};
            ParagraphStyle itemStyle = listStyle;
            itemStyle.textLists = {list};
            attributes.insert(AttributeName::ParagraphStyle, itemStyle);
            setParagraphStyle(itemStyle, range);
            // Typing goes on in the new item once the edit is over.
            m_pendingCaret = std::make_pair(range.end(), attributes);
        }
        return;
    }
    // Each run becomes a one-level item of `list`, keeping its other style properties but taking
    // the list tab stops.
    for (const StyleRun &run : styleRuns(text(), range)) {
        ParagraphStyle style = run.style.value_or(listStyle);
        style.setTabStops(listStyle.tabStops);
        style.textLists = {list};
        setParagraphStyle(style, run.range);
    }
    if (renumber)
        updateMarkerListsForMarkerFormat(list->markerFormat(), 1, range);
}

void WindowListCommands::updateMarkerListsForMarkerFormat(const QString &markerFormat, int64_t level, Range range)
{
    platform::TextStorage *storage = m_view.textStorage();
    // A null format leaves `list` empty, so every marker found is replaced by empty text, removing
    // it.
    const std::optional<TextList> list = markerFormat.isNull() ? std::nullopt : std::optional(TextList(markerFormat));
    const QString &string = storage->string();
    struct Marker {
        Range found;
        QString text;
    };
    std::vector<Marker> markers;
    int64_t counter = 1;
    // Runs can split one line; lastLine keeps such a line from getting two markers and two
    // numbers. NotFound lets the first line through.
    uint64_t lastLine = platform::NotFound;
    for (const StyleRun &run : styleRuns(text(), range)) {
        const int64_t depth = run.style ? int64_t(run.style->textLists.size()) : 0;
        if (depth != level)
            continue;
        ParagraphRanges::forEachLine(string, run.range, [&](Range line) {
            if (line.location == lastLine)
                return;
            lastLine = line.location;
            Range found{line.location, 0};
            // A line starting with a tab has its marker up to and including the next tab on that
            // line, or just the tab. Example: "\t1.\tApples" at 10 has its next tab at 13, so the
            // marker is 10 to 14. Without a leading tab the marker is inserted at the line's
            // start.
            if (line.length > 0 && string[qsizetype(line.location)] == u'\t') {
                const qsizetype next = string.indexOf(u'\t', qsizetype(line.location + 1));
                found.length = next >= 0 && uint64_t(next) < line.end() ? uint64_t(next) + 1 - line.location : 1;
            }
            markers.push_back({found, list ? markerText(*list, counter) : QStringLiteral("")});
            // Items are numbered from 1 across the whole range, counting only lines at `level`.
            ++counter;
        });
    }
    // Each marker is replaced in turn, shifted by the changes before it, so that
    // every undo record holds the place its text really takes.
    int64_t offset = 0;
    for (const Marker &marker : markers) {
        const Range shifted{uint64_t(int64_t(marker.found.location) + offset), marker.found.length};
        // A refusal stops the rewrite; markers already replaced stay.
        if (!m_view.shouldChangeTextInRange(shifted, marker.text))
            return;
        const AttributedString &current = text();
        // The marker takes the attributes of the character at its place, clamped to the last
        // character; empty text gives none.
        Attributes attributes = current.length() == 0
            ? Attributes()
            : current.attributesAt(std::min<uint64_t>(shifted.location, current.length() - 1));
        attributes.remove(AttributeName::Attachment);
        storage->replaceCharacters(shifted, AttributedString(marker.text, attributes));
        if (m_group)
            m_group->noteChange();
        // Example: replacing "\t1.\t" (4 characters) with "\t10.\t" (5) moves every later marker
        // by one.
        offset += int64_t(marker.text.size()) - int64_t(marker.found.length);
    }
    if (!markers.empty())
        m_view.didChangeText();
}

} // namespace orvane
