#pragma once
// Merging of custom tag templates into the library of an owner of tagged text.
//
// Every template the custom tags of a text refer to must belong to the library of
// the text's owner (a TagsContainer). When tagged text arrives from elsewhere
// (paste, drop, a tag replacement) the templates it brings are merged: one equal
// to a library template is replaced by that template; any other is added to the
// library as a copy, all copies in one undoable step. Main thread only.
#include "platform/foundation/AttributedString.h"

#include <QList>

#include <memory>

namespace orvane {

class CustomTagTemplate;
class TagsContainer;

class OVTagsUtilities {
public:
    /// Merges `templates` into the container's library. The copies that are added
    /// go to the end of the library, in the order first met, in one undoable step
    /// ("AddingCustomTagTemplateUndoRedoActionName"); nothing is inserted when every
    /// template has its equal in the library. When `libraryTemplates` is given it
    /// receives, for each incoming template in order, the library template that
    /// stands for it. Null templates are skipped (and stand for null).
    static void appendToTagsContainerLibrary(TagsContainer &container,
                                             const QList<std::shared_ptr<CustomTagTemplate>> &templates,
                                             QList<std::shared_ptr<CustomTagTemplate>> *libraryTemplates = nullptr);

    /// Merges the templates of every custom tag of `text` and rebinds each of those
    /// tags to its library template (without undo or notification). Tags that have
    /// no template are left as they are. The characters and other attributes do not change.
    static void replaceCustomTagTemplatesInString(const platform::AttributedString &text, TagsContainer &container);
};

} // namespace orvane
