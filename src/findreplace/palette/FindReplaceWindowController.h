#pragma once
// The insert-and-replace-tags palette: a small floating window with a find field
// and a replace field (both hold text and tags, typed, pasted or dropped from the
// tags panel's palette, and edited in the tags' own editors), a hint line and a
// replace button. The button replaces every occurrence of the find text in the
// frontmost document by the replace text, or encloses every occurrence with a
// pair of tags, through the find/replace engine; the hint then shows how many
// occurrences were replaced.
//
// The palette's place and whether it is open are kept in the settings: it comes
// back where it was (inside the screen) and reopens at launch when it was open.
// The fields have their own undo, independent of any document.
//
// Main thread only.
#include "findreplace/FindReplacePalette.h"
#include "findreplace/OVAttributedTextStorage.h"
#include "platform/appkit/TextViewDelegate.h"
#include "platform/foundation/AttributedString.h"
#include "tags/TagEditingViewControllerDelegate.h"
#include "tags/TagsStateDirectorDelegate.h"
#include "window/TagsTextViewDelegate.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QWidget;

namespace orvane {

namespace platform {
struct Notification;
}
class AppController;
class Document;
class FindReplaceManager;
class FindReplaceTextView;
class MainWindowController;
class SettingsController;
class TagsStateDirector;

class FindReplaceWindowController : public QObject,
                                    public FindReplacePalette,
                                    public TagsTextViewDelegate,
                                    public platform::TextViewDelegate,
                                    public TagEditingViewControllerDelegate,
                                    public TagsStateDirectorDelegate {
    Q_OBJECT
public:
    /// The palette of `manager` (which owns it); `settings` keeps its place and state.
    FindReplaceWindowController(FindReplaceManager &manager, SettingsController *settings);
    ~FindReplaceWindowController() override;

    /// Plugs the palette into the application: the engine's editors of documents,
    /// the palette factory and the command that shows it.
    static void install(AppController &controller);

    // ---- Window

    /// The palette window, made (with its fields) on first use.
    QWidget *window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    /// Places the palette the first time, records it as open, then shows it.
    void showWindow() override;
    bool isPanelVisible() const override;
    /// Places the window once: at the stored origin (when one is stored), kept
    /// inside the visible area of the main screen.
    void setupPaletteFrameIfNeeded();
    /// The screens changed: the palette is placed again.
    void applicationScreenParametersDidChange();

    // ---- State

    /// Placeholders, hint, and the replace button's state and title.
    void updatePanelUI() override;
    /// The document the button acts on: the one whose window is in front, else
    /// the document window used last, else the newest shown document.
    Document *targetDocument() const;
    /// The button's action.
    void replaceAll();

    FindReplaceTextView *findTextView();
    FindReplaceTextView *replaceTextView();
    QLabel *findPlaceholderLabel();
    QLabel *replacePlaceholderLabel();
    QLabel *hintTextLabel();
    QPushButton *replaceButton();
    OVAttributedTextStorage &findFieldAttributedTextStorage() { return m_findStorage; }
    OVAttributedTextStorage &replaceFieldAttributedTextStorage() { return m_replaceStorage; }

    /// Removes every tag with one of the ids from the field.
    void removeTagsWithIds(const QSet<QString> &tagIds, FindReplaceTextView &field);
    /// The storage of the field holding a tag of the id (the find field first); null when none does.
    platform::TextStorage *fieldTextStorageWithTagId(const QString &tagId);
    std::shared_ptr<TagsStateDirector> tagsStateDirector() const;

    // ---- Fields (TagsTextViewDelegate, TextViewDelegate)

    void tagsTextViewNeedsToAddControlTagEntity(TagsTextView &view, const std::shared_ptr<TagEntity> &entity) override;
    TagsContainer *tagsTextViewTagsContainer(TagsTextView &view) override;
    void tagsTextViewWillDeleteCharacters(TagsTextView &view) override;
    void tagsTextViewDidDeleteCharacters(TagsTextView &view) override;
    bool textViewShouldChangeTextInRange(platform::TextView &view, platform::Range range,
                                         const QString &replacement) override;
    void textViewDidChangeText(platform::TextView &view) override;
    void textViewClickedOnCell(platform::TextView &view, platform::TextAttachmentCell *cell, const QRectF &rect,
                               uint64_t characterIndex) override;

    // ---- Tag editors (TagEditingViewControllerDelegate)

    void tagEditingViewControllerNeedRemoveTagWithId(TagEditingViewController &editor, const QString &tagId) override;
    void tagEditingViewControllerNeedConvertTagToGlobal(TagEditingViewController &editor, bool toGlobal,
                                                        const QString &tagId) override;

    // ---- Tag state of the fields (TagsStateDirectorDelegate)

    void tagsStateDirectorValueDidChangeForTagWithId(TagsStateDirector &, const QString &) override {}
    void tagsStateDirectorVisualPropertyDidChangeForTagWithId(TagsStateDirector &director,
                                                              const QString &tagId) override;
    void tagsStateDirectorValueDidChangeForCustomTagTemplate(TagsStateDirector &, CustomTagTemplate *) override {}
    void tagsStateDirectorVisualPropertyDidChangeForCustomTagTemplate(TagsStateDirector &,
                                                                      CustomTagTemplate *) override {}
    void controlTagEnabledStateDidChange() override {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void windowDidLoad();
    void windowDidMove();
    void windowWillClose();
    void handleFindReplaceManagerDidReplaceTags(const platform::Notification &notification);
    void showReplacedCount(uint64_t count);
    void noteActiveWindow();
    void closeEditorPopover();
    FindReplaceTextView *fieldOf(platform::TextView &view);

    FindReplaceManager &m_manager;
    QPointer<SettingsController> m_settings;
    OVAttributedTextStorage m_findStorage;
    OVAttributedTextStorage m_replaceStorage;
    QWidget *m_window = nullptr;
    FindReplaceTextView *m_findTextView = nullptr;
    FindReplaceTextView *m_replaceTextView = nullptr;
    QLabel *m_findPlaceholderLabel = nullptr;
    QLabel *m_replacePlaceholderLabel = nullptr;
    QLabel *m_hintTextLabel = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPointer<QWidget> m_popover;
    FindReplaceTextView *m_lastClickedTextView = nullptr;
    QPointer<MainWindowController> m_lastDocumentWindow;
    std::optional<QSet<QString>> m_deletedTagsIds; // set while a field deletes characters
    QSet<TagEditingViewController *> m_editors;
    bool m_paletteFrameSetuped = false;
};

} // namespace orvane
