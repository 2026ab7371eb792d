/*
 * Runs the tags side panel: a tree of tag groups whose custom group mirrors the document's list of
 * custom tag templates. The constructor builds the model from the document, then the view, and
 * parents itself to that view. Changes made here go to the document with its change notice briefly
 * unobserved and are applied to the model directly; changes from elsewhere, such as undo, arrive
 * through that notice instead. Clicks on entries ask the delegate to add tags. The creator is
 * requested by signal, and m_creatorOpen tracks it until the link reports it closed.
 */
#include "tagpanel/EditTagsPanelViewController.h"

#include "app/SettingsController.h"
#include "app/controller/AppController.h"
#include "document/Document.h"
#include "platform/foundation/IndexSet.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "tagpanel/TagEntitiesGroup.h"
#include "tagpanel/TagEntityItemDelegate.h"
#include "tagpanel/TagsOutlineView.h"
#include "tagpanel/TagsPaletteModel.h"
#include "tags/CustomTagTemplate.h"
#include "tags/TagEntity.h"
#include "window/ConfirmationSheet.h"
#include "window/EditTagsPanelViewControllerDelegate.h"
#include "window/TagsPanelView.h"

#include <QCheckBox>
#include <QMenu>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

using platform::IndexSet;
using platform::localized;
using platform::NotificationCenter;

namespace {

constexpr int PanelWidth = 220;
const QColor PanelBackgroundColor = QColor::fromRgbF(0.85f, 0.8704f, 0.91f);

NotificationCenter &center()
{
    return NotificationCenter::defaultCenter();
}

} // namespace

EditTagsPanelViewController::EditTagsPanelViewController(Document &document,
                                                         EditTagsPanelViewControllerDelegate *delegate,
                                                         VoicesManager *voices)
    : m_document(&document), m_delegate(delegate), m_voices(voices),
      m_trueTextColor(QColor::fromRgbF(0.292f, 0.32f, 0.362f))
{
    m_model = new TagsPaletteModel(this);
    QList<std::shared_ptr<TagEntitiesGroup>> groups;
    const auto templates = document.customTagTemplates();
    // One group per index type, from Custom through Voice in that order; the model is later
    // addressed by these same type values (groupAt, index).
    for (quint64 type = TagsGroupIndexTypeCustom; type <= TagsGroupIndexTypeVoice; ++type)
        groups.append(TagEntitiesGroup::tagsGroupEntityForIndexType(type, templates, m_voices));
    m_model->setGroupEntities(groups);
    buildView();
    // The view owns this controller: the panel goes with its view.
    setParent(m_view);

    observeDocument();
    // Each template already in the library is observed for label and look changes, so its row
    // redraws.
    for (const auto &tagTemplate : templates)
        observeTemplate(tagTemplate.get());
    // Without an application controller the panel does not hear about default voice changes.
    if (AppController *app = AppController::appController())
        center().addObserver(this, SettingsController::DefaultSpeechAttributeDidChangeNotification,
                             app->settingsController(),
                             [this](const platform::Notification &n) { defaultSpeechAttributeDidChange(n.userInfo); });
}

EditTagsPanelViewController::~EditTagsPanelViewController()
{
    // Every registration of this object is removed first, so no notification reaches a panel that
    // is being destroyed.
    center().removeObserver(this);
    closeVisiblePopovers();
}

void EditTagsPanelViewController::buildView()
{
    m_view = new TagsPanelView;
    m_view->setObjectName(QStringLiteral("tagsPanel"));
    m_view->setBackgroundColor(PanelBackgroundColor);
    m_view->resize(PanelWidth, m_view->height());

    m_outline = new TagsOutlineView(m_view);
    m_outline->setObjectName(QStringLiteral("tagsOutlineView"));
    m_itemDelegate = new TagEntityItemDelegate(m_outline);
    m_outline->setItemDelegate(m_itemDelegate);
    m_outline->setModel(m_model);
    QPalette palette = m_outline->palette();
    palette.setColor(QPalette::Base, PanelBackgroundColor);
    m_outline->setPalette(palette);
    // The outline asks validateDrop while a drag hovers and acceptDrop on release; both get the
    // target group and child index.
    m_outline->setDropHandlers(
        [this](const QMimeData &data, bool fromHere, bool copy, const QModelIndex &group, int child) {
            return validateDrop(data, fromHere, copy, group, child);
        },
        [this](const QMimeData &data, bool fromHere, bool copy, const QModelIndex &group, int child) {
            return acceptDrop(data, fromHere, copy, group, child);
        });
    connect(m_outline, &QAbstractItemView::clicked, this, &EditTagsPanelViewController::outlineViewDidClicked);
    connect(m_outline, &TagsOutlineView::addButtonClicked, this,
            [this] { addCustomControlTagDidClickedAction(); });
    connect(m_outline, &TagsOutlineView::editButtonClicked, this, &EditTagsPanelViewController::editTagEntityAction);
    // A pressed entry goes to the same handler as a click, so both add the entry's tag.
    connect(m_outline, &TagsOutlineView::entryPressed, this, &EditTagsPanelViewController::outlineViewDidClicked);
    m_outline->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_outline, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        if (QMenu *menu = contextMenuForPosition(position))
            menu->popup(m_outline->viewport()->mapToGlobal(position));
    });
    // Only the default and custom groups start expanded.
    m_outline->expand(m_model->index(TagsGroupIndexTypeDefault, 0));
    m_outline->expand(m_model->index(TagsGroupIndexTypeCustom, 0));

    m_checkBox = new QCheckBox(localized(QStringLiteral("TagsPanelDisableTagsCheckBoxTitle")), m_view);
    m_checkBox->setObjectName(QStringLiteral("isTagsEnabledCheckButton"));
    QPalette boxPalette = m_checkBox->palette();
    boxPalette.setColor(QPalette::WindowText, m_trueTextColor);
    m_checkBox->setPalette(boxPalette);
    connect(m_checkBox, &QCheckBox::clicked, this, [this] { tagsEnabedStateDidChangeAction(); });

    m_detectButton = new QPushButton(localized(QStringLiteral("TagsPanelDetectLanguagesButtonTitle")), m_view);
    m_detectButton->setObjectName(QStringLiteral("detectLanguegesButton"));
    QPalette buttonPalette = m_detectButton->palette();
    buttonPalette.setColor(QPalette::ButtonText, QColor::fromRgbF(0.34f, 0.366f, 0.412f));
    m_detectButton->setPalette(buttonPalette);
    connect(m_detectButton, &QPushButton::clicked, this, [this] { automaticallyInsertLanguageTags(); });

    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_outline, 1);
    layout->addWidget(m_checkBox);
    layout->addWidget(m_detectButton);
    // The window slides the panel in and out through its maximum width, down to 0.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_view->setMinimumWidth(0);
}

QWidget *EditTagsPanelViewController::view() const
{
    return m_view;
}

std::shared_ptr<TagEntitiesGroup> EditTagsPanelViewController::customGroup() const
{
    return m_model->groupAt(TagsGroupIndexTypeCustom);
}

// ---- Enabled state and the window's calls

void EditTagsPanelViewController::setEnabled(bool enabled)
{
    m_checkBox->setEnabled(enabled);
    m_outline->setEnabled(enabled);
    m_detectButton->setEnabled(enabled);
}

bool EditTagsPanelViewController::isEnabled() const
{
    // The panel counts as enabled only when all three controls are.
    return m_checkBox->isEnabled() && m_outline->isEnabled() && m_detectButton->isEnabled();
}

void EditTagsPanelViewController::setTagsEnabledButtonState(int state)
{
    // State 1 checks the box; any other value unchecks it.
    m_checkBox->setChecked(state == 1);
}

bool EditTagsPanelViewController::isTagsEnabledButtonState() const
{
    return m_checkBox->isChecked();
}

void EditTagsPanelViewController::updateLanguageSet()
{
    // The group's row stays in the outline, open or closed as it was; so do the
    // other groups and their nested groups.
    const auto templates = m_document ? m_document->customTagTemplates() : QList<std::shared_ptr<CustomTagTemplate>>();
    // Only the language group is rebuilt, from the current templates and voices.
    m_model->replaceGroup(TagsGroupIndexTypeLanguage, TagEntitiesGroup::tagsGroupEntityForIndexType(
                                                          TagsGroupIndexTypeLanguage, templates, m_voices));
}

void EditTagsPanelViewController::closeVisiblePopovers()
{
    // The flag makes this do nothing when no creator is open, and it is cleared before the signal
    // so the close is asked for once.
    if (!m_creatorOpen)
        return;
    m_creatorOpen = false;
    emit customTagCreatorShouldClose();
}

// ---- Palette actions

void EditTagsPanelViewController::outlineViewDidClicked(const QModelIndex &index)
{
    // Nothing happens while the panel is disabled or has no delegate; an index with no entity,
    // such as a group row, is ignored.
    if (!isEnabled() || !m_delegate)
        return;
    if (const std::shared_ptr<TagEntity> entity = m_model->entityAt(index))
        m_delegate->editTagsPanelViewControllerControlTagShouldBeAdded(entity);
}

void EditTagsPanelViewController::tagsEnabedStateDidChangeAction()
{
    // The box's state goes out as 1 or 0, the same encoding that setTagsEnabledButtonState reads.
    if (m_delegate)
        m_delegate->editTagsPanelViewControllerDidChangeTagsEnabledState(m_checkBox->isChecked() ? 1 : 0);
}

void EditTagsPanelViewController::automaticallyInsertLanguageTags()
{
    if (m_delegate)
        m_delegate->languageDetectionShouldBeExecuted();
}

void EditTagsPanelViewController::defaultSpeechAttributeDidChange(const QVariantMap &userInfo)
{
    // Only a change of the default voice matters. The language code picks the first language entry
    // whose tag value equals it, and only that entry's image is refreshed and redrawn.
    if (!userInfo.contains(SettingsController::DefaultVoiceKey))
        return;
    const QString code = userInfo.value(SettingsController::LanguageCodeUserInfoKey).toString();
    const auto group = m_model->groupAt(TagsGroupIndexTypeLanguage);
    if (!group || !group->children())
        return;
    for (const TagsGroupChild &child : *group->children()) {
        if (child.entity && child.entity->tagValue().toString() == code) {
            TagEntitiesGroup::updatePanelImageForTagEntity(*child.entity, TagsGroupIndexTypeLanguage, m_voices);
            m_model->entityDidChange(child.entity.get());
            return;
        }
    }
}

// ---- Observation

void EditTagsPanelViewController::observeDocument()
{
    if (!m_document)
        return;
    center().addObserver(this, Document::CustomTagTemplatesDidChangeNotification, m_document.data(),
                         [this](const platform::Notification &n) { customTagTemplatesDidChangeNotification(n.userInfo); });
}

void EditTagsPanelViewController::stopObservingDocument()
{
    if (m_document)
        center().removeObserver(this, Document::CustomTagTemplatesDidChangeNotification, m_document.data());
}

void EditTagsPanelViewController::observeTemplate(const CustomTagTemplate *tagTemplate)
{
    if (!tagTemplate)
        return;
    // The model is told which entity changed by the template's address, so one lambda serves both
    // notices.
    auto redraw = [this, tagTemplate](const platform::Notification &) { m_model->entityDidChange(tagTemplate); };
    center().addObserver(this, CustomTagTemplate::DidChangeLabelNotification, tagTemplate, redraw);
    center().addObserver(this, CustomTagTemplate::DidChangeVisualPropertiesNotification, tagTemplate, redraw);
}

void EditTagsPanelViewController::stopObservingTemplate(const CustomTagTemplate *tagTemplate)
{
    center().removeObserver(this, CustomTagTemplate::DidChangeLabelNotification, tagTemplate);
    center().removeObserver(this, CustomTagTemplate::DidChangeVisualPropertiesNotification, tagTemplate);
}

void EditTagsPanelViewController::customTagTemplatesDidChangeNotification(const QVariantMap &userInfo)
{
    // Any change to the library closes the creator first, since the row it is anchored to may move
    // or vanish.
    closeVisiblePopovers();
    const auto group = customGroup();
    if (!group)
        return;
    const bool hasIndexes = userInfo.contains(Document::IndexSetKey);
    const IndexSet indexes = userInfo.value(Document::IndexSetKey).value<IndexSet>();
    // Three kinds of notice: indexes with new templates is an insertion, indexes alone is a
    // removal, and neither is a move from the old index to the new one.
    if (hasIndexes && userInfo.contains(Document::NewCustomTagTemplatesKey)) {
        const auto templates = userInfo.value(Document::NewCustomTagTemplatesKey).value<CustomTagTemplateList>();
        qsizetype k = 0;
        // The k-th template goes to the k-th index in the set's order: indexes {1, 4} with
        // templates A and B put A at row 1, then B at row 4.
        for (const uint64_t index : indexes.indexes()) {
            // Indexes beyond the supplied templates are ignored.
            if (k >= templates.size())
                break;
            observeTemplate(templates[k].get());
            m_model->insertEntity(TagsGroupIndexTypeCustom, templates[k++], qsizetype(index));
        }
    } else if (hasIndexes) {
        const std::vector<uint64_t> all = indexes.indexes();
        // Walking the set backwards means that for {1, 3}, row 3 goes before row 1, so removing
        // row 1 cannot shift row 3.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            // Indexes past the group's end are skipped.
            if (qsizetype(*it) >= group->childCount())
                continue;
            stopObservingTemplate(
                static_cast<const CustomTagTemplate *>(group->children()->at(qsizetype(*it)).entity.get()));
            m_model->removeEntityAt(TagsGroupIndexTypeCustom, qsizetype(*it));
        }
    } else {
        // A missing key reads as 0 through toULongLong.
        m_model->moveEntity(TagsGroupIndexTypeCustom,
                            qsizetype(userInfo.value(Document::OldIndexOfCustomTagTemplateKey).toULongLong()),
                            qsizetype(userInfo.value(Document::NewIndexOfCustomTagTemplateKey).toULongLong()));
    }
}

// ---- Template management

QString EditTagsPanelViewController::uniqueLabelOfCustomTagTemplate() const
{
    // The localized format receives the number through arg, and the first number giving an unused
    // label wins: with the labels for 1 and 2 taken, 3 is returned.
    const QString format = localized(QStringLiteral("Custom tag template default label"));
    const auto group = customGroup();
    // The loop ends because the group holds only finitely many labels.
    for (quint64 n = 1;; ++n) {
        const QString label = format.arg(n);
        bool taken = false;
        if (group && group->children())
            for (const TagsGroupChild &child : *group->children())
                taken = taken || (child.entity && child.entity->label() == label);
        if (!taken)
            return label;
    }
}

QString EditTagsPanelViewController::makeLabelCopyOfCustomTagTemplateLabel(const QString &label) const
{
    // The suffix is always appended at least once and then again while the result is taken: for
    // label A with A plus the suffix taken, the result is A with the suffix twice.
    const QString suffix = localized(QStringLiteral(" copy"));
    const auto group = customGroup();
    QString result = label;
    bool taken = true;
    while (taken) {
        result += suffix;
        taken = false;
        if (group && group->children())
            for (const TagsGroupChild &child : *group->children())
                taken = taken || (child.entity && child.entity->label() == result);
    }
    return result;
}

void EditTagsPanelViewController::insertTagEntity(const std::shared_ptr<CustomTagTemplate> &tagTemplate,
                                                  qsizetype index)
{
    if (!m_document || !tagTemplate)
        return;
    // The index is clamped to the range 0 through the library's size, so an out-of-range index
    // prepends or appends.
    index = std::clamp<qsizetype>(index, 0, m_document->customTagTemplates().size());
    // The document's notice is unobserved around the insertion because the model is updated
    // directly below; otherwise the row would be inserted twice.
    stopObservingDocument();
    observeTemplate(tagTemplate.get());
    m_document->insertCustomTagTemplates({tagTemplate}, IndexSet(uint64_t(index)), AddingUndoActionNameKey);
    observeDocument();
    m_model->insertEntity(TagsGroupIndexTypeCustom, tagTemplate, index);
}

void EditTagsPanelViewController::duplicateTagEntity(const std::shared_ptr<CustomTagTemplate> &tagTemplate,
                                                     qsizetype index)
{
    if (!m_document || !tagTemplate)
        return;
    // The copy gets a label not yet used in the custom group.
    const std::shared_ptr<CustomTagTemplate> copy = tagTemplate->copyTemplate();
    copy->setLabel(makeLabelCopyOfCustomTagTemplateLabel(copy->label()));
    index = std::clamp<qsizetype>(index, 0, m_document->customTagTemplates().size());
    stopObservingDocument();
    observeTemplate(copy.get());
    m_document->insertCustomTagTemplates({copy}, IndexSet(uint64_t(index)), CopyingUndoActionNameKey);
    observeDocument();
    m_model->insertEntity(TagsGroupIndexTypeCustom, copy, index);
}

void EditTagsPanelViewController::moveTagEntity(const std::shared_ptr<CustomTagTemplate> &tagTemplate,
                                                qsizetype from, qsizetype to)
{
    if (!m_document || !tagTemplate)
        return;
    const qsizetype inLibrary = m_document->customTagTemplates().indexOf(tagTemplate);
    // A template not in the library, or a move onto its own place, does nothing.
    if (inLibrary < 0 || from == to)
        return;
    // The model moves first and then the document, with the notice unobserved so the model does
    // not apply the move twice.
    m_model->moveEntity(TagsGroupIndexTypeCustom, from, to);
    stopObservingDocument();
    m_document->moveCustomTagTemplateAtIndex(uint64_t(inLibrary), uint64_t(to), MovingUndoActionNameKey);
    observeDocument();
}

QMessageBox *EditTagsPanelViewController::removeCustomTagTemplate(const std::shared_ptr<CustomTagTemplate> &tagTemplate)
{
    if (!tagTemplate)
        return nullptr;
    // The removal waits for the confirmation sheet; the returned box is that sheet.
    return ConfirmationSheet::begin(m_view->window(), QStringLiteral("ConfirmRemoveCustomTagTemplateTitle"),
                                    QStringLiteral("ConfirmRemoveCustomTagTemplateMessage"), this,
                                    [this, tagTemplate](int returnCode) {
                                        removeCustomTagTemplateSheetDidEnd(returnCode, tagTemplate);
                                    });
}

void EditTagsPanelViewController::removeCustomTagTemplateSheetDidEnd(
    int returnCode, const std::shared_ptr<CustomTagTemplate> &tagTemplate)
{
    // Any answer other than the default button cancels.
    if (returnCode != ConfirmationSheet::DefaultReturn || !m_document)
        return;
    // It may have gone meanwhile (an undo while the sheet was open).
    const qsizetype index = m_document->customTagTemplates().indexOf(tagTemplate);
    if (index < 0)
        return;
    stopObservingDocument();
    // The template's observers are removed before the document drops it.
    stopObservingTemplate(tagTemplate.get());
    m_document->removeCustomTagTemplatesAtIndexes(IndexSet(uint64_t(index)), RemovingUndoActionNameKey);
    observeDocument();
    // The row is found by the entity itself rather than by the document's index.
    const qsizetype row = customGroup()->indexOfEntity(tagTemplate.get());
    if (row >= 0)
        m_model->removeEntityAt(TagsGroupIndexTypeCustom, row);
    // The delegate is told last, once neither the library nor the model holds the template.
    if (m_delegate)
        m_delegate->editTagsPanelViewControllerShouldRemoveTags(tagTemplate.get());
}

// ---- The custom tag creator

void EditTagsPanelViewController::openCreator(const std::shared_ptr<CustomTagTemplate> &tagTemplate, bool editMode,
                                              const QRect &anchor)
{
    // The panel records what the creator shows, so the add and edit actions can tell a repeated
    // click from a new request.
    m_creatorOpen = true;
    m_creatorEditMode = editMode;
    m_creatorTemplate = tagTemplate;
    emit customTagCreatorRequested(tagTemplate, editMode, anchor);
}

void EditTagsPanelViewController::addCustomControlTagDidClickedAction()
{
    // A second click on add while creating only closes the creator; while editing, it closes the
    // editor and goes on to create.
    if (m_creatorOpen) {
        const bool wasCreating = !m_creatorEditMode;
        closeVisiblePopovers();
        if (wasCreating)
            return;
    }
    if (!isEnabled())
        return;
    auto tagTemplate = std::make_shared<CustomTagTemplate>();
    tagTemplate->setLabel(uniqueLabelOfCustomTagTemplate());
    if (!isSignalConnected(QMetaMethod::fromSignal(&EditTagsPanelViewController::customTagCreatorRequested))) {
        // No creator in this program: the template joins the library as it is.
        customTagCreatingViewControllerCustomTagTemplateCreated(tagTemplate);
        return;
    }
    // The popover is anchored at the add button within the custom group's row.
    const QModelIndex row = m_model->index(TagsGroupIndexTypeCustom, 0);
    openCreator(tagTemplate, false, TagEntityItemDelegate::buttonRect(m_outline->visualRect(row)));
}

void EditTagsPanelViewController::beginEditCustomTagTemplate(const std::shared_ptr<CustomTagTemplate> &tagTemplate)
{
    if (!tagTemplate)
        return;
    if (m_creatorOpen) {
        // Editing the template that is already being edited closes the creator and stops; any
        // other case closes it and opens the creator for the new template.
        const bool sameTemplate = m_creatorEditMode && m_creatorTemplate == tagTemplate;
        closeVisiblePopovers();
        if (sameTemplate)
            return;
    }
    // Shown beside the template's row only when the row is shown.
    const QModelIndex row = m_model->indexOfEntity(tagTemplate.get());
    const QRect rect = row.isValid() ? m_outline->visualRect(row) : QRect();
    // No creator opens for a row that is not shown or is scrolled out of the viewport.
    if (!rect.isValid() || !m_outline->viewport()->rect().intersects(rect))
        return;
    // A row that starts left of the viewport has its left edge moved to 0: x of -5 adds 5 to the
    // left edge.
    openCreator(tagTemplate, true, rect.adjusted(std::max(0, -rect.x()), 0, 0, 0));
}

void EditTagsPanelViewController::editTagEntityAction(const QModelIndex &index)
{
    if (!isEnabled())
        return;
    // Only custom template entities can be edited; others fail the cast and nothing happens.
    if (auto tagTemplate = std::dynamic_pointer_cast<CustomTagTemplate>(m_model->entityAt(index)))
        beginEditCustomTagTemplate(tagTemplate);
}

std::shared_ptr<CustomTagTemplate> EditTagsPanelViewController::selectedTemplate() const
{
    return std::dynamic_pointer_cast<CustomTagTemplate>(m_model->entityAt(m_outline->currentIndex()));
}

void EditTagsPanelViewController::editCustomTagTemplateAction()
{
    beginEditCustomTagTemplate(selectedTemplate());
}

void EditTagsPanelViewController::duplicateCustomTagTemplateAction()
{
    const auto tagTemplate = selectedTemplate();
    if (!tagTemplate)
        return;
    // The duplicate is added at the end of the group, so the last child is the copy that the
    // editor then opens.
    duplicateTagEntity(tagTemplate, customGroup()->childCount());
    beginEditCustomTagTemplate(std::dynamic_pointer_cast<CustomTagTemplate>(customGroup()->children()->last().entity));
}

void EditTagsPanelViewController::removeCustomTagTemplateAction()
{
    removeCustomTagTemplate(selectedTemplate());
}

QMenu *EditTagsPanelViewController::contextMenuForPosition(const QPoint &position)
{
    const QModelIndex index = m_outline->indexAt(position);
    // Only custom template rows get a menu. The row is made current because the menu's actions act
    // on the current index.
    if (!isEnabled() || !index.data(TagsPaletteModel::IsCustomTemplateRole).toBool())
        return nullptr;
    m_outline->setCurrentIndex(index);
    auto *menu = new QMenu(m_outline);
    // The menu deletes itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(localized(QStringLiteral("EditCustomTagTemplateMenuItem")), this,
                    &EditTagsPanelViewController::editCustomTagTemplateAction);
    menu->addAction(localized(QStringLiteral("DuplicateCustomTagTemplateMenuItem")), this,
                    &EditTagsPanelViewController::duplicateCustomTagTemplateAction);
    menu->addSeparator();
    menu->addAction(localized(QStringLiteral("RemoveCustomTagTemplateMenuItem")), this,
                    &EditTagsPanelViewController::removeCustomTagTemplateAction);
    return menu;
}

void EditTagsPanelViewController::customTagCreatingViewControllerCustomTagTemplateCreated(
    const std::shared_ptr<CustomTagTemplate> &tagTemplate)
{
    // A created template goes to the end of the library.
    insertTagEntity(tagTemplate, customGroup()->childCount());
}

void EditTagsPanelViewController::customTagCreatingViewControllerCustomTagTemplateShouldBeRemoved(
    const std::shared_ptr<CustomTagTemplate> &tagTemplate)
{
    removeCustomTagTemplate(tagTemplate);
}

void EditTagsPanelViewController::customTagCreatingViewControllerCustomTagTemplateShouldBeDuplicated(
    const std::shared_ptr<CustomTagTemplate> &tagTemplate)
{
    duplicateTagEntity(tagTemplate, customGroup()->childCount());
    const auto group = customGroup();
    // An empty group has no last child to open.
    if (group->childCount() > 0)
        beginEditCustomTagTemplate(std::dynamic_pointer_cast<CustomTagTemplate>(group->children()->last().entity));
}

void EditTagsPanelViewController::customTagCreatorDidClose()
{
    // The link calls this whenever the popover closes, however it closed, so the flag matches what
    // is on screen.
    m_creatorOpen = false;
}

// ---- Drops onto the palette

std::shared_ptr<CustomTagTemplate> EditTagsPanelViewController::templateOfDrag(const QMimeData &data,
                                                                               bool *isLive) const
{
    *isLive = false;
    // isLive starts false and is set only when the payload names a template object that is still
    // alive.
    const auto payload = TagEntity::dragPayload(data.data(TagEntity::PrivateDragType));
    if (!payload || !payload->contains(CustomTagTemplate::TemplateReferenceKey))
        return nullptr;
    // A live template is returned as the same object, so callers can find it in this panel by
    // identity.
    if (auto live = CustomTagTemplate::liveTemplateOfDragPayload(*payload)) {
        *isLive = true;
        return live;
    }
    // A template whose document is gone (or of another process): its archived form.
    TagEntity::registerCodingClass();
    CustomTagTemplate::registerCodingClass();
    auto archived = std::dynamic_pointer_cast<CustomTagTemplate>(TagEntity::entryOfDragPayload(*payload));
    if (!archived)
        OV_LOG(QStringLiteral("palette drop refused: the payload holds no readable custom tag template"));
    return archived;
}

Qt::DropAction EditTagsPanelViewController::validateDrop(const QMimeData &data, bool fromHere, bool copy,
                                                         const QModelIndex &group, int childIndex) const
{
    // Drops count only inside the custom group, and a negative child index is refused.
    if (!isEnabled() || m_model->topLevelPosition(group) != TagsGroupIndexTypeCustom || childIndex < 0)
        return Qt::IgnoreAction;
    bool live = false;
    const std::shared_ptr<CustomTagTemplate> dragged = templateOfDrag(data, &live);
    if (!dragged)
        return Qt::IgnoreAction;
    const auto custom = customGroup();
    const qsizetype own = custom->indexOfEntity(dragged.get());
    // A move within the panel onto the template's own row or just after it changes nothing: for a
    // template at row 2, child indexes 2 and 3 are ignored.
    if (fromHere && own >= 0) {
        if (copy)
            return Qt::CopyAction;
        return childIndex == own || childIndex == own + 1 ? Qt::IgnoreAction : Qt::MoveAction;
    }
    // A template from elsewhere that equals one already here is refused, so the library gets no
    // duplicate.
    if (custom->children())
        for (const TagsGroupChild &child : *custom->children())
            if (auto mine = std::dynamic_pointer_cast<CustomTagTemplate>(child.entity);
                mine && mine->isEqualToTemplate(dragged.get()))
                return Qt::IgnoreAction;
    return Qt::CopyAction;
}

bool EditTagsPanelViewController::acceptDrop(const QMimeData &data, bool fromHere, bool copy,
                                             const QModelIndex &group, int childIndex)
{
    // The drop counts as handled whether or not it was refused.
    if (validateDrop(data, fromHere, copy, group, childIndex) == Qt::IgnoreAction)
        return true;
    bool live = false;
    const std::shared_ptr<CustomTagTemplate> dragged = templateOfDrag(data, &live);
    const auto custom = customGroup();
    const qsizetype own = custom->indexOfEntity(dragged.get());
    if (fromHere && own >= 0 && !copy) {
        // The template's own row leaves first, which shifts later targets by one: a template at
        // row 1 dropped at child index 4 moves to 3, and dropped at 0 it moves to 0.
        moveTagEntity(dragged, own, own + 1 < childIndex ? childIndex - 1 : childIndex);
        return true;
    }
    // A copy drag of one of this panel's own templates duplicates it at the drop row and opens the
    // copy for editing.
    if (own >= 0) {
        duplicateTagEntity(dragged, childIndex);
        beginEditCustomTagTemplate(
            std::dynamic_pointer_cast<CustomTagTemplate>(custom->children()->at(childIndex).entity));
        return true;
    }
    // Another document's template: a new object with its properties joins this library.
    std::shared_ptr<CustomTagTemplate> copyOfDragged = live ? dragged->copyTemplate() : dragged;
    // An archived template is already a separate object and is inserted as it is; a live one has
    // been copied first.
    insertTagEntity(copyOfDragged, childIndex);
    return true;
}

} // namespace orvane
