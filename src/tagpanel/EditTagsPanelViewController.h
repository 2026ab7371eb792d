#pragma once
// The tags side panel of a document window: the palette (the document's custom
// tag templates, the built-in tags, the active languages and the installed
// voices), a check box that switches the document's tags off, and a button that
// detects the languages of the text. A click on an entry asks the window to
// insert a tag made from it; entries drag into the text as tags.
//
// The panel also manages the document's library of custom tag templates: adding,
// editing, duplicating, reordering (by drag) and removing templates, and taking in
// templates dropped from another document's palette. Every change of the library
// is undoable through the document; the custom group mirrors the library, also
// when it changes by undo, redo or pasted text.
//
// The custom tag creator (where templates are composed and edited) is a separate
// window piece: the panel asks for it with customTagCreatorRequested and hears
// back through the customTagCreatingViewController… calls. When nothing listens
// for the request, a new template is added at once with its default settings.
//
// The panel's controller lives as long as its view. Main thread only.
#include "window/TagsSidePanel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <memory>

class QCheckBox;
class QMenu;
class QMessageBox;
class QMimeData;
class QModelIndex;
class QPushButton;

namespace orvane {

class CustomTagTemplate;
class Document;
class EditTagsPanelViewControllerDelegate;
class TagEntity;
class TagEntitiesGroup;
class TagEntityItemDelegate;
class TagsOutlineView;
class TagsPaletteModel;
class TagsPanelView;
class VoicesManager;

class EditTagsPanelViewController : public QObject, public TagsSidePanel {
    Q_OBJECT
public:
    static inline const QString AddingUndoActionNameKey = QStringLiteral("AddingCustomTagTemplateUndoRedoActionName");
    static inline const QString CopyingUndoActionNameKey = QStringLiteral("CopyingCustomTagTemplateUndoRedoActionName");
    static inline const QString MovingUndoActionNameKey = QStringLiteral("MovingCustomTagTemplateUndoRedoActionName");
    static inline const QString RemovingUndoActionNameKey =
        QStringLiteral("RemovingCustomTagTemplateUndoRedoActionName");

    /// The panel of `document`'s window. `voices` null: the application's voices manager.
    EditTagsPanelViewController(Document &document, EditTagsPanelViewControllerDelegate *delegate,
                                VoicesManager *voices = nullptr);
    ~EditTagsPanelViewController() override;

    // ---- TagsSidePanel
    QWidget *view() const override;
    void updateLanguageSet() override;
    void closeVisiblePopovers() override;
    void setTagsEnabledButtonState(int state) override;

    void setDelegate(EditTagsPanelViewControllerDelegate *delegate) { m_delegate = delegate; }
    /// The check box, the outline and the detect-languages button together.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    bool isTagsEnabledButtonState() const;

    TagsOutlineView *outlineView() const { return m_outline; }
    QCheckBox *isTagsEnabledCheckButton() const { return m_checkBox; }
    QPushButton *detectLanguegesButton() const { return m_detectButton; }
    TagsPaletteModel *paletteModel() const { return m_model; }
    std::shared_ptr<TagEntitiesGroup> customGroup() const;

    // ---- Palette actions
    /// A click on a row: an entry asks the window for a tag; a group does nothing.
    void outlineViewDidClicked(const QModelIndex &index);
    void tagsEnabedStateDidChangeAction();
    void automaticallyInsertLanguageTags();

    // ---- Template management
    void addCustomControlTagDidClickedAction();
    void beginEditCustomTagTemplate(const std::shared_ptr<CustomTagTemplate> &tagTemplate);
    /// The edit button of a row.
    void editTagEntityAction(const QModelIndex &index);
    // The commands of a template row's context menu; they act on the selected row.
    void editCustomTagTemplateAction();
    /// The copy goes last, and its editor opens.
    void duplicateCustomTagTemplateAction();
    void removeCustomTagTemplateAction();
    /// The context menu of a template row at `position` (the outline viewport's
    /// coordinates), its row selected; null elsewhere. The caller shows it.
    QMenu *contextMenuForPosition(const QPoint &position);
    QString uniqueLabelOfCustomTagTemplate() const;
    QString makeLabelCopyOfCustomTagTemplateLabel(const QString &label) const;
    void insertTagEntity(const std::shared_ptr<CustomTagTemplate> &tagTemplate, qsizetype index);
    void duplicateTagEntity(const std::shared_ptr<CustomTagTemplate> &tagTemplate, qsizetype index);
    void moveTagEntity(const std::shared_ptr<CustomTagTemplate> &tagTemplate, qsizetype from, qsizetype to);
    /// Asks in a sheet; the template goes when the user confirms. The sheet.
    QMessageBox *removeCustomTagTemplate(const std::shared_ptr<CustomTagTemplate> &tagTemplate);
    void removeCustomTagTemplateSheetDidEnd(int returnCode, const std::shared_ptr<CustomTagTemplate> &tagTemplate);

    // ---- Drops onto the palette
    /// No action, copy or move for palette drag data dropped into `group` at
    /// `childIndex` (-1: onto a row).
    Qt::DropAction validateDrop(const QMimeData &data, bool fromHere, bool copy, const QModelIndex &group,
                                int childIndex) const;
    bool acceptDrop(const QMimeData &data, bool fromHere, bool copy, const QModelIndex &group, int childIndex);

    // ---- The custom tag creator's answers
    void customTagCreatingViewControllerCustomTagTemplateCreated(const std::shared_ptr<CustomTagTemplate> &tagTemplate);
    void customTagCreatingViewControllerCustomTagTemplateShouldBeRemoved(
        const std::shared_ptr<CustomTagTemplate> &tagTemplate);
    void customTagCreatingViewControllerCustomTagTemplateShouldBeDuplicated(
        const std::shared_ptr<CustomTagTemplate> &tagTemplate);
    /// The creator closed (by its own buttons or because the user worked elsewhere).
    void customTagCreatorDidClose();

    /// Whether a creator is open, for which template, and in which mode.
    bool isCustomTagCreatorOpen() const { return m_creatorOpen; }
    std::shared_ptr<CustomTagTemplate> customTagCreatorTemplate() const { return m_creatorTemplate; }
    bool isCustomTagCreatorInEditMode() const { return m_creatorEditMode; }

signals:
    /// Open the custom tag creator for `tagTemplate` (`editMode` false: a new
    /// template), next to `anchor` (the outline viewport's coordinates).
    void customTagCreatorRequested(const std::shared_ptr<CustomTagTemplate> &tagTemplate, bool editMode,
                                   const QRect &anchor);
    /// Close the custom tag creator.
    void customTagCreatorShouldClose();

private:
    void buildView();
    void observeDocument();
    void stopObservingDocument();
    void observeTemplate(const CustomTagTemplate *tagTemplate);
    void stopObservingTemplate(const CustomTagTemplate *tagTemplate);
    void customTagTemplatesDidChangeNotification(const QVariantMap &userInfo);
    void defaultSpeechAttributeDidChange(const QVariantMap &userInfo);
    std::shared_ptr<CustomTagTemplate> selectedTemplate() const;
    void openCreator(const std::shared_ptr<CustomTagTemplate> &tagTemplate, bool editMode, const QRect &anchor);
    /// The live template of drag data, or (when it names none) the archived one.
    std::shared_ptr<CustomTagTemplate> templateOfDrag(const QMimeData &data, bool *isLive) const;

    QPointer<Document> m_document;
    EditTagsPanelViewControllerDelegate *m_delegate = nullptr;
    VoicesManager *m_voices = nullptr;
    TagsPanelView *m_view = nullptr;
    TagsOutlineView *m_outline = nullptr;
    TagsPaletteModel *m_model = nullptr;
    TagEntityItemDelegate *m_itemDelegate = nullptr;
    QCheckBox *m_checkBox = nullptr;
    QPushButton *m_detectButton = nullptr;
    QColor m_trueTextColor;
    bool m_creatorOpen = false;
    bool m_creatorEditMode = false;
    std::shared_ptr<CustomTagTemplate> m_creatorTemplate;
};

} // namespace orvane
