#pragma once
// The editor a click on a tag opens until the tag editors proper are plugged in
// (TagEditingViewController::setFactory): a small menu below the tag that names
// it and offers what every editor offers besides its value, removing the tag
// (with its partner) and turning a local pair into one global tag or back. Each
// goes to the editor's delegate, the window that opened it.
// Main thread only.
#include "tags/TagEditingViewController.h"

#include <QPointer>
#include <QRectF>

#include <memory>

class QMenu;
class QWidget;

namespace orvane {

class StandInTagEditor final : public TagEditingViewController {
public:
    explicit StandInTagEditor(QString editorClassName);
    ~StandInTagEditor() override;

    /// A stand-in for every editor name: the factory to register.
    static std::unique_ptr<TagEditingViewController> make(const QString &editorClassName);

    void setSpeechControlTag(const std::shared_ptr<ControlTag> &tag) override;
    std::shared_ptr<ControlTag> speechControlTag() const override { return m_tag.lock(); }

    /// Shows the commands of the tag being edited below `rect` (in `view`'s
    /// coordinates); a menu of this editor still open closes first. The menu,
    /// or null when there is no tag.
    QMenu *popUp(QWidget *view, const QRectF &rect);

    /// The menu's commands: the delegate removes the tag (and its partner), or
    /// converts its scope. Nothing happens without a tag or a delegate.
    void removeTag();
    void convertScope();

private:
    std::weak_ptr<ControlTag> m_tag; // the text owns the tag
    QPointer<QMenu> m_menu;
};

} // namespace orvane
