#pragma once
// The controller of a document window. Every Document makes exactly one and
// keeps it. It lays the window out, binds the document's TextStorage to the
// editor, restores the editor state stored in the document (window size, caret,
// edit mode, zoom), follows the settings, pronunciation, tag and news
// notifications, and is the delegate of the editor, the tag state director and
// the window.
//
// Concerns live in small pieces of their own: the layout (DocumentWindowLayout),
// the tag edits (WindowTagCommands), reading aloud (WindowReadingController), audio
// export (WindowExportController), the toolbar (WindowToolbarController), the rules of command validation
// (WindowCommandValidation), the status bar (StatusBarViewController) and the
// panels with their animation (WindowPanelsController); the document's life cycle
// (open, save, close prompt, autosave) is the document framework's
// (platform::WindowController and DocumentCoordinator). The formatting bar and the
// tags panel come with their own controllers; their places are the hooks marked
// "later" below.
//
// Main thread only.
#include "platform/appkit/TextViewDelegate.h"
#include "platform/appkit/WindowController.h"
#include "platform/foundation/Color.h"
#include "platform/foundation/TextStorage.h"
#include "tags/TagsStateDirectorDelegate.h"
#include "window/DocumentEditingTextViewDelegete.h"
#include "window/EditTagsPanelViewControllerDelegate.h"
#include "window/StatusBarViewControllerDelegate.h"
#include "window/TagsTextViewDelegate.h"

#include <QPointer>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class Document;
class DocumentEditingTextView;
class DocumentWindowLayout;
class SettingsController;
class SpeechControllerDelegate;
class StatusBarViewController;
class TagsSidePanel;
class TagsStateDirector;
class WindowCommandValidation;
class WindowExportController;
class WindowFormattingController;
class WindowPanelsController;
class WindowReadingController;
class WindowTagCommands;
class WindowToolbarController;

class MainWindowController : public platform::WindowController,
                             public platform::TextViewDelegate,
                             public TagsTextViewDelegate,
                             public DocumentEditingTextViewDelegete,
                             public StatusBarViewControllerDelegate,
                             public TagsStateDirectorDelegate,
                             public EditTagsPanelViewControllerDelegate {
    Q_OBJECT
public:
    /// The window controller of `document`; its window is made on first use.
    explicit MainWindowController(Document &document, QObject *parent = nullptr);
    ~MainWindowController() override;

    /// Makes every Document's window controller a MainWindowController.
    static void install();

    /// Makes the tags side panel of a window (its document, its delegate); the
    /// program installs it at start-up. Without one, windows have no tags panel.
    using TagsPanelFactory = std::function<TagsSidePanel *(Document &, EditTagsPanelViewControllerDelegate &)>;
    static void setTagsPanelFactory(TagsPanelFactory factory);
    /// The tags side panel, made on first use and put in its place in the layout;
    /// null without a factory or before the window is made.
    TagsSidePanel *editTagsPanelViewController();

    Document *mainDocument() const;
    DocumentEditingTextView *textView() const { return m_textView; }
    /// Accepts only a DocumentEditingTextView; any other view keeps the current one.
    void setTextView(platform::TextView *view);
    DocumentWindowLayout *windowLayout() const { return m_layout.get(); }
    WindowTagCommands *tagCommands() const { return m_tagCommands.get(); }
    WindowReadingController *readingController() const { return m_reading; }
    WindowExportController *exportController() const { return m_export; }
    /// The toolbar; null until the window is made.
    WindowToolbarController *toolbarController() const { return m_toolbar; }
    WindowPanelsController *panelsController() const { return m_panels; }
    WindowCommandValidation *commandValidation() const { return m_validation.get(); }
    /// The formatting bar's controller; null until the window is made.
    WindowFormattingController *formattingController() const { return m_formatting; }
    /// The status bar, made on first use (with this controller as its delegate).
    StatusBarViewController *statusBarViewController();
    /// The status bar's view (made with the controller).
    QWidget *statusBarView();
    /// What the speech engine has as its delegate while this window is the reader.
    SpeechControllerDelegate *speechControllerDelegate() const;
    std::shared_ptr<TagsStateDirector> tagsStateDirector() const { return m_tagsStateDirector; }
    bool windowHasFinishedLoading() const { return m_windowHasFinishedLoading; }

    /// A title shown instead of the document's name (the selection reader's).
    QString overriddenDocumentWindowTitle() const { return m_overriddenTitle; }
    void setOverriddenDocumentWindowTitle(const QString &title);
    QString windowTitleForDocumentDisplayName(const QString &displayName) const override;

    // ---- Window state

    /// The editor's background: the document's own colour, else the settings'.
    platform::Color documentBackgroundColor() const;
    void updateTextViewBackgroundColor();
    /// The highlight (the selection's) colour from the settings.
    void selectedTextBackgroundColorDidChange();
    /// Resizes the window to at least its minimum size, keeping its top-left corner.
    void resizeWindowForSize(const QSizeF &size);
    /// The edit-mode command: flips the document's edit mode; the editor becomes
    /// editable and the tags visible exactly in edit mode.
    void toggleEditMode();
    /// Every tag redraws its image and the text is laid out again.
    void updateTagsInDocument();
    /// Removes every tag with one of the ids (both tags of a pair).
    void removeTagsWithIds(const QSet<QString> &tagIds);
    /// Before reading or exporting: inverted pairs are turned round and local tags
    /// without partner become global.
    void prepareDocumentForSpeechOrExport();
    /// The editor's typing attributes from the text at the caret, or the settings'
    /// defaults for an empty text.
    void updateTextViewTypingAttributes();
    /// Whether the text holds a character that is not a tag (cached until the next edit).
    bool textStorageHasAnyTextCharacters();

    /// The speech settings in force at the caret on the status bar; nothing while
    /// this window is being read (the engine's reports keep it current then).
    void updateStatusBarFromSelection();
    /// When this window is the reader, the engine prepares the text again.
    void invalidatePreprocessedTextToSpeakIfNeeded();
    /// The news manager's unread count on the status bar's badge.
    void updateUnreadArticlesBadgeButton();
    /// This window is the reader and the engine is not stopped.
    bool isPlaying() const;
    /// A panel animation runs.
    bool isAnimationInProgress() const;
    /// The unread count last read for the status bar.
    uint64_t unreadArticlesCount() const { return m_unreadArticlesCount; }
    /// Revalidates the toolbar's items.
    void updateToolbarValidation();
    /// The toolbar shows labels only.
    bool toolbarDisplayModeIsLabelOnly() const;
    /// The editor follows the edit mode (editable exactly in edit mode), unless
    /// this window is being read.
    void updateEditorForEditMode();
    /// The edit-mode command: ignored during a panel animation; otherwise the
    /// first visible line is kept, the edit mode flips and the panels move.
    void showOrHideTextEditingModeToolbar();

    // ---- Hooks of later parts (they do nothing until those parts exist)

    /// Refreshes the insert-and-replace-tags palette while it is shown.
    void updateTagsFindReplacePaletteIfNeeded();
    /// Closes the tag editor popover when one is shown.
    void closeTagEditorPopover();

    // ---- Commands (CommandTarget): the editor's commands and the window's own.

    bool respondsToCommand(const QString &command) const override;
    bool validateUserInterfaceItem(QAction *item) override;

    // ---- Editor (TextViewDelegate)

    bool textViewShouldChangeTextInRange(platform::TextView &view, platform::Range range,
                                         const QString &replacement) override;
    void textViewDidChangeText(platform::TextView &view) override;
    platform::Range textViewWillChangeSelection(platform::TextView &view, platform::Range oldRange,
                                                platform::Range proposed) override;
    void textViewDidChangeSelection(platform::TextView &view) override;
    void textViewClickedOnCell(platform::TextView &view, platform::TextAttachmentCell *cell, const QRectF &rect,
                               uint64_t characterIndex) override;

    // ---- Tag-aware editor (TagsTextViewDelegate)

    void tagsTextViewNeedsToAddControlTagEntity(TagsTextView &view, const std::shared_ptr<TagEntity> &entity) override;
    TagsContainer *tagsTextViewTagsContainer(TagsTextView &view) override;
    void tagsTextViewWillDeleteCharacters(TagsTextView &view) override;
    void tagsTextViewDidDeleteCharacters(TagsTextView &view) override;

    // ---- Document editor (DocumentEditingTextViewDelegete)

    void documentEditingTextViewDidChangeDocumentBackgroundColor(DocumentEditingTextView &view,
                                                                 const platform::Color &color) override;
    std::optional<platform::FontDescriptor> documentEditingTextViewDefaultTypingFont(DocumentEditingTextView &) override;
    std::optional<platform::Color> documentEditingTextViewDefaultTypingForegroundColor(DocumentEditingTextView &) override;

    // ---- Status bar (StatusBarViewControllerDelegate)

    void statusBarViewControllerDidChangeScaleFactor(StatusBarViewController &controller, uint64_t percent) override;
    void statusBarViewControllerDidClickedUnreadArticlesBadgeButton(StatusBarViewController &controller) override;

    // ---- Tag state (TagsStateDirectorDelegate)

    void tagsStateDirectorValueDidChangeForTagWithId(TagsStateDirector &director, const QString &tagId) override;
    void tagsStateDirectorVisualPropertyDidChangeForTagWithId(TagsStateDirector &director,
                                                              const QString &tagId) override;
    void tagsStateDirectorValueDidChangeForCustomTagTemplate(TagsStateDirector &director,
                                                             CustomTagTemplate *tagTemplate) override;
    void tagsStateDirectorVisualPropertyDidChangeForCustomTagTemplate(TagsStateDirector &director,
                                                                      CustomTagTemplate *tagTemplate) override;
    void controlTagEnabledStateDidChange() override;

    // ---- Tags side panel (EditTagsPanelViewControllerDelegate)

    void editTagsPanelViewControllerControlTagShouldBeAdded(const std::shared_ptr<TagEntity> &entity) override;
    void editTagsPanelViewControllerDidChangeTagsEnabledState(int state) override;
    void languageDetectionShouldBeExecuted() override;
    void editTagsPanelViewControllerShouldRemoveTags(const CustomTagTemplate *tagTemplate) override;

    // ---- Window events

    void windowDidResize() override;
    /// A closing window takes its running export with it.
    void windowWillClose() override;
    void windowDidBecomeKey() override;
    void windowDidResignKey() override;

protected:
    void windowWillLoad() override;
    platform::DocumentWindow *makeWindow() override;
    void windowDidLoad() override;

private:
    SettingsController *settings() const;
    void registerCommands();
    void observeNotifications();
    void allowEditingTextDidChange();
    void defaultDocumentTypingAttributeDidChange();
    void redrawTagsInRange(platform::Range range);
    void panelAnimationDidEnd();

    std::unique_ptr<DocumentWindowLayout> m_layout;
    std::unique_ptr<WindowTagCommands> m_tagCommands;
    WindowReadingController *m_reading = nullptr;
    WindowExportController *m_export = nullptr;
    WindowPanelsController *m_panels = nullptr;
    WindowToolbarController *m_toolbar = nullptr;
    WindowFormattingController *m_formatting = nullptr;
    std::unique_ptr<WindowCommandValidation> m_validation;
    StatusBarViewController *m_statusBar = nullptr;
    /// The tags panel; valid while its view lives.
    TagsSidePanel *m_tagsPanel = nullptr;
    QPointer<QWidget> m_tagsPanelView;
    DocumentEditingTextView *m_textView = nullptr;
    std::shared_ptr<TagsStateDirector> m_tagsStateDirector;
    platform::TextStorage::ObserverId m_storageObserver = 0;
    QMetaObject::Connection m_autoDetectionConnection;
    QMetaObject::Connection m_backgroundConnection;
    std::optional<bool> m_textStorageHasAnyTextCharacters;
    QString m_overriddenTitle;
    uint64_t m_unreadArticlesCount = 0;
    bool m_windowHasFinishedLoading = false;
};

} // namespace orvane
