/*
 * Builds and runs the popover in which a custom tag template is composed or edited.
 * setCustomTagTemplate picks the template and the mode. Then updateUI refreshes the label, the
 * colour and symbol menus, the settings form and the confirm button. In edit mode the creator
 * observes three template notifications and refreshes from them. Its own changes go through
 * changeTemplate, which stops hearing the notification the change posts and observes again
 * afterwards. The left and right buttons and duplicate close the popover first and only then
 * report to the delegate.
 */
#include "tageditors/CustomTagCreatingViewController.h"

#include "platform/appkit/Popover.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "tageditors/CustomTagSettingsForm.h"
#include "tags/ControlTagImagesManager.h"
#include "tags/CustomTagTemplate.h"
#include "tags/TagsStateDirector.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

using platform::localized;
using platform::NotificationCenter;

CustomTagCreatingViewController::CustomTagCreatingViewController(QObject *parent) : QObject(parent)
{
    // Made without a parent widget; the destructor deletes it through the QPointer, which is null
    // if something else has already deleted it.
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("CustomTagCreatingView"));
    auto *column = new QVBoxLayout(m_view);
    column->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(m_view);
    m_title->setObjectName(QStringLiteral("mainTitleTextField"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    column->addWidget(m_title, 0, Qt::AlignHCenter);

    auto *grid = new QGridLayout;
    column->addLayout(grid);
    grid->addWidget(new QLabel(localized(QStringLiteral("CustomTagLabelTitle")), m_view), 0, 0);
    m_label = new QLineEdit(m_view);
    m_label->setObjectName(QStringLiteral("labelTextField"));
    grid->addWidget(m_label, 0, 1, 1, 4);
    grid->addWidget(new QLabel(localized(QStringLiteral("CustomTagBackgroundColorTitle")), m_view), 1, 0);
    m_colors = new QComboBox(m_view);
    m_colors->setObjectName(QStringLiteral("backgroundColorPopUpButton"));
    grid->addWidget(m_colors, 1, 1, 1, 2);
    grid->addWidget(new QLabel(localized(QStringLiteral("CustomTagImageSymbolTitle")), m_view), 2, 0);
    m_symbols = new QComboBox(m_view);
    m_symbols->setObjectName(QStringLiteral("imageSymbolPopUpButton"));
    m_symbols->setMaxVisibleItems(18);
    grid->addWidget(m_symbols, 2, 1, 1, 2);
    // The settings form is handed the same grid and starts at row 3, just below the label, colour
    // and symbol rows.
    m_form = std::make_unique<CustomTagSettingsForm>(m_view, grid, 3);

    auto *buttons = new QHBoxLayout;
    auto button = [this](const QString &key, const QString &name) {
        auto *made = new QPushButton(localized(key), m_view);
        made->setObjectName(name);
        // Not auto-default, so Return typed in the label field does not press one of these
        // buttons.
        made->setAutoDefault(false);
        return made;
    };
    m_deleteButton = button(QStringLiteral("CustomTagDeleteButtonTitle"), QStringLiteral("deleteTagButton"));
    m_duplicateButton = button(QStringLiteral("CustomTagDuplicateButtonTitle"), QStringLiteral("duplicateTagButton"));
    m_cancelButton = button(QStringLiteral("CustomTagCancelButtonTitle"), QStringLiteral("cancelButton"));
    // Its text depends on the mode and is set in updateTagEntityElements.
    m_rightButton = button(QString(), QStringLiteral("rightHandButton"));
    buttons->addWidget(m_deleteButton);
    buttons->addWidget(m_duplicateButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);
    buttons->addWidget(m_rightButton);
    column->addLayout(buttons);

    // Typing only re-validates; the template's label is written on editingFinished, through
    // labelTextFieldDidChangeAction.
    connect(m_label, &QLineEdit::textChanged, this, [this] { validateConfirmButton(); });
    connect(m_label, &QLineEdit::editingFinished, this, [this] { labelTextFieldDidChangeAction(); });
    connect(m_colors, &QComboBox::activated, this, [this] { backgroundColorPopUpButtonAction(); });
    connect(m_symbols, &QComboBox::activated, this, [this] { imageSymbolPopUpButtonAction(); });
    // Delete and cancel share one handler, which reports a removal only in edit mode, where delete
    // is the visible one.
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { leftHandButtonDidClickedAction(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { leftHandButtonDidClickedAction(); });
    connect(m_rightButton, &QPushButton::clicked, this, [this] { rightHandButtonDidClickedAction(); });
    connect(m_duplicateButton, &QPushButton::clicked, this, [this] { duplicateTagDidClickedAction(); });
    // The form's hooks: before a form change, stop hearing DidChangePropertiesNotification from
    // the template; after it, register all three notifications again; the third hook re-validates
    // the confirm button. The first two act only while m_observing is set, that is in edit mode
    // with a template.
    m_form->setHooks({[this] {
                          if (m_observing)
                              NotificationCenter::defaultCenter().removeObserver(
                                  this, CustomTagTemplate::DidChangePropertiesNotification,
                                  static_cast<const CustomTagTemplate *>(m_template.get()));
                      },
                      [this] {
                          if (m_observing)
                              observeTemplate();
                      },
                      [this] { validateConfirmButton(); }});
}

CustomTagCreatingViewController::~CustomTagCreatingViewController()
{
    // Removes every registration of this object, whatever mode it was left in.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Widgets are deleted only while the application object still exists.
    if (QApplication::instance())
        delete m_view.data();
}

void CustomTagCreatingViewController::setCustomTagTemplate(const std::shared_ptr<CustomTagTemplate> &tagTemplate,
                                                           bool editMode)
{
    // Ends the old template's observation before it is replaced; in creating mode nothing was
    // observed.
    if (m_editMode)
        stopObservingTemplate();
    m_template = tagTemplate;
    m_editMode = editMode;
    m_form->setSubject(tagTemplate.get());
    // The creator shows a voice that is not installed only for a template of a document.
    m_form->setShowsMissingVoice(editMode);
    // Edit mode with a null template leaves m_observing false, so changeTemplate and the form
    // hooks never register anything.
    if (editMode && tagTemplate) {
        m_observing = true;
        observeTemplate();
    }
    updateUI();
}

void CustomTagCreatingViewController::observeTemplate()
{
    if (!m_template)
        return;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    const void *object = static_cast<const CustomTagTemplate *>(m_template.get());
    // Each is added once: a registration suspended around a change comes back alone.
    center.removeObserver(this, CustomTagTemplate::DidChangePropertiesNotification, object);
    center.removeObserver(this, CustomTagTemplate::DidChangeLabelNotification, object);
    center.removeObserver(this, CustomTagTemplate::DidChangeVisualPropertiesNotification, object);
    center.addObserver(this, CustomTagTemplate::DidChangePropertiesNotification, object,
                       [this](const platform::Notification &) { updateUI(); });
    // setText fires textChanged, which only re-validates; editingFinished is not emitted, so
    // nothing is written back to the template.
    center.addObserver(this, CustomTagTemplate::DidChangeLabelNotification, object,
                       [this](const platform::Notification &) {
                           if (m_template)
                               m_label->setText(m_template->label());
                       });
    center.addObserver(this, CustomTagTemplate::DidChangeVisualPropertiesNotification, object,
                       [this](const platform::Notification &) { selectVisualProperties(); });
}

void CustomTagCreatingViewController::stopObservingTemplate()
{
    // Removes all of this object's registrations, not just the three template ones, and clears
    // m_observing so the hooks and changeTemplate stop re-registering.
    NotificationCenter::defaultCenter().removeObserver(this);
    m_observing = false;
}

void CustomTagCreatingViewController::changeTemplate(const QString &name,
                                                     const std::function<void(CustomTagTemplate &)> &apply)
{
    if (!m_template)
        return;
    const void *object = static_cast<const CustomTagTemplate *>(m_template.get());
    // Only the notification the change posts is silenced; observeTemplate then removes and re-adds
    // all three, so none is registered twice. Example: a colour choice silences
    // DidChangeVisualPropertiesNotification, so the menus are not reset from the template they
    // have just set.
    if (m_observing)
        NotificationCenter::defaultCenter().removeObserver(this, name, object);
    apply(*m_template);
    if (m_observing)
        observeTemplate();
}

platform::UndoManager *CustomTagCreatingViewController::undoManager() const
{
    // Creating mode gives null even with a template, so undo and redo do nothing for a template no
    // document holds yet.
    if (!m_editMode || !m_template)
        return nullptr;
    const std::shared_ptr<TagsStateDirector> director = m_template->tagsStateDirector();
    return director ? director->undoManager() : nullptr;
}

platform::Popover *CustomTagCreatingViewController::present(QWidget *anchorView, const QRect &rect, Qt::Edge edge)
{
    // On success the popover becomes this object's QObject parent and so deletes it when the
    // popover is destroyed; setPopover lets closePopover reach it.
    platform::Popover *shown = platform::PopoverContentController::present(*this, anchorView, rect, undoManager(), edge);
    if (shown) {
        setParent(shown);
        setPopover(shown);
    }
    return shown;
}

// The order matters: the entity elements set the label field and colour menu (and, in creating
// mode, write the selected colour and symbol to the template) before validation reads them.
void CustomTagCreatingViewController::updateUI()
{
    updateTagEntityElements();
    m_form->updateSettings();
    validateConfirmButton();
}

void CustomTagCreatingViewController::updateTagEntityElements()
{
    // Colours first: the symbol menu is built for the colour selected at that moment.
    updateTagBackgroundColorElements();
    updateTagImageSymbolElements();
    m_deleteButton->setVisible(m_editMode);
    m_duplicateButton->setVisible(m_editMode);
    // Cancel shows only in creating mode, delete and duplicate only in edit mode.
    m_cancelButton->setVisible(!m_editMode);
    if (m_template)
        m_label->setText(m_template->label());
    if (!m_editMode) {
        m_title->setText(localized(QStringLiteral("Custom tag template main title in creating mode")));
        m_rightButton->setText(localized(QStringLiteral("Custom tag template right button in creating mode")));
        // A new template starts with the selected (first) colour and symbol.
        if (m_template) {
            // Written directly, not through changeTemplate, since nothing is observed in creating
            // mode. With an empty menu currentData is invalid and the identifier written is an
            // empty string.
            m_template->setBackgroundColorIdentifier(m_colors->currentData().toString());
            m_template->setImageSymbolIdentifier(m_symbols->currentData().toString());
        }
    } else {
        m_title->setText(localized(QStringLiteral("Custom tag template main title in edit mode")));
        m_rightButton->setText(localized(QStringLiteral("Custom tag template right button in edit mode")));
    }
}

void CustomTagCreatingViewController::updateTagBackgroundColorElements()
{
    // Blocks the menu's signals while it is cleared and refilled, so the index changes made here
    // reach no slot.
    const QSignalBlocker quiet(m_colors);
    // Creating mode gives a null identifier and so selects the first colour; in edit mode the
    // template's colour is looked up, and a colour absent from the list gives findData -1, leaving
    // nothing selected.
    const QString current = m_editMode && m_template ? m_template->backgroundColorIdentifier() : QString();
    m_colors->clear();
    const QStringList identifiers = ControlTagImagesManager::customTagBackgroundColorIdentifiers();
    const QList<QImage> images = ControlTagImagesManager::customTagBackgroundColorMenuImages();
    for (qsizetype k = 0; k < identifiers.size(); ++k) {
        // value(k) yields a null image when the image list is shorter than the identifiers, and
        // the item then gets an empty icon.
        const QImage image = images.value(k);
        m_colors->addItem(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)), localized(identifiers[k]),
                          identifiers[k]);
    }
    m_colors->setCurrentIndex(current.isNull() ? (m_colors->count() > 0 ? 0 : -1) : m_colors->findData(current));
}

void CustomTagCreatingViewController::updateTagImageSymbolElements()
{
    const QSignalBlocker quiet(m_symbols);
    // Unlike the colour, the symbol is taken from the template in both modes, and an empty
    // identifier also selects the first entry (isEmpty here, isNull for colours).
    const QString current = m_template ? m_template->imageSymbolIdentifier() : QString();
    m_symbols->clear();
    QStringList identifiers;
    // The call fills identifiers with the symbols offered for the selected colour, and returns
    // their images in the same order.
    const QList<QImage> images = ControlTagImagesManager::customTagImageSymbolForMenuItemsWithBackgroundColorIdentifier(
        m_colors->currentData().toString(), &identifiers);
    for (qsizetype k = 0; k < identifiers.size(); ++k) {
        const QImage image = images.value(k);
        m_symbols->addItem(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)), localized(identifiers[k]),
                           identifiers[k]);
    }
    m_symbols->setCurrentIndex(current.isEmpty() ? (m_symbols->count() > 0 ? 0 : -1) : m_symbols->findData(current));
}

void CustomTagCreatingViewController::selectVisualProperties()
{
    if (!m_template)
        return;
    // A -1 from findData clears that menu's selection.
    m_colors->setCurrentIndex(m_colors->findData(m_template->backgroundColorIdentifier()));
    m_symbols->setCurrentIndex(m_symbols->findData(m_template->imageSymbolIdentifier()));
}

void CustomTagCreatingViewController::validateConfirmButton()
{
    // Example: in creating mode with an empty colour list, currentIndex is -1, so the button stays
    // disabled even with a label; in edit mode no colour is required.
    m_rightButton->setEnabled(!m_label->text().isEmpty() && m_form->isComplete() &&
                              (m_editMode || m_colors->currentIndex() >= 0));
}

void CustomTagCreatingViewController::labelTextFieldDidChangeAction()
{
    const QString text = m_label->text();
    // An empty label is never written, so the template keeps its old label while the field shows
    // nothing; unchanged text is skipped so no change is posted.
    if (!m_template || text.isEmpty() || text == m_template->label())
        return;
    changeTemplate(CustomTagTemplate::DidChangeLabelNotification,
                   [&](CustomTagTemplate &changed) { changed.setLabel(text); });
}

void CustomTagCreatingViewController::backgroundColorPopUpButtonAction()
{
    // The identifier stored as item data when the menu was filled.
    const QString identifier = m_colors->currentData().toString();
    changeTemplate(CustomTagTemplate::DidChangeVisualPropertiesNotification,
                   [&](CustomTagTemplate &changed) { changed.setBackgroundColorIdentifier(identifier); });
    // The symbol menu is rebuilt for the new colour, keeping the template's symbol when that
    // colour offers it.
    updateTagImageSymbolElements();
    validateConfirmButton();
}

void CustomTagCreatingViewController::imageSymbolPopUpButtonAction()
{
    const QString identifier = m_symbols->currentData().toString();
    changeTemplate(CustomTagTemplate::DidChangeVisualPropertiesNotification,
                   [&](CustomTagTemplate &changed) { changed.setImageSymbolIdentifier(identifier); });
    validateConfirmButton();
}

void CustomTagCreatingViewController::closePopover()
{
    // m_popover is a QPointer, so a popover already destroyed makes this do nothing.
    if (m_popover)
        m_popover->close();
}

void CustomTagCreatingViewController::popoverWillClose(platform::Popover &)
{
    // Every way of closing passes here, so the form's pending values and the label are written to
    // the template, in creating mode too.
    m_form->finishEditing();
    labelTextFieldDidChangeAction();
}

void CustomTagCreatingViewController::leftHandButtonDidClickedAction()
{
    // Copied before closePopover so the template handed to the delegate is held here across the
    // close.
    const std::shared_ptr<CustomTagTemplate> tagTemplate = m_template;
    closePopover();
    if (m_editMode && tagTemplate) {
        if (CustomTagCreatingViewControllerDelegate *owner = delegate())
            owner->customTagCreatingViewControllerCustomTagTemplateShouldBeRemoved(*this, tagTemplate);
    }
}

void CustomTagCreatingViewController::rightHandButtonDidClickedAction()
{
    const std::shared_ptr<CustomTagTemplate> tagTemplate = m_template;
    if (!m_editMode && tagTemplate)
        m_form->finishEditing(); // the typed values belong to what is handed over
    // Closing runs popoverWillClose, which finishes the form again and commits the label before
    // the delegate is told.
    closePopover();
    if (!m_editMode && tagTemplate) {
        // Worked: a created template gets a drag image size of 100.
        tagTemplate->setDragImageSize(NewTemplateDragImageSize);
        if (CustomTagCreatingViewControllerDelegate *owner = delegate())
            owner->customTagCreatingViewControllerCustomTagTemplateCreated(*this, tagTemplate);
    }
}

void CustomTagCreatingViewController::duplicateTagDidClickedAction()
{
    // Same order as delete: close first, then report, and only in edit mode.
    const std::shared_ptr<CustomTagTemplate> tagTemplate = m_template;
    closePopover();
    if (m_editMode && tagTemplate) {
        if (CustomTagCreatingViewControllerDelegate *owner = delegate())
            owner->customTagCreatingViewControllerCustomTagTemplateShouldBeDuplicated(*this, tagTemplate);
    }
}

} // namespace orvane
