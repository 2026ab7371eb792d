#pragma once
// Makes the popover editor of each tag class by its editor class name; the
// application registers it with TagEditingViewController::setFactory at start-up.
#include <QString>

#include <memory>

namespace orvane {

class TagEditingViewController;

class TagEditorFactory {
public:
    /// The editor named `editorClassName` ("RateTagEditingViewController", …);
    /// null for a name it does not know.
    static std::unique_ptr<TagEditingViewController> make(const QString &editorClassName);
};

} // namespace orvane
