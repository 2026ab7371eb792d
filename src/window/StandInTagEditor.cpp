/*
 * Opens a small menu for the tag this editor edits, titled with the tag's description, offering
 * removal and, where the tag allows it, a change of scope. The tag is held weakly and locked at
 * each use, so a tag deleted from the text just disables the commands. Both commands only forward
 * the tag's id to the delegate. At most one menu per editor is alive: a new popUp and the
 * destructor both delete the previous one, and the QPointer goes null once a closed menu deletes
 * itself.
 */
#include "window/StandInTagEditor.h"

#include "platform/foundation/Localization.h"
#include "tags/ControlTag.h"
#include "tags/TagEditingViewControllerDelegate.h"

#include <QMenu>

namespace orvane {

using platform::localized;

StandInTagEditor::StandInTagEditor(QString editorClassName) : TagEditingViewController(std::move(editorClassName)) {}

// Deleting the open menu here also drops its connections, whose lambdas capture this editor.
StandInTagEditor::~StandInTagEditor() { delete m_menu.data(); }

std::unique_ptr<TagEditingViewController> StandInTagEditor::make(const QString &editorClassName)
{
    return std::make_unique<StandInTagEditor>(editorClassName);
}

void StandInTagEditor::setSpeechControlTag(const std::shared_ptr<ControlTag> &tag) { m_tag = tag; }

QMenu *StandInTagEditor::popUp(QWidget *view, const QRectF &rect)
{
    // The previous menu goes even when no new one can be shown below.
    delete m_menu.data();
    const std::shared_ptr<ControlTag> tag = m_tag.lock();
    if (!tag || !view)
        return nullptr;
    // Owned by the view, so that it goes with the window; deleted when it closes.
    auto *menu = new QMenu(view);
    menu->setObjectName(QStringLiteral("StandInTagEditorMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString name = tag->axDescription();
    if (!name.isEmpty()) {
        // The disabled first item serves as a heading naming the tag.
        menu->addAction(name)->setEnabled(false);
        menu->addSeparator();
    }
    QAction *remove = menu->addAction(localized(QStringLiteral("StandInTagEditorRemoveTagItemTitle")));
    remove->setObjectName(QStringLiteral("removeTag"));
    // Connected with the menu as context, so the connection ends with the menu.
    QObject::connect(remove, &QAction::triggered, menu, [this] { removeTag(); });
    // A global tag of a class that forms no pairs has no other scope.
    const bool global = tag->scopeType() == ControlTagScopeGlobal;
    // Local tags can always be made global; a global one is offered the local form only when its
    // class allows local tags.
    if (!global || tag->tagClass().canBeLocal()) {
        QAction *convert = menu->addAction(localized(global ? QStringLiteral("StandInTagEditorMakeLocalItemTitle")
                                                            : QStringLiteral("StandInTagEditorMakeGlobalItemTitle")));
        convert->setObjectName(QStringLiteral("convertScope"));
        QObject::connect(convert, &QAction::triggered, menu, [this] { convertScope(); });
    }
    setPopover(menu);
    m_menu = menu;
    // The menu opens at the bottom-left corner of the tag's rectangle, mapped to screen
    // coordinates.
    menu->popup(view->mapToGlobal(rect.toAlignedRect().bottomLeft()));
    return menu;
}

void StandInTagEditor::removeTag()
{
    const std::shared_ptr<ControlTag> tag = m_tag.lock();
    if (tag && delegate())
        delegate()->tagEditingViewControllerNeedRemoveTagWithId(*this, tag->tagId());
}

void StandInTagEditor::convertScope()
{
    const std::shared_ptr<ControlTag> tag = m_tag.lock();
    if (tag && delegate())
        delegate()->tagEditingViewControllerNeedConvertTagToGlobal(*this, tag->scopeType() != ControlTagScopeGlobal,
                                                                   tag->tagId());
}

} // namespace orvane
