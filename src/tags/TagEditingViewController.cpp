#include "tags/TagEditingViewController.h"

#include "platform/foundation/Log.h"
#include "tags/ControlTag.h"

#include <QHash>

namespace orvane {

namespace {

// Stands in for a real editor: keeps the tag it is given so that callers work.
class StandInEditor final : public TagEditingViewController {
public:
    using TagEditingViewController::TagEditingViewController;
    void setSpeechControlTag(const std::shared_ptr<ControlTag> &tag) override { m_tag = tag; }
    std::shared_ptr<ControlTag> speechControlTag() const override { return m_tag.lock(); }

private:
    std::weak_ptr<ControlTag> m_tag; // the text owns the tag
};

struct Editors {
    TagEditingViewController::Factory factory;
    QHash<QString, std::shared_ptr<TagEditingViewController>> byName;
};

Editors &editors()
{
    // A function-local static is built on first use, so the factory and the map exist before any
    // caller reaches them, whatever the static initialization order.
    static Editors instance;
    return instance;
}

} // namespace

TagEditingViewController::TagEditingViewController(QString editorClassName) : m_className(std::move(editorClassName))
{
}

TagEditingViewController::~TagEditingViewController() = default;

void TagEditingViewController::setSpeechControlTag(const std::shared_ptr<ControlTag> &)
{
    OV_LOG(QStringLiteral("setSpeechControlTag: is not overriden for class = '%1'!").arg(m_className));
}

TagEditingViewController *TagEditingViewController::sharedEditor(const QString &editorClassName)
{
    Editors &all = editors();
    auto it = all.byName.find(editorClassName);
    if (it == all.byName.end()) {
        std::unique_ptr<TagEditingViewController> editor;
        if (all.factory)
            editor = all.factory(editorClassName);
        if (!editor)
            editor = std::make_unique<StandInEditor>(editorClassName);
        // The map holds the editor in shared ownership and nothing here removes entries, so the
        // raw pointer returned below stays valid for the rest of the process.
        it = all.byName.insert(editorClassName, std::shared_ptr<TagEditingViewController>(std::move(editor)));
    }
    return it.value().get();
}

void TagEditingViewController::setFactory(Factory factory) { editors().factory = std::move(factory); }

} // namespace orvane
