#pragma once
// Bulleted and numbered lists of the document editor. A list lives in two places
// kept in step: the paragraph style of each item holds its text lists (outermost
// first), and each item line begins with its marker text, plain characters of the
// document: a tab, the item's marker ("3." for item 3 of "{decimal}."), a tab.
//
// Choosing a format turns the selected paragraphs into items of a new list,
// changes the format of the list the selection lies in, or joins a mixed
// selection into one list; "ListMarkerFormatNone" removes the whole list span
// around the selection. Every command renumbers the marker texts and is one undo
// step.
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/ParagraphStyle.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace orvane {

class DocumentEditingTextView;
class FormattingUndoGroup;

class WindowListCommands {
public:
    explicit WindowListCommands(DocumentEditingTextView &view) : m_view(view) {}

    /// The bar chose `markerFormat` (or "ListMarkerFormatNone") for the selection.
    void changeListMarkerFormat(const QString &markerFormat);
    /// Makes every paragraph-style run of `range` an item of `list` only; with
    /// `renumber`, writes the marker texts. An empty range at the end of the text
    /// starts a new item there with the marker text of item 1.
    void insertNewListMarkerFormatForList(const std::shared_ptr<platform::TextList> &list, platform::Range range,
                                          bool renumber);
    /// Rewrites the marker texts of the lines of `range` at depth `level` (0: lines
    /// without lists), numbering them from 1; no format removes the marker texts.
    void updateMarkerListsForMarkerFormat(const QString &markerFormat, int64_t level, platform::Range range);

    /// Tab stops at 11 and 36 points, then those of `base` beyond 36 points.
    static std::vector<platform::TextTab> listTabStops(const std::vector<platform::TextTab> &base);
    /// The paragraphs around `index` whose styles hold `list`; empty when the
    /// paragraph at `index` does not.
    platform::Range rangeOfTextList(const std::shared_ptr<platform::TextList> &list, uint64_t index) const;

private:
    void removeLists(platform::Range range);
    bool setParagraphStyle(const platform::ParagraphStyle &style, platform::Range run);
    const platform::AttributedString &text() const;

    DocumentEditingTextView &m_view;
    FormattingUndoGroup *m_group = nullptr;
    std::optional<std::pair<uint64_t, platform::Attributes>> m_pendingCaret;
};

} // namespace orvane
