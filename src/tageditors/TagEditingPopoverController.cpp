/*
 * Builds the popover view that every tag editor shares and manages which tag it edits and when it
 * follows that tag. The constructor lays out a grid for the subclass's value controls, an optional
 * scope check box, and the delete and done buttons, each wired to a command method.
 * setSpeechControlTag moves the value observation from the old tag to the new one before calling
 * updateUI. popoverWillClose drops the observation before the subclass's closing work and the
 * delegate's callback. Commands that close the popover copy the tag first and report to the
 * delegate afterwards.
 */
#include "tageditors/TagEditingPopoverController.h"

#include "platform/appkit/Popover.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "tags/ControlTag.h"
#include "tags/ControlTagClass.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

using platform::localized;

TagEditingPopoverController::TagEditingPopoverController(const QString &editorClassName,
                                                         const ControlTagClass &tagClass, bool hasScope)
    : TagEditingViewController(editorClassName), m_tagClass(tagClass)
{
    // m_view has no parent, so the destructor deletes it; the QPointer turns null if Qt deletes
    // the widget first.
    m_view = new QWidget;
    m_view->setObjectName(editorClassName);
    auto *column = new QVBoxLayout(m_view);
    column->setContentsMargins(0, 0, 0, 0);
    m_grid = new QGridLayout;
    column->addLayout(m_grid);
    if (hasScope) {
        m_scopeBox = new QCheckBox(localized(QStringLiteral("TagEditorLocalScopeCheckBoxTitle")), m_view);
        m_scopeBox->setObjectName(QStringLiteral("tagScopeCheckBox"));
        column->addWidget(m_scopeBox);
        QObject::connect(m_scopeBox, &QCheckBox::clicked, m_view, [this] { convertTagScopeAction(); });
    }
    auto *buttons = new QHBoxLayout;
    m_deleteButton = new QPushButton(localized(QStringLiteral("TagEditorDeleteButtonTitle")), m_view);
    m_deleteButton->setObjectName(QStringLiteral("deleteTagButton"));
    // Neither button is auto-default, so neither becomes the default button that Return would
    // press.
    m_deleteButton->setAutoDefault(false);
    m_doneButton = new QPushButton(localized(QStringLiteral("TagEditorDoneButtonTitle")), m_view);
    m_doneButton->setObjectName(QStringLiteral("doneButton"));
    m_doneButton->setAutoDefault(false);
    buttons->addWidget(m_deleteButton);
    buttons->addStretch(1);
    buttons->addWidget(m_doneButton);
    column->addLayout(buttons);
    QObject::connect(m_deleteButton, &QPushButton::clicked, m_view, [this] { deleteTagButtonAction(); });
    QObject::connect(m_doneButton, &QPushButton::clicked, m_view, [this] { doneButtonAction(); });
}

TagEditingPopoverController::~TagEditingPopoverController()
{
    stopObservingTag();
    // The editors live as long as the process; after the application object has
    // gone their widgets can no longer be torn down safely, and nothing needs it.
    if (QApplication::instance())
        delete m_view.data();
}

void TagEditingPopoverController::setSpeechControlTag(const std::shared_ptr<ControlTag> &tag)
{
    // A null tag, or a tag whose class name differs, is refused and leaves the current tag and its
    // observation unchanged.
    if (!tag || tag->tagClass().name() != m_tagClass.name()) {
        OV_LOG(QStringLiteral("speechControlTag is not member of class %1").arg(m_tagClass.name()));
        return;
    }
    // The observation has to leave the old tag before m_tag changes, because stopObservingTag
    // removes the observer from whatever m_tag holds.
    stopObservingTag();
    m_tag = tag;
    observeTag();
    updateUI();
}

void TagEditingPopoverController::observeTag()
{
    // m_observing keeps the observer from being added twice to the same tag.
    if (!m_tag || m_observing)
        return;
    m_tag->addControlTagValueObserver(this, [this](const platform::Notification &) { selectNewTagValue(); });
    m_observing = true;
}

void TagEditingPopoverController::stopObservingTag()
{
    if (m_tag && m_observing)
        m_tag->removeControlTagValueObserver(this);
    m_observing = false;
}

void TagEditingPopoverController::updateScopeCheckBox()
{
    if (m_scopeBox && m_tag)
        m_scopeBox->setChecked(m_tag->scopeType() != ControlTagScopeGlobal);
}

void TagEditingPopoverController::popoverWillClose(platform::Popover &)
{
    stopObservingTag();
    popoverWillCloseWork();
    if (TagEditingViewControllerDelegate *owner = delegate())
        owner->popoverWillCloseForTagEditingViewController(*this);
}

void TagEditingPopoverController::popoverDidClose(platform::Popover &closed)
{
    // Another popover's closing must not clear this editor's own popover.
    if (popover() == &closed)
        setPopover(nullptr);
}

void TagEditingPopoverController::closePopover()
{
    if (auto *shown = qobject_cast<QWidget *>(popover()))
        shown->close();
}

void TagEditingPopoverController::deleteTagButtonAction()
{
    // The tag is held locally so its id is still at hand after the close and its callbacks have
    // run.
    const std::shared_ptr<ControlTag> tag = m_tag;
    closePopover();
    if (tag && delegate())
        delegate()->tagEditingViewControllerNeedRemoveTagWithId(*this, tag->tagId());
}

void TagEditingPopoverController::doneButtonAction() { closePopover(); }

void TagEditingPopoverController::convertTagScopeAction()
{
    const std::shared_ptr<ControlTag> tag = m_tag;
    if (!tag || !m_scopeBox)
        return;
    // The two matching cases return early. A local tag with the box turned off, or a global tag
    // with the box turned on, goes on to close and convert, and the call says whether the tag was
    // local.
    const bool local = tag->scopeType() == ControlTagScopeLocalBegin || tag->scopeType() == ControlTagScopeLocalEnd;
    const bool boxOn = m_scopeBox->isChecked();
    if ((boxOn && local) || (!boxOn && tag->scopeType() == ControlTagScopeGlobal))
        return;
    closePopover();
    if (delegate())
        delegate()->tagEditingViewControllerNeedConvertTagToGlobal(*this, local, tag->tagId());
}

} // namespace orvane
