#pragma once
// An owner of tagged text and of a library of custom tag templates (the document,
// the find/replace engine): pasted or dropped tags join its director and templates.
#include <QList>
#include <QString>

#include <memory>

namespace orvane {

namespace platform {
class IndexSet;
class UndoManager;
}

class CustomTagTemplate;
class TagsStateDirector;

class TagsContainer {
public:
    virtual ~TagsContainer() = default;

    virtual std::shared_ptr<TagsStateDirector> tagsStateDirector() const = 0;
    virtual platform::UndoManager *undoManager() const = 0;
    /// The templates in library order.
    virtual QList<std::shared_ptr<CustomTagTemplate>> customTagTemplates() const = 0;
    /// Inserts the templates at the indexes with undo; the action name is the
    /// localized text of `undoActionNameKey` (none when it is empty).
    virtual void insertCustomTagTemplates(const QList<std::shared_ptr<CustomTagTemplate>> &templates,
                                          const platform::IndexSet &indexes, const QString &undoActionNameKey) = 0;
};

} // namespace orvane
