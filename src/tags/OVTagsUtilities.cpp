/*
 * Merges custom tag templates into a TagsContainer's library. appendToTagsContainerLibrary matches
 * each incoming template against a working copy of the library, copies the unmatched ones, and
 * inserts every copy at the end in one undoable call. replaceCustomTagTemplatesInString walks the
 * text's attachments twice: first it gathers the templates, then it rebinds each tag to the
 * library template at the same list position.
 */
#include "tags/OVTagsUtilities.h"

#include "platform/foundation/IndexSet.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/TagsContainer.h"

namespace orvane {

namespace {

using TemplateList = QList<std::shared_ptr<CustomTagTemplate>>;

/// Calls `visit` for every custom tag of the text, from its start.
void forEachCustomTag(const platform::AttributedString &text, const std::function<void(CustomTag &)> &visit)
{
    // Attachments that are not CustomTags are passed over.
    text.enumerateAttribute(platform::AttributeName::Attachment, platform::Range{0, text.length()}, 0,
                            [&](const platform::AttributeValue &value, platform::Range, bool &) {
                                if (auto tag = std::dynamic_pointer_cast<CustomTag>(value.attachment()))
                                    visit(*tag);
                            });
}

} // namespace

void OVTagsUtilities::appendToTagsContainerLibrary(TagsContainer &container, const TemplateList &templates,
                                                   TemplateList *libraryTemplates)
{
    TemplateList library = container.customTagTemplates();
    // The length before any append is where the copies start, e.g. a library of 5 with 2 copies
    // inserts them at indexes 5 and 6.
    const qsizetype libraryLength = library.size();
    TemplateList result;
    TemplateList copies;

    for (const auto &incoming : templates) {
        if (!incoming) {
            // A null keeps positions aligned, so result[i] always stands for templates[i].
            result.append(nullptr);
            continue;
        }
        std::shared_ptr<CustomTagTemplate> match;
        for (const auto &candidate : library) {
            if (candidate && candidate->isEqualToTemplate(incoming.get())) {
                match = candidate;
                break;
            }
        }
        if (!match) {
            // Later incoming templates equal to this one get this copy, not another.
            match = incoming->copyTemplate();
            library.append(match);
            copies.append(match);
        }
        result.append(match);
    }

    // The result is handed back even when nothing is inserted.
    if (libraryTemplates)
        *libraryTemplates = result;
    if (copies.isEmpty())
        return;
    platform::IndexSet indexes;
    indexes.addIndexes(platform::Range{uint64_t(libraryLength), uint64_t(copies.size())});
    container.insertCustomTagTemplates(copies, indexes, QStringLiteral("AddingCustomTagTemplateUndoRedoActionName"));
}

void OVTagsUtilities::replaceCustomTagTemplatesInString(const platform::AttributedString &text,
                                                        TagsContainer &container)
{
    // A tag that lost its template (a damaged file) has nothing to merge.
    TemplateList incoming;
    forEachCustomTag(text, [&](CustomTag &tag) {
        if (auto tagTemplate = tag.tagTemplate())
            incoming.append(tagTemplate);
    });
    if (incoming.isEmpty())
        return;

    TemplateList library;
    appendToTagsContainerLibrary(container, incoming, &library);

    forEachCustomTag(text, [&](CustomTag &tag) {
        // indexOf compares pointers and finds the first entry; the second pass visits tags in the
        // same order as the first, so positions match. A tag without a template gets -1 because
        // the gathered list holds no nulls.
        const qsizetype position = incoming.indexOf(tag.tagTemplate());
        if (position >= 0 && library.at(position))
            tag.setTagTemplate(library.at(position));
    });
}

} // namespace orvane
