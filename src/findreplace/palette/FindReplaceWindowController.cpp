/*
 * Drives the insert-and-replace-tags palette: a parentless tool window with find and replace tag
 * fields backed by this object's own storages, a hint label and a replace button. The window is
 * built lazily by window(), and windowDidLoad then binds the director delegate, event filter,
 * replace notification and screen signal. Position and visibility are kept in the settings, with
 * the frame pulled back inside the primary screen. The target document is chosen from the active
 * window, the last document window noted on focus changes, or any shown document. Replace All
 * passes the cleaned patterns to the manager, whose notification brings back the count shown in
 * the hint.
 */
#include "findreplace/palette/FindReplaceWindowController.h"

#include "app/SettingsController.h"
#include "app/controller/AppController.h"
#include "document/Document.h"
#include "findreplace/FindReplaceManager.h"
#include "findreplace/palette/DocumentTextEditor.h"
#include "findreplace/palette/FindReplaceFieldEdits.h"
#include "findreplace/palette/FindReplaceTextView.h"
#include "platform/appkit/Popover.h"
#include "platform/appkit/PopoverContentController.h"
#include "platform/appkit/WindowController.h"
#include "platform/documents/DocumentControllerBase.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextAttachmentCell.h"
#include "tags/ControlTag.h"
#include "tags/TagEditingViewController.h"
#include "tags/TagEntity.h"
#include "tags/TagsAnalysis.h"
#include "tags/TagsStateDirector.h"
#include "window/MainWindowController.h"
#include "window/OVPlaceholderLabel.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

using platform::AttributedString;
using platform::localized;
using platform::Range;

namespace {

platform::NotificationCenter &center() { return platform::NotificationCenter::defaultCenter(); }

/// A window-modal dialog (a sheet) is open on `window`.
bool hasSheet(QWidget *window)
{
    // A sheet here is any visible window-modal dialog among the window's descendants; findChildren
    // searches the whole tree.
    if (!window)
        return false;
    const auto dialogs = window->findChildren<QDialog *>();
    return std::any_of(dialogs.begin(), dialogs.end(), [](const QDialog *dialog) {
        return dialog->isVisible() && dialog->windowModality() == Qt::WindowModal;
    });
}

MainWindowController *documentWindowControllerOf(const Document *document)
{
    return document ? qobject_cast<MainWindowController *>(document->mainWindowController()) : nullptr;
}

bool isShown(MainWindowController *controller)
{
    // The window is checked as loaded before it is asked for, so an unloaded controller counts as
    // not shown.
    return controller && controller->isWindowLoaded() && controller->window()->isVisible();
}

AttributedString withoutInverseAndBrokenTags(const platform::TextStorage &storage)
{
    // Both patterns pass through this, so the enable check and Replace All see the same cleaned
    // find text.
    return TagsAnalysis::attributedStringByRemovingInverseAndBrokenTags(storage.attributedString());
}

} // namespace

FindReplaceWindowController::FindReplaceWindowController(FindReplaceManager &manager, SettingsController *settings)
    : m_manager(manager), m_settings(settings)
{
    // Only a widget application gives focus signals; otherwise nothing is connected.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // Each focus change anywhere in the application notes the front document window and
        // refreshes a visible palette, so the replace button follows the document in front.
        connect(app, &QApplication::focusChanged, this, [this] {
            noteActiveWindow();
            if (isPanelVisible())
                updatePanelUI();
        });
    }
    noteActiveWindow();
}

FindReplaceWindowController::~FindReplaceWindowController()
{
    center().removeObserver(this);
    // Delegates pointing here are cleared so the director and the tag editors stop calling into
    // this object; ones pointing elsewhere are left alone.
    if (tagsStateDirector() && tagsStateDirector()->delegate() == this)
        tagsStateDirector()->setDelegate(nullptr);
    for (TagEditingViewController *editor : std::as_const(m_editors)) {
        if (editor->delegate() == this)
            editor->setDelegate(nullptr);
    }
    closeEditorPopover();
    if (m_window) {
        // The event filter is removed first, so the window's teardown no longer reaches
        // eventFilter.
        m_window->removeEventFilter(this);
        // The fields go before their storages (members of this object).
        delete m_window;
    }
}

void FindReplaceWindowController::install(AppController &controller)
{
    FindReplaceManager::setDefaultTextEditorProvider(&DocumentTextEditor::forDocument);
    // The lambdas hold `controller` by reference, so it must outlive the manager's use of them.
    FindReplaceManager::setPaletteFactory([&controller](FindReplaceManager &manager) {
        return std::make_unique<FindReplaceWindowController>(manager, controller.settingsController());
    });
    controller.hooks().showInsertAndReplaceTagsWindow = [&controller](QObject *) {
        // Shows the palette the manager gives; when it gives none, the request is ignored.
        if (FindReplacePalette *palette = controller.findReplaceManager()->findReplaceWindowController())
            palette->showWindow();
    };
}

// ---- Window

QWidget *FindReplaceWindowController::window()
{
    // Built on first use. Every accessor below goes through here, so asking for any control builds
    // the whole window.
    if (!m_window)
        windowDidLoad();
    return m_window;
}

FindReplaceTextView *FindReplaceWindowController::findTextView() { return window() ? m_findTextView : nullptr; }
FindReplaceTextView *FindReplaceWindowController::replaceTextView() { return window() ? m_replaceTextView : nullptr; }
QLabel *FindReplaceWindowController::findPlaceholderLabel() { return window() ? m_findPlaceholderLabel : nullptr; }
QLabel *FindReplaceWindowController::replacePlaceholderLabel()
{
    return window() ? m_replacePlaceholderLabel : nullptr;
}
QLabel *FindReplaceWindowController::hintTextLabel() { return window() ? m_hintTextLabel : nullptr; }
QPushButton *FindReplaceWindowController::replaceButton() { return window() ? m_replaceButton : nullptr; }

std::shared_ptr<TagsStateDirector> FindReplaceWindowController::tagsStateDirector() const
{
    // The director belongs to the manager; the palette becomes its delegate in windowDidLoad.
    return m_manager.tagsStateDirector();
}

void FindReplaceWindowController::windowDidLoad()
{
    // Parentless, so this object deletes it in the destructor.
    m_window = new QWidget(nullptr, Qt::Tool);
    m_window->setObjectName(QStringLiteral("FindReplaceWindowController"));
    m_window->setWindowTitle(localized(QStringLiteral("InsertAndReplaceTags")));
    auto *layout = new QVBoxLayout(m_window);
    // Each field uses a storage owned by this object, records undo with the manager's undo
    // manager, reports to this object as both delegates, and starts typing in the cleaned user
    // font.
    const auto makeField = [&](OVAttributedTextStorage &storage, const QString &placeholderKey,
                               FindReplaceTextView *&field, QLabel *&placeholder) {
        field = new FindReplaceTextView(m_window);
        field->setTextStorage(&storage);
        field->setUndoManager(m_manager.undoManager());
        field->setDelegate(this);
        field->setTagsTextViewDelegate(this);
        field->setTypingAttributes(OVAttributedTextStorage::cleanedAttributes({}));
        // The placeholder is a child of the viewport, so it sits inside the text area;
        // updatePanelUI shows or hides it.
        placeholder = new OVPlaceholderLabel(localized(placeholderKey), field->viewport());
        placeholder->move(4, 2);
        placeholder->setStyleSheet(QStringLiteral("color: #a0a0a0;"));
        layout->addWidget(field);
    };
    makeField(m_findStorage, QStringLiteral("FindTagsPlaceholderText"), m_findTextView, m_findPlaceholderLabel);
    makeField(m_replaceStorage, QStringLiteral("ReplaceTagsPlaceholderText"), m_replaceTextView,
              m_replacePlaceholderLabel);
    auto *row = new QHBoxLayout;
    m_hintTextLabel = new QLabel(m_window);
    m_hintTextLabel->setStyleSheet(QStringLiteral("color: #505050;"));
    m_hintTextLabel->setWordWrap(true);
    m_replaceButton = new QPushButton(m_window);
    connect(m_replaceButton, &QPushButton::clicked, this, &FindReplaceWindowController::replaceAll);
    row->addWidget(m_hintTextLabel, 1);
    row->addWidget(m_replaceButton);
    layout->addLayout(row);
    // At least 380 pixels wide, whatever the size hint says.
    m_window->resize(m_window->sizeHint().expandedTo(QSize(380, 0)));
    // Until it has a place of its own, the palette starts near the top right
    // of the screen, clear of the document windows' menus and toolbars.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect visible = screen->availableGeometry();
        // Example: an available area from 0 with right edge 1919 and a 400-wide window put the
        // palette at x 1479, 100 below the top.
        m_window->move(visible.right() - m_window->width() - 40, visible.top() + 100);
    }

    // Hooked up only after the controls exist, since the handlers and updatePanelUI use them.
    tagsStateDirector()->setDelegate(this);
    m_window->installEventFilter(this);
    center().addObserver(this, FindReplaceManager::DidReplaceTagsNotification, nullptr,
                         [this](const platform::Notification &n) { handleFindReplaceManagerDidReplaceTags(n); });
    // Only the primary screen's changes are followed, the same screen used for placement.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::availableGeometryChanged, this,
                &FindReplaceWindowController::applicationScreenParametersDidChange);
    updatePanelUI();
}

// Never builds the window, unlike the accessors; false until it exists.
bool FindReplaceWindowController::isPanelVisible() const { return m_window && m_window->isVisible(); }

void FindReplaceWindowController::setupPaletteFrameIfNeeded()
{
    // Runs once until applicationScreenParametersDidChange clears the flag; calling window() here
    // builds the palette if needed.
    if (m_paletteFrameSetuped || !window())
        return;
    QRect frame = m_window->frameGeometry();
    const QPointF stored = m_settings ? m_settings->tagsFindReplacePalleteOrigin() : QPointF();
    // A stored origin of exactly (0, 0) is null to QPointF and treated as none, so the default
    // place is kept.
    if (!stored.isNull())
        frame.moveTopLeft(stored.toPoint());
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // Pulled back inside the available area one axis at a time. Example: with the area's right
        // edge at 1919, a frame 400 wide at left 1800 (right 2199) is moved right to 1919, so its
        // left becomes 1520.
        const QRect visible = screen->availableGeometry();
        if (frame.left() < visible.left())
            frame.moveLeft(visible.left());
        else if (frame.right() > visible.right())
            frame.moveRight(visible.right());
        if (frame.top() < visible.top())
            frame.moveTop(visible.top());
        else if (frame.bottom() > visible.bottom())
            frame.moveBottom(visible.bottom());
    }
    m_window->move(frame.topLeft());
    // Only from now on does windowDidMove save the palette's position.
    m_paletteFrameSetuped = true;
}

void FindReplaceWindowController::applicationScreenParametersDidChange()
{
    // Clearing the flag re-runs placement, pulling the palette back on screen after the available
    // area changes.
    m_paletteFrameSetuped = false;
    setupPaletteFrameIfNeeded();
}

void FindReplaceWindowController::showWindow()
{
    // Also builds the window through window() if it does not exist yet.
    setupPaletteFrameIfNeeded();
    if (m_settings)
        m_settings->setTagsFindReplacePalleteVisible(true);
    QWidget *front = QApplication::activeWindow();
    // With another full-screen window active and the palette already showing, the palette is
    // hidden first and then shown, raised and activated again.
    if (front && front != m_window && front->isFullScreen() && m_window->isVisible())
        m_window->hide();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    updatePanelUI();
}

void FindReplaceWindowController::windowDidMove()
{
    // Saved only once placement has run, so the stored origin is the clamped one the palette took.
    if (m_paletteFrameSetuped && m_settings)
        m_settings->setTagsFindReplacePalleteOrigin(m_window->pos());
}

void FindReplaceWindowController::windowWillClose()
{
    // Quitting closes every window; the palette stays recorded as open then.
    if (m_settings && !QCoreApplication::closingDown())
        m_settings->setTagsFindReplacePalleteVisible(false);
    closeEditorPopover();
}

bool FindReplaceWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Move:
            windowDidMove();
            break;
        case QEvent::Close:
            windowWillClose();
            break;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            updatePanelUI();
            break;
        default:
            break;
        }
    }
    // Events are only observed; the base class decides the result, so none is swallowed here.
    return QObject::eventFilter(watched, event);
}

// ---- State

void FindReplaceWindowController::noteActiveWindow()
{
    // Only document windows are noted; focus on the palette or on other windows keeps the last
    // one.
    auto *front = qobject_cast<MainWindowController *>(
        platform::WindowController::controllerForWidget(QApplication::activeWindow()));
    if (front)
        m_lastDocumentWindow = front;
}

Document *FindReplaceWindowController::targetDocument() const
{
    // Order: the active document window; else the last noted one, if still shown; else the last
    // shown document in the controller's list.
    if (auto *front = qobject_cast<MainWindowController *>(
            platform::WindowController::controllerForWidget(QApplication::activeWindow())))
        return front->mainDocument();
    if (isShown(m_lastDocumentWindow))
        return m_lastDocumentWindow->mainDocument();
    if (auto *controller = platform::DocumentControllerBase::sharedDocumentController()) {
        const auto &documents = controller->documents();
        // Walked from the back of the list; entries that are not Document objects or have no shown
        // window are skipped.
        for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
            auto *document = dynamic_cast<Document *>(it->get());
            if (isShown(documentWindowControllerOf(document)))
                return document;
        }
    }
    return nullptr;
}

void FindReplaceWindowController::updatePanelUI()
{
    // Does nothing until the window is built, so it never builds it.
    if (!m_window)
        return;
    const bool isKey = m_window->isActiveWindow();
    const QWidget *focus = m_window->focusWidget();
    // A placeholder shows only over an empty field that is not the focus of the active palette.
    m_findPlaceholderLabel->setVisible(m_findStorage.length() == 0 && !(isKey && focus == m_findTextView));
    m_replacePlaceholderLabel->setVisible(m_replaceStorage.length() == 0 && !(isKey && focus == m_replaceTextView));
    m_hintTextLabel->setText(localized(QStringLiteral("PasteOrDragTagsHintText")));

    Document *document = targetDocument();
    MainWindowController *controller = documentWindowControllerOf(document);
    // Enabled only for an editing document with a non-empty cleaned find pattern, whose window is
    // not playing and has no sheet open.
    const bool enabled = document && document->isEditing() && !withoutInverseAndBrokenTags(m_findStorage).isEmpty() &&
                         controller && !controller->isPlaying() &&
                         !(controller->isWindowLoaded() && hasSheet(controller->window()));
    m_replaceButton->setEnabled(enabled);

    const TagsMatchRange findPair = FindReplaceManager::patternMatchRange(m_findStorage.attributedString());
    const TagsMatchRange replacePair = FindReplaceManager::patternMatchRange(m_replaceStorage.attributedString());
    // Example: a find pattern without a pair and a replace pattern with tags at 0 and 1, nothing
    // between, label the button as enclosing.
    const bool encloses = !findPair.hasLocalPair() && replacePair.hasLocalPair() &&
                          replacePair.closeLocalTagIndex() == replacePair.openLocalTagIndex() + 1;
    m_replaceButton->setText(
        localized(encloses ? QStringLiteral("EncloseWithTagsButtonTitle") : QStringLiteral("ReplaceTagsButtonTitle")));
}

void FindReplaceWindowController::replaceAll()
{
    const AttributedString find = withoutInverseAndBrokenTags(m_findStorage);
    Document *document = targetDocument();
    if (!document) {
        // No document window in front: nothing was replaced.
        showReplacedCount(0);
        return;
    }
    // A document that is not being edited, or an empty pattern, leaves the hint unchanged.
    if (!document->isEditing() || find.isEmpty())
        return;
    // The count comes back through DidReplaceTagsNotification, handled below.
    m_manager.performReplaceOperationForDocument(*document, find, withoutInverseAndBrokenTags(m_replaceStorage));
}

void FindReplaceWindowController::handleFindReplaceManagerDidReplaceTags(const platform::Notification &notification)
{
    // Other managers' notifications are ignored.
    if (notification.object != &m_manager)
        return;
    // A missing count reads as 0 and shows the no-occurrences hint.
    showReplacedCount(notification.userInfo.value(FindReplaceManager::ReplacedTagsCountKey).toULongLong());
}

void FindReplaceWindowController::showReplacedCount(uint64_t count)
{
    // Before the window is built there is no label, and the count is dropped.
    if (!m_hintTextLabel)
        return;
    // Example: 0 shows the not-found text; 3 fills the replaced text's placeholder with 3.
    m_hintTextLabel->setText(count < 1 ? localized(QStringLiteral("NoTagsOccurencesFoundHintText"))
                                       : platform::formatString(localized(QStringLiteral("TagsOccurencesWereReplacedHintText")),
                                                                {count}));
}

// ---- Fields

FindReplaceTextView *FindReplaceWindowController::fieldOf(platform::TextView &view)
{
    // Maps a delegate callback's view to one of the two fields; any other view gives null, and the
    // callback then does nothing.
    if (&view == m_findTextView)
        return m_findTextView;
    if (&view == m_replaceTextView)
        return m_replaceTextView;
    return nullptr;
}

void FindReplaceWindowController::removeTagsWithIds(const QSet<QString> &tagIds, FindReplaceTextView &field)
{
    // A short-lived edits object per call, bound to the manager's director for any tags it makes.
    FindReplaceFieldEdits(field, tagsStateDirector()).removeTagsWithIds(tagIds);
}

platform::TextStorage *FindReplaceWindowController::fieldTextStorageWithTagId(const QString &tagId)
{
    // The find field is searched first; null when neither field holds the id.
    for (OVAttributedTextStorage *storage : {&m_findStorage, &m_replaceStorage}) {
        if (!TagsAnalysis::locationsOfTagsWithID(storage->attributedString(), tagId).isEmpty())
            return storage;
    }
    return nullptr;
}

void FindReplaceWindowController::tagsTextViewNeedsToAddControlTagEntity(TagsTextView &view,
                                                                         const std::shared_ptr<TagEntity> &entity)
{
    FindReplaceTextView *field = fieldOf(view);
    if (!field || !entity)
        return;
    // Taken before insertion, because the new tag goes in at this location.
    const uint64_t caret = field->selectedRange().location;
    const std::shared_ptr<ControlTag> tag = FindReplaceFieldEdits(*field, tagsStateDirector()).insertEntity(*entity);
    // Refused entries, and classes listed as not editable after insertion, open no editor.
    if (!tag || ControlTag::controlTagsNotEditableAfterInsertion().contains(tag->tagClass().name()))
        return;
    // The editor opens as if the new tag had been clicked.
    field->clickedOnAttachment(tag->attachmentCell(), field->rectForCharacterRange(Range{caret, 1}), caret);
}

TagsContainer *FindReplaceWindowController::tagsTextViewTagsContainer(TagsTextView &) { return &m_manager; }

// Starts collecting: until the delete finishes, textViewShouldChangeTextInRange adds the ids of
// local tags in each range asked about.
void FindReplaceWindowController::tagsTextViewWillDeleteCharacters(TagsTextView &) { m_deletedTagsIds.emplace(); }

void FindReplaceWindowController::tagsTextViewDidDeleteCharacters(TagsTextView &view)
{
    // Reset before the partner tags are removed, so those removals are not collected; empty when
    // no delete was started. Example: deleting the opening tag of pair X leaves its closing tag,
    // which is removed here.
    const QSet<QString> ids = m_deletedTagsIds.value_or(QSet<QString>());
    m_deletedTagsIds.reset();
    // The partners of the local tags that went; a pair deleted whole leaves nothing.
    if (FindReplaceTextView *field = fieldOf(view))
        removeTagsWithIds(ids, *field);
}

bool FindReplaceWindowController::textViewShouldChangeTextInRange(platform::TextView &view, Range range,
                                                                  const QString &)
{
    // Collects only while a delete is under way; the change itself is always allowed.
    if (m_deletedTagsIds && view.textStorage()) {
        for (const QString &id :
             TagsAnalysis::tagsIDsWithLocalScopeFromRange(view.textStorage()->attributedString(), range))
            m_deletedTagsIds->insert(id);
    }
    return true;
}

void FindReplaceWindowController::textViewDidChangeText(platform::TextView &)
{
    // Any edit in a field closes an open tag editor and refreshes the placeholders, button and
    // title.
    closeEditorPopover();
    updatePanelUI();
}

void FindReplaceWindowController::textViewClickedOnCell(platform::TextView &view, platform::TextAttachmentCell *cell,
                                                        const QRectF &rect, uint64_t)
{
    FindReplaceTextView *field = fieldOf(view);
    // The cell's attachment must be a ControlTag held by a shared_ptr; otherwise weak_from_this
    // gives an empty pointer and no editor opens.
    auto *attachment = cell ? dynamic_cast<ControlTag *>(cell->attachment()) : nullptr;
    const std::shared_ptr<ControlTag> tag = attachment ? attachment->weak_from_this().lock() : nullptr;
    TagEditingViewController *editor = tag ? tag->editingViewController() : nullptr;
    if (!field || !editor)
        return;
    closeEditorPopover();
    // Remembered so the editor's later remove and convert requests act on this field.
    m_lastClickedTextView = field;
    editor->setSpeechControlTag(tag);
    editor->setDelegate(this);
    // Tracked so the destructor can detach this object from every editor it served.
    m_editors.insert(editor);
    auto *content = dynamic_cast<platform::PopoverContentController *>(editor);
    // An editor that is not popover content gets the tag and delegate but no popover.
    if (!content)
        return;
    platform::Popover *popover = platform::PopoverContentController::present(*content, field->viewport(),
                                                                             rect.toAlignedRect(), m_manager.undoManager());
    m_popover = popover;
    editor->setPopover(popover);
}

void FindReplaceWindowController::closeEditorPopover()
{
    if (m_popover && m_popover->isVisible())
        m_popover->close();
}

// ---- Tag editors

void FindReplaceWindowController::tagEditingViewControllerNeedRemoveTagWithId(TagEditingViewController &,
                                                                               const QString &tagId)
{
    // With no field clicked yet there is nothing to remove.
    if (m_lastClickedTextView)
        removeTagsWithIds({tagId}, *m_lastClickedTextView);
}

void FindReplaceWindowController::tagEditingViewControllerNeedConvertTagToGlobal(TagEditingViewController &,
                                                                                 bool toGlobal, const QString &tagId)
{
    if (m_lastClickedTextView)
        FindReplaceFieldEdits(*m_lastClickedTextView, tagsStateDirector()).convertTagScope(toGlobal, tagId);
}

// ---- Tag state of the fields

void FindReplaceWindowController::tagsStateDirectorVisualPropertyDidChangeForTagWithId(TagsStateDirector &,
                                                                                       const QString &tagId)
{
    // Only the first field holding the id is refreshed.
    platform::TextStorage *storage = fieldTextStorageWithTagId(tagId);
    if (!storage)
        return;
    std::optional<uint64_t> first;
    uint64_t last = 0;
    // Example: a pair at 2 and 6 stops at 6 and marks {2, 5}; a global tag at 4 stops at once and
    // marks {4, 1}.
    TagsAnalysis::enumerateControlTags(storage->attributedString(), Range{0, storage->length()}, false,
                                       [&](const std::shared_ptr<ControlTag> &tag, uint64_t location, bool &stop) {
                                           if (tag->tagId() != tagId)
                                               return;
                                           tag->updateImage();
                                           if (!first)
                                               first = location;
                                           last = location;
                                           // A global tag, or the second tag of a pair, is the last.
                                           stop = tag->scopeType() == ControlTagScopeGlobal || *first != location;
                                       });
    // Reported as an attribute-only edit of that span, with a length change of 0.
    if (first)
        storage->edited(platform::TextStorage::EditedAttributes, Range{*first, last - *first + 1}, 0);
}

} // namespace orvane
