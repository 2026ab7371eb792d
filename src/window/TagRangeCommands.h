#pragma once
// The window's tag commands that rewrite a stretch of the text at once: the
// automatic language tags of the selection (or of the whole text), the removal
// of every tag, and the removal (or redrawing) of the custom tags of one
// template. Each builds the new text of the stretch and replaces it through the
// editor as one undo step.
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Range.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace orvane {

namespace platform {
class LanguageIdentifier;
}

class ControlTag;
class CustomTagTemplate;
class Document;
class DocumentEditingTextView;

class TagRangeCommands {
public:
    using TagPredicate = std::function<bool(const ControlTag &tag)>;

    TagRangeCommands(Document &document, DocumentEditingTextView &textView);

    /// Replaces the language tags of the editor's selection (of the whole text when
    /// nothing is selected) by one global language tag at the start of each
    /// language run that `identifier` finds among `allowedLanguageCodes`; the
    /// stretch loses its language tags when none is found.
    void insertLanguageTags(const QStringList &allowedLanguageCodes, const platform::LanguageIdentifier &identifier);
    /// Removes every control tag, from the first to the last; other attachments
    /// (pictures) and the text between stay.
    void removeAllTags();
    /// Removes every custom tag made from `tagTemplate`.
    void removeTagsOfTemplate(const CustomTagTemplate *tagTemplate);
    /// Redraws every custom tag made from `tagTemplate` and lays their stretch out again.
    void redrawTagsOfTemplate(const CustomTagTemplate *tagTemplate);

    /// The stretch from the first tag that `matches` to just after the last one;
    /// NotFoundRange when there is none.
    static platform::Range spanOfTags(const platform::AttributedString &text, const TagPredicate &matches);
    /// `text` without the tags that `matches` (every other character, tag and
    /// attribute kept).
    static platform::AttributedString withoutTags(const platform::AttributedString &text,
                                                  const TagPredicate &matches);

private:
    Document &m_document;
    DocumentEditingTextView &m_textView;
};

} // namespace orvane
