#pragma once
// The popover editor of a tag class, as the tag model sees it: one shared editor
// per class ("RateTagEditingViewController", …), made on the first request and
// kept for the life of the process.
//
// The real editors (widgets) live with the tags panel and register a factory at
// start-up; until one is registered, or for a name the factory does not make, a
// minimal editor that only keeps the tag it is given stands in.
// Main thread only.
#include "platform/foundation/WeakDelegate.h"
#include "tags/TagEditingViewControllerDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace orvane {

class ControlTag;
class TagEditingViewController {
public:
    using Factory = std::function<std::unique_ptr<TagEditingViewController>(const QString &editorClassName)>;

    explicit TagEditingViewController(QString editorClassName);
    virtual ~TagEditingViewController();
    TagEditingViewController(const TagEditingViewController &) = delete;
    TagEditingViewController &operator=(const TagEditingViewController &) = delete;

    /// "RateTagEditingViewController", …
    const QString &editorClassName() const { return m_className; }

    /// Non-owning link to the popover that shows the editor.
    void setPopover(QObject *popover) { m_popover = popover; }
    QObject *popover() const { return m_popover.data(); }

    /// Gives the editor the tag to edit; the base logs that it is not overridden.
    virtual void setSpeechControlTag(const std::shared_ptr<ControlTag> &tag);
    /// The tag being edited, when the editor keeps one (the stand-in does).
    virtual std::shared_ptr<ControlTag> speechControlTag() const { return {}; }

    /// Non-owning; the link clears itself when the delegate is destroyed.
    void setDelegate(TagEditingViewControllerDelegate *delegate) { m_delegate.set(delegate); }
    TagEditingViewControllerDelegate *delegate() const { return m_delegate.get(); }

    /// The one editor of that name, made on the first request.
    static TagEditingViewController *sharedEditor(const QString &editorClassName);
    /// Sets the factory of the real editors; call before the first request.
    static void setFactory(Factory factory);

private:
    QString m_className;
    QPointer<QObject> m_popover;
    platform::WeakDelegate<TagEditingViewControllerDelegate> m_delegate;
};

} // namespace orvane
