#pragma once
// What the owner of tagged text hears from the tags bound to its director.
#include <QString>

namespace orvane {

class CustomTagTemplate;
class TagsStateDirector;

class TagsStateDirectorDelegate {
public:
    virtual ~TagsStateDirectorDelegate() = default;

    /// The value of the tags with that id changed.
    virtual void tagsStateDirectorValueDidChangeForTagWithId(TagsStateDirector &director, const QString &tagId) = 0;
    /// The image of the tags with that id must be redrawn.
    virtual void tagsStateDirectorVisualPropertyDidChangeForTagWithId(TagsStateDirector &director,
                                                                      const QString &tagId) = 0;
    /// A custom tag template's speech value changed.
    virtual void tagsStateDirectorValueDidChangeForCustomTagTemplate(TagsStateDirector &director,
                                                                     CustomTagTemplate *tagTemplate) = 0;
    /// A template's colour or symbol changed.
    virtual void tagsStateDirectorVisualPropertyDidChangeForCustomTagTemplate(TagsStateDirector &director,
                                                                              CustomTagTemplate *tagTemplate) = 0;
    /// Tags were enabled or disabled.
    virtual void controlTagEnabledStateDidChange() = 0;
};

} // namespace orvane
