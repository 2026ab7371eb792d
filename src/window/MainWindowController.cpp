/*
 * Runs one document window. It builds the window, the editor, the toolbar and the layout, connects
 * the editor to the document's text storage and undo manager, and routes settings notifications,
 * editor and tag-panel delegate calls, tag-state changes and menu commands to helper controllers
 * for reading, export, panels, formatting, tag commands and command validation. The constructor
 * makes the helpers and registers commands, windowWillLoad subscribes to notifications, makeWindow
 * builds the widgets, and windowDidLoad wires the storage and the delegates and then marks loading
 * finished. m_tagCommands and m_formatting exist only after windowDidLoad, so every handler that
 * uses them checks for null first. The destructor undoes the observers, connections and delegate
 * links before the document forgets the controller.
 */
#include "window/MainWindowController.h"

#include "app/SettingsController.h"
#include "app/controller/AppController.h"
#include "findreplace/FindReplaceManager.h"
#include "document/Document.h"
#include "mrb/MRBRSSAggregatorManager.h"
#include "platform/appkit/MenuCommands.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "speech/PronunciationsManager.h"
#include "tags/ControlTag.h"
#include "tags/TagEntity.h"
#include "tags/TagsAnalysis.h"
#include "tags/TagsStateDirector.h"
#include "window/DocumentEditingTextView.h"
#include "window/DocumentWindowLayout.h"
#include "window/MainWindowCustomToolbar.h"
#include "window/ScalingScrollView.h"
#include "window/StatusBarViewController.h"
#include "window/TagsSidePanel.h"
#include "window/WindowCommandValidation.h"
#include "window/WindowExportController.h"
#include "window/WindowFormattingController.h"
#include "window/TextEditingViewController.h"
#include "window/WindowPanelsController.h"
#include "window/WindowPrintController.h"
#include "window/WindowReadingController.h"
#include "window/WindowTagCommands.h"
#include "window/WindowToolbarController.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMimeData>

namespace orvane {

using platform::localized;
using platform::Range;

namespace {

/// The size of a new window, when the document stores none.
constexpr QSize DefaultWindowSize(760, 560);
// Lower bound for the window. resizeWindowForSize clamps stored sizes against the window's
// minimum, which makeWindow sets to this value, so a stored 300x200 opens as 420x300.
constexpr QSize MinimumWindowSize(420, 300);

// Shorthand for the app-wide center where this controller adds its observers in
// observeNotifications and removes them all in the destructor.
platform::NotificationCenter &center()
{
    return platform::NotificationCenter::defaultCenter();
}

} // namespace

// The reading, export and panels helpers and the validation helper are built before any window
// exists, because registerCommands hands the command table to m_reading and m_export. The
// animationDidEnd connection is where deferred tag-UI updates and a forced exit from edit mode
// run.
MainWindowController::MainWindowController(Document &document, QObject *parent) : WindowController(parent)
{
    setDocument(&document);
    m_reading = new WindowReadingController(*this);
    m_export = new WindowExportController(*this);
    m_panels = new WindowPanelsController(*this);
    m_validation = std::make_unique<WindowCommandValidation>(*this);
    connect(m_panels, &WindowPanelsController::animationDidEnd, this, &MainWindowController::panelAnimationDidEnd);
    registerCommands();
}

// Teardown runs roughly in the reverse order of setup. Nothing a helper or the editor still holds
// may call back into this half-destroyed controller.
MainWindowController::~MainWindowController()
{
    // Reading of this window stops now; no report reaches the half-destroyed window.
    m_reading->releaseEngine();
    // Ends any running panel animation at once instead of leaving it to run past the controller.
    m_panels->finishAnimationNow();
    disconnect(m_autoDetectionConnection);
    disconnect(m_backgroundConnection);
    // The document may already be gone. The storage observer exists only if windowDidLoad got far
    // enough to add it, so both are checked.
    Document *document = mainDocument();
    if (document && m_storageObserver)
        document->textStorage().removeObserver(m_storageObserver);
    center().removeObserver(this);
    // The editor's four delegates point at this controller or at m_reading; clearing them stops
    // the editor calling into either of them afterwards.
    if (m_textView) {
        m_textView->setPlaybackControlViewDelegate(nullptr);
        m_textView->setTagsTextViewDelegate(nullptr);
        m_textView->setDocumentEditingViewDelegete(nullptr);
        m_textView->setDelegate(nullptr);
    }
    // The director belongs to the document and may have been given another delegate since, so only
    // this controller's own registration is cleared.
    if (m_tagsStateDirector && m_tagsStateDirector->delegate() == this)
        m_tagsStateDirector->setDelegate(nullptr);
    if (document)
        document->removeWindowController(this);
}

// Registers the factory the Document class uses to make a controller for each document. It must
// run before any document asks for its window.
void MainWindowController::install()
{
    Document::setWindowControllerFactory([](Document &document) { return new MainWindowController(document); });
}

Document *MainWindowController::mainDocument() const
{
    // The document given to setDocument in the constructor is always a Document, which is what
    // makes this cast hold.
    return static_cast<Document *>(document());
}

SettingsController *MainWindowController::settings() const
{
    return AppController::appController()->settingsController();
}

void MainWindowController::setTextView(platform::TextView *view)
{
    // Only a DocumentEditingTextView is kept. Any other kind of view leaves m_textView as it was,
    // so the editor-dependent code stays idle.
    if (auto *editor = qobject_cast<DocumentEditingTextView *>(view))
        m_textView = editor;
}

void MainWindowController::setOverriddenDocumentWindowTitle(const QString &title)
{
    // An unchanged title returns early without retitling. Setting an empty title brings back the
    // title built from the document's name.
    if (title == m_overriddenTitle)
        return;
    m_overriddenTitle = title;
    synchronizeWindowTitleWithDocumentName();
}

QString MainWindowController::windowTitleForDocumentDisplayName(const QString &displayName) const
{
    // An empty override means no override: the base class builds the title from the display name.
    return m_overriddenTitle.isEmpty() ? WindowController::windowTitleForDocumentDisplayName(displayName)
                                       : m_overriddenTitle;
}

// ---- Loading

void MainWindowController::windowWillLoad()
{
    // Subscribing before the window loads means no settings change between loading and display is
    // missed.
    observeNotifications();
}

// Each entry ties a notification name and its sender to a handler that ignores the notification's
// payload. All of them are removed at once by removeObserver(this) in the destructor. The two Qt
// connections made at the end are kept in members so that the destructor can disconnect them.
void MainWindowController::observeNotifications()
{
    SettingsController *store = settings();
    // Wraps a plain handler into the callback form the center expects, moving the handler into the
    // closure.
    auto observe = [this](const QString &name, const void *sender, std::function<void()> handler) {
        center().addObserver(this, name, sender, [handler = std::move(handler)](const platform::Notification &) {
            handler();
        });
    };
    observe(SettingsController::BackgroundColorDidChangeNotification, store,
            [this] { updateTextViewBackgroundColor(); });
    observe(SettingsController::SelectedTextBackgroundColorDidChangeNotification, store,
            [this] { selectedTextBackgroundColorDidChange(); });
    // Default speech attributes affect tag images, the status bar readout and the text prepared
    // for speaking, so all three are refreshed.
    observe(SettingsController::DefaultSpeechAttributeDidChangeNotification, store, [this] {
        updateTagsInDocument();
        updateStatusBarFromSelection();
        invalidatePreprocessedTextToSpeakIfNeeded();
    });
    observe(SettingsController::AllowEditingTextDidChangeNotification, store, [this] { allowEditingTextDidChange(); });
    observe(SettingsController::DefaultDocumentTypingAttributeDidChangeNotification, store,
            [this] { defaultDocumentTypingAttributeDidChange(); });
    observe(SettingsController::ActiveLanguagesDidChangeNotification, store, [this] {
        // Rebuilt even while the panel is hidden, so it is current when it shows.
        if (m_tagsPanel && m_tagsPanelView)
            m_tagsPanel->updateLanguageSet();
        invalidatePreprocessedTextToSpeakIfNeeded();
        updateStatusBarFromSelection();
    });
    observe(SettingsController::AllowTagsPanelDidChangeNotification, store, [this] {
        // While the panels animate, the update is only flagged. panelAnimationDidEnd picks the
        // flag up once the animation ends.
        if (isAnimationInProgress())
            m_panels->setShouldUpdateTagsUIPending(true);
        else
            m_panels->updateTagsUIAnimated();
    });
    observe(SettingsController::FormattingControlsAllowedDidChangeNotification, store, [this, store] {
        // The formatting bar exists only once windowDidLoad has created m_formatting.
        if (m_formatting)
            m_formatting->bar()->setEditControlsHidden(!store->isFormattingControlsAllowed());
    });
    observe(PronunciationsManager::DidChangeNotification, AppController::appController()->pronunciationsManager(),
            [this] { invalidatePreprocessedTextToSpeakIfNeeded(); });
    observe(MRBRSSAggregatorManager::DidChangeUnreadArticlesCountNotification, nullptr,
            [this] { updateUnreadArticlesBadgeButton(); });
    // A tag editor is opened on request only for a tag of this window's text; the
    // editors come with the tags panel.
    observe(ControlTag::ShouldBeOpenNotification, nullptr, [] {});
    // This setting is a Qt signal rather than a center notification, so it is a connection that
    // the destructor disconnects.
    m_autoDetectionConnection =
        connect(store, &SettingsController::isUsingAutoLanguageDetectionOnTheFlyChanged, this, [this] {
            updateStatusBarFromSelection();
            invalidatePreprocessedTextToSpeakIfNeeded();
        });
    // The document's own background color changes separately from the settings one; both lead to
    // updateTextViewBackgroundColor.
    if (Document *document = mainDocument())
        m_backgroundConnection =
            connect(document, &Document::backgroundColorChanged, this, [this] { updateTextViewBackgroundColor(); });
}

platform::DocumentWindow *MainWindowController::makeWindow()
{
    // The window starts at the default size; windowDidLoad later applies any size stored in the
    // document. The layout and the toolbar are made here because windowDidLoad needs the scaling
    // scroll view and places the formatting bar and the tags panel into the layout.
    platform::DocumentWindow *window = WindowController::makeWindow();
    window->setObjectName(QStringLiteral("DocumentWindow"));
    window->setMinimumSize(MinimumWindowSize);
    window->resize(DefaultWindowSize);
    AppController::appController()->installMainMenu(window);
    auto *editor = new DocumentEditingTextView;
    editor->setObjectName(QStringLiteral("documentTextView"));
    m_layout = std::make_unique<DocumentWindowLayout>(*window, editor);
    m_toolbar = new WindowToolbarController(*this);
    m_layout->setToolbar(m_toolbar->toolbar());
    setTextView(editor);
    return window;
}

void MainWindowController::windowDidLoad()
{
    // Without a document, a window or an editor it returns before wiring anything. m_tagCommands
    // and m_formatting then stay null, and the null checks elsewhere turn their commands into
    // no-ops.
    Document *document = mainDocument();
    QMainWindow *window = this->window();
    if (!document || !window || !m_textView)
        return;
    SettingsController *store = settings();

    const QSizeF storedSize = document->windowSize();
    // A width or height of zero or less means no size was stored, so the default from makeWindow
    // stays.
    if (storedSize.width() > 0 && storedSize.height() > 0)
        resizeWindowForSize(storedSize);
    // A document saved in edit mode opens read-only when settings forbid editing.
    if (document->isEditing() && !store->isTextEditingAllowed())
        document->setEditing(false);

    m_tagsStateDirector = document->tagsStateDirector();
    // The director must have its delegate and visibility before the scale factor and the tag
    // images below are read from it.
    m_tagsStateDirector->setDelegate(this);
    m_tagsStateDirector->setIsTagsVisible(document->isEditing());

    // The zoom and the tags' images are settled before the editor takes the text,
    // so that it lays the text out once (for a large text, the bulk of opening).
    TextStorage &storage = document->textStorage();
    m_layout->scalingScrollView()->setScaleFactor(m_tagsStateDirector->scaleFactorType());
    WindowTagCommands::updateTagImages(storage.realStorage());

    // The editor shows and edits the document's text from now on.
    m_textView->setTextStorage(&storage);
    m_textView->setUndoManager(document->undoManager());
    // Every edit clears the cached answer of textStorageHasAnyTextCharacters so it is recomputed,
    // and tells validation and reading that the text changed.
    m_storageObserver = storage.addObserver([this](platform::TextStorage &, const platform::TextStorage::Edit &) {
        m_textStorageHasAnyTextCharacters.reset();
        m_validation->textDidChange();
        invalidatePreprocessedTextToSpeakIfNeeded();
    });
    m_tagCommands = std::make_unique<WindowTagCommands>(*document, *m_textView);
    // The tag commands get two hooks: one to drop the prepared spoken text after a tag change, and
    // one to ask whether playback is running.
    m_tagCommands->setHooks({[this] { invalidatePreprocessedTextToSpeakIfNeeded(); }, [this] { return isPlaying(); }});
    m_formatting = new WindowFormattingController(*m_textView, this);
    m_layout->setFormattingBar(m_formatting->bar());
    m_formatting->bar()->setEditControlsHidden(!store->isFormattingControlsAllowed());
    // The tags-panel button shows 1 when the document has its panel visible and 0 when it does
    // not.
    m_formatting->bar()->setStateOfTagsPanelButton(document->tagsPanelVisible() ? 1 : 0);
    // A click stores the new visibility in the document first, because the animated panel update
    // reads it from there.
    m_formatting->setTagsPanelVisibilityHandler([this](bool visible) {
        if (Document *shown = mainDocument()) {
            shown->setTagsPanelVisible(visible);
            m_panels->updateTagEditingPanelAnimate(true);
        }
    });

    const platform::Attributes defaults = store->defaultDocumentTypingAttributes();
    // An empty text has no character to copy attributes from, so typing starts with the default
    // attributes.
    if (storage.length() == 0)
        m_textView->setTypingAttributes(defaults);
    m_textView->setDelegate(this);
    m_textView->setDocumentEditingViewDelegete(this);
    m_textView->setTagsTextViewDelegate(this);
    // Playback controls talk to the reading controller directly, not to this controller.
    m_textView->setPlaybackControlViewDelegate(m_reading);
    updateEditorForEditMode();

    if (TagsSidePanel *panel = editTagsPanelViewController())
        panel->setTagsEnabledButtonState(m_tagsStateDirector->isTagsEnabled() ? 0 : 1);

    // The panels: the status bar shows at once; the formatting bar and the tags
    // panel take their places for the edit mode, all without animation.
    m_panels->showOrHideStatusBarAnimate(false);
    m_panels->updateRichTextEditingToolbarAnimate(false);
    m_panels->updateTagEditingPanelAnimate(false);
    if (m_toolbar)
        m_toolbar->setEditModeButtonState(document->isEditing());
    statusBarViewController()->updateWithNewScaleFactor(m_tagsStateDirector->scaleFactorType());

    updateTextViewBackgroundColor();
    selectedTextBackgroundColorDidChange();
    storage.setDefaultTextAttributes(defaults);

    // A stored cursor past the end is clamped: a location of 500 in a 120-character text becomes
    // 120, a caret at the end.
    const uint64_t location = std::min<uint64_t>(document->cursorLocation(), storage.length());
    m_textView->setSelectedRange(Range{location, 0});
    m_textView->scrollRangeToVisible(Range{location, 0});
    updateUnreadArticlesBadgeButton();
    updateStatusBarFromSelection();
    // The caret may not have moved: the toolbar follows the loaded text now.
    updateToolbarValidation();
    m_textView->setFocus();
    // Loading set attributes and selections: none of it is for undo.
    document->undoManager()->removeAllActions();
    // Until this is set, windowDidResize ignores resizes, so the sizes applied while the window
    // was built and loaded are not written back into the document.
    m_windowHasFinishedLoading = true;
}

// ---- Window state

platform::Color MainWindowController::documentBackgroundColor() const
{
    // A color stored in the document wins; without one, the color from settings applies.
    const Document *document = mainDocument();
    if (document && document->backgroundColor())
        return *document->backgroundColor();
    return settings()->backgroundColor();
}

void MainWindowController::updateTextViewBackgroundColor()
{
    if (m_textView)
        m_textView->setBackgroundColor(documentBackgroundColor().toQColor());
}

void MainWindowController::selectedTextBackgroundColorDidChange()
{
    if (!m_textView)
        return;
    // When settings hold no selection color, the system's selection color is used.
    const std::optional<platform::Color> color = settings()->selectedTextBackgroundColor();
    m_textView->setSelectedTextBackgroundColor(
        (color ? *color : SettingsController::systemSelectedTextBackgroundColor()).toQColor());
}

void MainWindowController::resizeWindowForSize(const QSizeF &size)
{
    QMainWindow *w = window();
    const QSize minimum = w->minimumSize();
    // The int() conversion drops fractions, then each side is raised to the minimum. For example,
    // 800.7x250 with a 420x300 minimum gives 800x300.
    const QSize target(std::max(int(size.width()), minimum.width()), std::max(int(size.height()), minimum.height()));
    // Top-left corner kept: Qt resizes from there.
    w->resize(target);
}

void MainWindowController::windowDidResize()
{
    Document *document = mainDocument();
    // Sizes are stored only after loading has finished, so the document keeps the size the user
    // gave the window.
    if (!m_windowHasFinishedLoading || !document || !isWindowLoaded())
        return;
    const QSize size = window()->size();
    document->setWindowSize(QSizeF(size.width(), size.height()));
}

void MainWindowController::windowWillClose()
{
    // Export decides what to do with its own work when the window closes.
    m_export->windowWillClose();
}

void MainWindowController::windowDidBecomeKey()
{
    // When this window gains or loses key status, the find-and-replace palette, if shown,
    // refreshes its panel.
    updateTagsFindReplacePaletteIfNeeded();
}

void MainWindowController::windowDidResignKey()
{
    updateTagsFindReplacePaletteIfNeeded();
}

bool MainWindowController::isPlaying() const { return m_reading->isPlaying(); }

void MainWindowController::updateTagsFindReplacePaletteIfNeeded()
{
    AppController *app = AppController::appController();
    // Any missing link in the chain from app to manager to palette skips the update.
    FindReplaceManager *manager = app ? app->existingFindReplaceManager() : nullptr;
    FindReplacePalette *palette = manager ? manager->existingFindReplaceWindowController() : nullptr;
    if (palette && palette->isPanelVisible())
        palette->updatePanelUI();
}

bool MainWindowController::isAnimationInProgress() const { return m_panels->isAnimationInProgress(); }

SpeechControllerDelegate *MainWindowController::speechControllerDelegate() const { return m_reading; }

void MainWindowController::invalidatePreprocessedTextToSpeakIfNeeded()
{
    m_reading->invalidatePreprocessedTextToSpeakIfNeeded();
}

void MainWindowController::updateToolbarValidation()
{
    if (m_toolbar)
        m_toolbar->validateVisibleItems();
}

bool MainWindowController::toolbarDisplayModeIsLabelOnly() const
{
    return m_toolbar && m_toolbar->toolbar() &&
           m_toolbar->toolbar()->displayMode() == MainWindowCustomToolbar::DisplayModeLabelOnly;
}

StatusBarViewController *MainWindowController::statusBarViewController()
{
    // Made on first use, with this controller as its delegate, so every caller goes through this
    // accessor instead of reading m_statusBar.
    if (!m_statusBar) {
        m_statusBar = new StatusBarViewController(this);
        m_statusBar->setDelegate(this);
    }
    return m_statusBar;
}

QWidget *MainWindowController::statusBarView() { return statusBarViewController()->view(); }

void MainWindowController::updateStatusBarFromSelection()
{
    Document *document = mainDocument();
    // While this window is being read aloud, the status bar is left as it is.
    if (!document || !m_textView || !isWindowLoaded() || m_reading->isReadingHere())
        return;
    const platform::AttributedString &text = document->textStorage().realStorage();
    // A selection at or past the end is clamped to the text length before its speech attributes
    // are looked up.
    const uint64_t location = std::min<uint64_t>(m_textView->selectedRange().location, text.length());
    SpeechDefaultsProvider *defaults = AppController::appController()->speechDefaultsProvider();
    if (!defaults)
        return;
    const SpeechAttributes attributes = TagsAnalysis::speechAttributesForLocation(text, location, *defaults);
    StatusBarViewController *bar = statusBarViewController();
    bar->updateWithNewLanguageCode(attributes.languageCode);
    bar->updateWithNewVoiceIdentifier(attributes.voiceIdentifier);
    bar->updateWithNewVolume(attributes.volume);
    bar->updateWithNewRate(attributes.rate);
}

void MainWindowController::statusBarViewControllerDidChangeScaleFactor(StatusBarViewController &, uint64_t percent)
{
    if (!m_layout || !m_tagsStateDirector)
        return;
    // The chosen percent zooms the view and is stored in the tags state director, where
    // windowDidLoad reads it on the next opening.
    m_layout->scalingScrollView()->setScaleFactor(percent);
    m_tagsStateDirector->setScaleFactorType(percent);
    updateTagsInDocument();
}

void MainWindowController::statusBarViewControllerDidClickedUnreadArticlesBadgeButton(StatusBarViewController &)
{
    // Runs through this window's own command table, where openRSSNews: forwards to the app as
    // showRSSNews:.
    performCommand(QStringLiteral("openRSSNews:"), this);
}

void MainWindowController::updateEditorForEditMode()
{
    Document *document = mainDocument();
    // Editability is left alone during playback.
    if (!m_textView || !document || isPlaying())
        return;
    m_textView->setEditable(document->isEditing());
    // Out of edit mode the caret shows as one selected character.
    if (!m_textView->isEditable())
        m_textView->setSelectedRange(m_textView->selectedRange());
    // Typing attributes follow the caret again after the mode change.
    updateTextViewTypingAttributes();
}

void MainWindowController::showOrHideTextEditingModeToolbar()
{
    // Ignored while the panels animate. Otherwise the first visible line is saved before the
    // toggle so that it can be put back after the layout changes.
    if (isAnimationInProgress())
        return;
    m_panels->saveVisibleTextStorageFirstVisibleLineLocation();
    toggleEditMode();
}

void MainWindowController::toggleEditMode()
{
    Document *document = mainDocument();
    if (!document)
        return;
    // The document's flag is flipped first, because every update below reads the new mode from it.
    document->setEditing(!document->isEditing());
    // The formatting bar and the tags panel move together.
    m_panels->updateRichTextEditingToolbarAnimate(true);
    m_panels->updateTagsUIAnimated();
    if (m_tagsStateDirector)
        m_tagsStateDirector->setIsTagsVisible(document->isEditing());
    updateTagsInDocument();
    if (m_toolbar)
        m_toolbar->setEditModeButtonState(document->isEditing());
    updateTagsFindReplacePaletteIfNeeded();
    if (!isAnimationInProgress()) {
        // Nothing moved: the line is put back at once.
        m_panels->restoreTextStorageFirstVisibleLineScrollLocation();
        updateToolbarValidation();
    }
}

// The cases are tried in order: a pending tag-UI update first; then, if the document is editing
// although editing is no longer allowed, another toggle out of edit mode, whose own animation ends
// back here; otherwise a toolbar refresh.
void MainWindowController::panelAnimationDidEnd()
{
    Document *document = mainDocument();
    if (m_panels->shouldUpdateTagsUIPending()) {
        m_panels->setShouldUpdateTagsUIPending(false);
        m_panels->updateTagsUIAnimated();
    } else if (document && document->isEditing() && !settings()->isTextEditingAllowed()) {
        showOrHideTextEditingModeToolbar();
    } else if (m_toolbar) {
        m_toolbar->updateToolbarItems();
    }
}

// This and the next two forward tag work to the tag commands and do nothing before windowDidLoad
// has created them.
void MainWindowController::updateTagsInDocument()
{
    if (m_tagCommands)
        m_tagCommands->updateTagsInDocument();
}

void MainWindowController::removeTagsWithIds(const QSet<QString> &tagIds)
{
    if (m_tagCommands)
        m_tagCommands->removeTagsWithIds(tagIds);
}

void MainWindowController::prepareDocumentForSpeechOrExport()
{
    if (m_tagCommands)
        m_tagCommands->prepareDocumentForSpeechOrExport();
}

void MainWindowController::updateTextViewTypingAttributes()
{
    Document *document = mainDocument();
    if (!m_textView || !document)
        return;
    const platform::AttributedString &text = document->textStorage().realStorage();
    // An empty text has no character to copy attributes from, so the default attributes from
    // settings are used.
    if (text.length() == 0) {
        m_textView->setTypingAttributes(settings()->defaultDocumentTypingAttributes());
        return;
    }
    uint64_t index = m_textView->selectedRange().location;
    // No selection is treated as the text's start.
    if (index == platform::NotFound)
        index = 0;
    // The caret is clamped to the last character: a caret at 10 in a 10-character text reads
    // attributes at index 9.
    index = std::min<uint64_t>(index, text.length() - 1);
    m_textView->setTypingAttributes(text.attributesAt(index));
}

bool MainWindowController::textStorageHasAnyTextCharacters()
{
    Document *document = mainDocument();
    // The answer is cached until the next storage edit resets it. Without a document nothing is
    // cached and the result is false.
    if (!m_textStorageHasAnyTextCharacters && document) {
        const platform::AttributedString &text = document->textStorage().realStorage();
        m_textStorageHasAnyTextCharacters = TagsAnalysis::hasAnyTextCharactersInRange(text, Range{0, text.length()});
    }
    return m_textStorageHasAnyTextCharacters.value_or(false);
}

void MainWindowController::updateUnreadArticlesBadgeButton()
{
    // Asking for the count makes the news manager on the first window.
    m_unreadArticlesCount = AppController::appController()->unreadArticlesCount();
    // The fetched count is kept in m_unreadArticlesCount and shown on the status bar badge.
    statusBarViewController()->updateBadgeButtonWithUnreadArticlesCount(m_unreadArticlesCount);
}

// ---- Settings handlers

void MainWindowController::allowEditingTextDidChange()
{
    Document *document = mainDocument();
    // Ignored while the panels animate; otherwise the change is handled by one of three branches.
    if (!document || isAnimationInProgress())
        return;
    const bool allowed = settings()->isTextEditingAllowed();
    // Editing forbidden while the document is editing: edit mode is left through the usual toggle.
    if (!allowed && document->isEditing()) {
        showOrHideTextEditingModeToolbar();
    } else if (!allowed) {
        if (m_toolbar) {
            m_toolbar->setEditModeButtonState(false);
            m_toolbar->updateToolbarItems();
        }
    } else {
        // Editing allowed: the edit mode is toggled.
        showOrHideTextEditingModeToolbar();
    }
}

void MainWindowController::defaultDocumentTypingAttributeDidChange()
{
    Document *document = mainDocument();
    if (!document || !m_textView)
        return;
    const platform::Attributes defaults = settings()->defaultDocumentTypingAttributes();
    // An empty text types with the new defaults at once. The storage defaults change in every
    // case.
    if (document->textStorage().length() == 0)
        m_textView->setTypingAttributes(defaults);
    document->textStorage().setDefaultTextAttributes(defaults);
}

// ---- Commands

void MainWindowController::registerCommands()
{
    // Commands are keyed by name with a trailing colon. The editor helper turns a member function
    // of the editor into a command that does nothing while there is no editor.
    platform::CommandTable &table = commands();
    auto editor = [this](void (DocumentEditingTextView::*command)()) {
        return [this, command](QObject *) {
            if (m_textView)
                (m_textView->*command)();
        };
    };
    table.add(QStringLiteral("undo:"), editor(&DocumentEditingTextView::undo));
    table.add(QStringLiteral("redo:"), editor(&DocumentEditingTextView::redo));
    table.add(QStringLiteral("cut:"), editor(&DocumentEditingTextView::cut));
    table.add(QStringLiteral("copy:"), editor(&DocumentEditingTextView::copy));
    table.add(QStringLiteral("paste:"), editor(&DocumentEditingTextView::paste));
    table.add(QStringLiteral("delete:"), editor(&DocumentEditingTextView::deleteSelection));
    table.add(QStringLiteral("selectAll:"), [this](QObject *) {
        // Selects the whole text, or the empty range at 0 when the editor has no storage.
        if (m_textView)
            m_textView->setSelectedRange(Range{0, m_textView->textStorage() ? m_textView->textStorage()->length() : 0});
    });
    table.add(QStringLiteral("showOrHideTextEditingModeToolbar:"),
              [this](QObject *) { showOrHideTextEditingModeToolbar(); });
    m_reading->registerCommands(table);
    m_export->registerCommands(table);
    (new WindowPrintController(*this))->registerCommands(table);
    // The toolbar's controls run their commands themselves; these names let their
    // items find this window as their target.
    table.add(QStringLiteral("segmentedControlDidClicked:"), [](QObject *) {});
    table.add(QStringLiteral("paragraphComplexToolbarItemClicked:"), [](QObject *) {});
    table.add(QStringLiteral("chapterListPopUpButtonDidPopUp:"), [](QObject *) {});
    table.add(QStringLiteral("chapterListPopUpMenuWillPopUp:"), [](QObject *) {});
    table.add(QStringLiteral("runToolbarCustomizationPalette:"), [this](QObject *) {
        if (m_toolbar)
            m_toolbar->runCustomizationPalette();
    });
    table.add(QStringLiteral("openRSSNews:"), [this](QObject *) {
        AppController::appController()->performCommand(QStringLiteral("showRSSNews:"), this);
    });
    table.add(QStringLiteral("showInsertAndReplaceTagsWindow:"), [](QObject *sender) {
        // Forwards with the original sender rather than this window.
        AppController::appController()->performCommand(QStringLiteral("showInsertAndReplaceTagsWindow:"), sender);
    });
    // Each tag command name is forwarded under the same name to the tag commands, which may not
    // exist yet.
    for (const QString &command : WindowTagCommands::commandNames()) {
        table.add(command, [this, command](QObject *sender) {
            if (m_tagCommands)
                m_tagCommands->performCommand(command, sender);
        });
    }
}

bool MainWindowController::respondsToCommand(const QString &command) const
{
    // Adds nothing to the base class; the check reaches the same command table.
    return WindowController::respondsToCommand(command);
}

// Checks run in order: the base class when there is no editor or document; then the validation
// helper, whose answer wins if it gives one; then the editor commands; then the tag commands; then
// the base class.
bool MainWindowController::validateUserInterfaceItem(QAction *item)
{
    const QString command = platform::MenuCommands::command(item);
    Document *document = mainDocument();
    if (!m_textView || !document)
        return WindowController::validateUserInterfaceItem(item);
    if (const std::optional<bool> answer = m_validation->validateUserInterfaceItem(item))
        return *answer;
    const Range selection = m_textView->selectedRange();
    const bool editable = m_textView->isEditable();
    if (command == QLatin1String("undo:") || command == QLatin1String("redo:"))
        return m_textView->validateUserInterfaceItem(item);
    // Cut and delete need an editable view and at least one selected character. Copy needs only
    // the selection.
    if (command == QLatin1String("cut:") || command == QLatin1String("delete:"))
        return editable && selection.length > 0;
    if (command == QLatin1String("copy:"))
        return selection.length > 0;
    if (command == QLatin1String("paste:")) {
        // Paste is enabled only if the view is editable and the clipboard holds at least one
        // format the editor can read.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        if (!editable || !data)
            return false;
        const QStringList readable = m_textView->readablePasteboardTypes();
        return std::any_of(readable.begin(), readable.end(),
                           [data](const QString &type) { return data->hasFormat(type); });
    }
    if (command == QLatin1String("selectAll:"))
        return m_textView->textStorage() && m_textView->textStorage()->length() > 0;
    if (command == QLatin1String("runToolbarCustomizationPalette:"))
        return m_toolbar && !isAnimationInProgress();
    if (m_tagCommands && WindowTagCommands::commandNames().contains(command))
        return m_tagCommands->validateCommand(item);
    return WindowController::validateUserInterfaceItem(item);
}

// ---- Editor

bool MainWindowController::textViewShouldChangeTextInRange(platform::TextView &, Range range, const QString &)
{
    // Between tagsTextViewWillDeleteCharacters and tagsTextViewDidDeleteCharacters, each changed
    // range is collected for tag removal. The change itself is always allowed.
    if (m_tagCommands && m_tagCommands->isCollectingDeletedTags())
        m_tagCommands->collectDeletedTags(range);
    return true;
}

void MainWindowController::closeTagEditorPopover()
{
    if (m_tagCommands)
        m_tagCommands->closeTagEditorPopover();
}

void MainWindowController::textViewDidChangeText(platform::TextView &)
{
    // Any edit closes an open tag editor popover.
    closeTagEditorPopover();
}

Range MainWindowController::textViewWillChangeSelection(platform::TextView &view, Range, Range proposed)
{
    // Out of edit mode the caret is one selected character, so that the reading
    // position stays visible.
    if (view.isEditable() || proposed.length != 0 || m_reading->isReadingHere())
        return proposed;
    // When the view is not editable and reading is not happening here, a caret is widened: at 5 in
    // a 20-character text it becomes {5, 1}. A caret at 20, the end, stays empty.
    const uint64_t length = view.textStorage() ? view.textStorage()->length() : 0;
    if (proposed.location < length)
        return Range{proposed.location, 1};
    return proposed;
}

void MainWindowController::textViewDidChangeSelection(platform::TextView &view)
{
    Document *document = mainDocument();
    const Range selection = view.selectedRange();
    // The document keeps the caret, which windowDidLoad restores on the next opening.
    if (document)
        document->setCursorLocation(selection.location);
    updateToolbarValidation();
    updateStatusBarFromSelection();
    // Across a switch of edit mode the first visible line is put back instead.
    if (!m_panels->savedFirstVisibleLineLocation())
        view.scrollRangeToVisible(selection);
}

void MainWindowController::textViewClickedOnCell(platform::TextView &, platform::TextAttachmentCell *cell,
                                                 const QRectF &rect, uint64_t characterIndex)
{
    // Open tag-panel popovers close before the clicked tag cell is handled.
    if (m_tagsPanel && m_tagsPanelView)
        m_tagsPanel->closeVisiblePopovers();
    if (m_tagCommands)
        m_tagCommands->tagCellClicked(cell, characterIndex, rect);
}

// ---- Tags side panel

namespace {
MainWindowController::TagsPanelFactory &tagsPanelFactory()
{
    // One factory shared by all windows. It is empty until setTagsPanelFactory is called, and then
    // no panel is made.
    static MainWindowController::TagsPanelFactory factory;
    return factory;
}
} // namespace

void MainWindowController::setTagsPanelFactory(TagsPanelFactory factory)
{
    tagsPanelFactory() = std::move(factory);
}

TagsSidePanel *MainWindowController::editTagsPanelViewController()
{
    // The panel is reused only while both it and its view are set. Otherwise it is made again from
    // the factory and placed in the layout.
    if (m_tagsPanel && m_tagsPanelView)
        return m_tagsPanel;
    m_tagsPanel = nullptr;
    Document *document = mainDocument();
    if (!tagsPanelFactory() || !document || !m_layout)
        return nullptr;
    TagsSidePanel *panel = tagsPanelFactory()(*document, *this);
    // A factory result without a view is dropped and nothing is placed in the layout.
    if (!panel || !panel->view())
        return nullptr;
    m_tagsPanel = panel;
    m_tagsPanelView = panel->view();
    m_layout->setTagsPanel(panel->view());
    return panel;
}

void MainWindowController::editTagsPanelViewControllerControlTagShouldBeAdded(const std::shared_ptr<TagEntity> &entity)
{
    // Null entities are ignored, as are all calls made before the tag commands exist.
    if (m_tagCommands && entity)
        m_tagCommands->controlTagShouldBeAdded(*entity);
}

void MainWindowController::editTagsPanelViewControllerDidChangeTagsEnabledState(int state)
{
    if (m_tagCommands)
        m_tagCommands->setTagsEnabledState(state);
}

void MainWindowController::languageDetectionShouldBeExecuted()
{
    if (m_tagCommands)
        m_tagCommands->automaticallyInsertLanguageTags();
}

void MainWindowController::editTagsPanelViewControllerShouldRemoveTags(const CustomTagTemplate *tagTemplate)
{
    // A null template is ignored.
    if (m_tagCommands && tagTemplate)
        m_tagCommands->removeTagsOfTemplate(tagTemplate);
}

// ---- Tag-aware editor

void MainWindowController::tagsTextViewNeedsToAddControlTagEntity(TagsTextView &,
                                                                  const std::shared_ptr<TagEntity> &entity)
{
    if (m_tagCommands && entity)
        m_tagCommands->addControlTagEntity(*entity);
}

TagsContainer *MainWindowController::tagsTextViewTagsContainer(TagsTextView &)
{
    // The document itself serves as the editor's tags container.
    return mainDocument();
}

void MainWindowController::tagsTextViewWillDeleteCharacters(TagsTextView &)
{
    // Opens the collection that textViewShouldChangeTextInRange fills; the matching call below
    // closes it.
    if (m_tagCommands)
        m_tagCommands->beginCollectingDeletedTags();
}

void MainWindowController::tagsTextViewDidDeleteCharacters(TagsTextView &)
{
    if (m_tagCommands)
        m_tagCommands->endCollectingDeletedTags();
}

// ---- Document editor

void MainWindowController::documentEditingTextViewDidChangeDocumentBackgroundColor(DocumentEditingTextView &,
                                                                                   const platform::Color &color)
{
    // The document then holds its own color, which documentBackgroundColor prefers over the
    // settings color.
    if (Document *document = mainDocument())
        document->setBackgroundColor(std::make_shared<const platform::Color>(color));
}

std::optional<platform::FontDescriptor>
MainWindowController::documentEditingTextViewDefaultTypingFont(DocumentEditingTextView &)
{
    const platform::Attributes defaults = settings()->defaultDocumentTypingAttributes();
    const auto it = defaults.constFind(platform::AttributeName::Font);
    // Returns nothing when the defaults have no font entry or the entry holds no font.
    if (it == defaults.constEnd() || !it->font())
        return std::nullopt;
    return *it->font();
}

std::optional<platform::Color>
MainWindowController::documentEditingTextViewDefaultTypingForegroundColor(DocumentEditingTextView &)
{
    const platform::Attributes defaults = settings()->defaultDocumentTypingAttributes();
    const auto it = defaults.constFind(platform::AttributeName::ForegroundColor);
    // Returns nothing when the defaults have no color entry or the entry holds no color.
    if (it == defaults.constEnd() || !it->color())
        return std::nullopt;
    return *it->color();
}

// ---- Tag state

void MainWindowController::tagsStateDirectorValueDidChangeForTagWithId(TagsStateDirector &, const QString &)
{
    // A tag value change can alter the speech attributes at the caret and the spoken text.
    updateStatusBarFromSelection();
    invalidatePreprocessedTextToSpeakIfNeeded();
}

void MainWindowController::tagsStateDirectorVisualPropertyDidChangeForTagWithId(TagsStateDirector &,
                                                                                 const QString &tagId)
{
    Document *document = mainDocument();
    if (!document)
        return;
    const platform::AttributedString &text = document->textStorage().realStorage();
    // Marks the span of matching tags. NotFound as the start means none matched, and then nothing
    // is redrawn.
    uint64_t first = platform::NotFound;
    uint64_t end = 0;
    int found = 0;
    TagsAnalysis::enumerateControlTags(text, Range{0, text.length()}, false,
                                       [&](const std::shared_ptr<ControlTag> &tag, uint64_t location, bool &stop) {
                                           if (tag->tagId() != tagId)
                                               return;
                                           tag->updateImage();
                                           first = std::min(first, location);
                                           end = location + 1;
                                           // Scanning stops at a matching global-scope tag or at
                                           // the second match. With matches at 4 then 30, the
                                           // range is {4, 27}.
                                           stop = tag->scopeType() == ControlTagScopeGlobal || ++found == 2;
                                       });
    if (first != platform::NotFound)
        redrawTagsInRange(Range{first, end - first});
}

void MainWindowController::tagsStateDirectorValueDidChangeForCustomTagTemplate(TagsStateDirector &,
                                                                               CustomTagTemplate *)
{
    updateStatusBarFromSelection();
    invalidatePreprocessedTextToSpeakIfNeeded();
}

void MainWindowController::tagsStateDirectorVisualPropertyDidChangeForCustomTagTemplate(TagsStateDirector &,
                                                                                        CustomTagTemplate *tagTemplate)
{
    // Every tag of the template is redrawn by the tag commands.
    if (m_tagCommands)
        m_tagCommands->redrawTagsOfTemplate(tagTemplate);
}

void MainWindowController::controlTagEnabledStateDidChange()
{
    // The panel's button uses the same inverted mapping as windowDidLoad: 0 when enabled, 1 when
    // disabled.
    if (m_tagsPanel && m_tagsPanelView && m_tagsStateDirector)
        m_tagsPanel->setTagsEnabledButtonState(m_tagsStateDirector->isTagsEnabled() ? 0 : 1);
    updateStatusBarFromSelection();
}

void MainWindowController::redrawTagsInRange(Range range)
{
    Document *document = mainDocument();
    // Reports an attribute-only edit of the range, with a length change of 0, to the document's
    // storage.
    if (document)
        document->textStorage().edited(platform::TextStorage::EditedAttributes, range, 0);
}

} // namespace orvane
