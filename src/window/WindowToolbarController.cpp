/*
 * Builds the document window's toolbar from an arrangement of item identifiers kept in the
 * settings, and routes every item's click and validation first to the window and then to the
 * application controller. Items are made fresh from identifiers each time the arrangement is
 * applied: plain items, segmented groups whose segments stand for sub-items, and a chapter pop-up
 * button. Saving an arrangement writes it to the settings and posts a notification that every
 * controller of this kind observes, so each rebuilds its toolbar, this one included. The
 * customization dialog is the only editor of the arrangement, and one is open at a time;
 * m_editModeState carries the edit-mode image across rebuilds.
 */
#include "window/WindowToolbarController.h"

#include "app/SettingsController.h"
#include "app/controller/AppController.h"
#include "document/Document.h"
#include "platform/appkit/CommandDispatcher.h"
#include "platform/appkit/MenuCommands.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "window/ChapterListMenu.h"
#include "window/MainWindowController.h"
#include "window/MainWindowCustomToolbar.h"
#include "window/PlayOrStopToolbarSegmentedControl.h"
#include "window/ToolbarCustomizationDialog.h"
#include "window/WindowCommandValidation.h"
#include "window/WindowImages.h"
#include "window/WindowReadingController.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QMainWindow>
#include <QMenu>
#include <QToolButton>

#include <cmath>

namespace orvane {

using platform::localized;
using V = WindowCommandValidation;

namespace {

// Side in pixels of a segment image; with 12 added it also sets the least width of a segment in a
// multi-segment group (30).
constexpr int SegmentImageSize = 18;

QString key(const char *text) { return QString::fromLatin1(text); }

// Null while no application controller exists; readers then fall back to the default arrangement
// and display mode, and setConfiguration saves nothing.
SettingsController *settings()
{
    AppController *app = AppController::appController();
    return app ? app->settingsController() : nullptr;
}

} // namespace

// The arrangement is applied at once so the toolbar has its items before the window shows it. The
// observer takes the notification from any sender, so a save made in another window rebuilds this
// toolbar as well.
WindowToolbarController::WindowToolbarController(MainWindowController &window) : QObject(&window), m_window(window)
{
    m_toolbar = new MainWindowCustomToolbar(ToolbarIdentifier);
    connect(m_toolbar, &MainWindowCustomToolbar::customizationRequested, this,
            &WindowToolbarController::runCustomizationPalette);
    applyStoredConfiguration();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, ConfigurationDidChangeNotification, nullptr, [this](const platform::Notification &) {
            applyStoredConfiguration();
        });
}

WindowToolbarController::~WindowToolbarController()
{
    // Unsubscribing first keeps a notification posted during teardown from rebuilding items on a
    // half-destroyed controller.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    delete m_dialog.data();
    // The toolbar's items point back here: they go first.
    if (m_toolbar && !m_toolbar->parent())
        delete m_toolbar.data();
    else if (m_toolbar)
        m_toolbar->setItems({});
}

MainWindowCustomToolbar *WindowToolbarController::toolbar() const { return m_toolbar; }

ToolbarCustomizationDialog *WindowToolbarController::customizationDialog() const { return m_dialog; }

QToolButton *WindowToolbarController::chapterListPopUpButton() const { return m_chapterButton; }

const QStringList &WindowToolbarController::defaultItemIdentifiers()
{
    // The arrangement used when the settings hold no item list; the insert-and-replace-tags item
    // is allowed but left out here.
    static const QStringList identifiers{V::PlayStopComplexItem, V::ParagraphComplexItem, V::ChapterListItem,
                                         MainWindowCustomToolbar::FlexibleSpaceItemIdentifier, V::ExportToiTunesItem,
                                         V::ToggleEditModeItem};
    return identifiers;
}

const QStringList &WindowToolbarController::allowedItemIdentifiers()
{
    // The whitelist that stored identifiers are filtered through, and the catalogue the
    // customization dialog offers.
    static const QStringList identifiers{MainWindowCustomToolbar::FlexibleSpaceItemIdentifier,
                                         MainWindowCustomToolbar::SpaceItemIdentifier,
                                         V::PlayStopComplexItem,
                                         V::ChapterListItem,
                                         V::ParagraphComplexItem,
                                         V::InsertReplaceTagsItem,
                                         V::ExportToiTunesItem,
                                         V::ToggleEditModeItem};
    return identifiers;
}

// Building items --------------------------------------------------------------------------------

MainWindowCustomToolbarItem *WindowToolbarController::toolbarItem(const QString &identifier, const QString &labelKey,
                                                                  const QString &paletteKey, const QString &toolTipKey,
                                                                  const ItemContent &content, const QString &action,
                                                                  QMenu *menu)
{
    // Content is either an icon or a widget; a widget slot holding null falls into the else
    // branch, which logs and yields null like a wrong alternative.
    MainWindowCustomToolbarItem *item = nullptr;
    if (const QIcon *image = std::get_if<QIcon>(&content)) {
        item = new MainWindowCustomToolbarItem(identifier);
        item->setImage(*image);
    } else if (QWidget *const *view = std::get_if<QWidget *>(&content); view && *view) {
        item = new MainWindowCustomToolbarItem(identifier);
        item->setView(*view);
    } else {
        OV_LOG(QStringLiteral("Invalid itemContent for toolbarItem with identifier: '%1'.").arg(identifier));
        return nullptr;
    }
    // An empty key yields an empty string instead of a lookup, so a group or item can go without a
    // label, palette label or tool tip.
    item->setLabel(labelKey.isEmpty() ? QString() : localized(labelKey));
    item->setPaletteLabel(paletteKey.isEmpty() ? QString() : localized(paletteKey));
    item->setToolTip(toolTipKey.isEmpty() ? QString() : localized(toolTipKey));
    item->setTarget(this);
    item->setValidator(this);
    item->setAction(action);
    // A click is checked through the same validateUserInterfaceItem that menus use, by wrapping
    // the item's command in a throwaway action; the command runs only when that check passes.
    item->setActionHandler([this](MainWindowCustomToolbarItem &it, QObject *sender) {
        QAction probe(QString(), nullptr);
        platform::MenuCommands::setCommand(&probe, it.action());
        if (validateUserInterfaceItem(&probe))
            performCommand(it.action(), sender);
    });
    // The menu form: the item as a menu item, for the overflow menu and validation.
    QAction *menuForm = platform::MenuCommands::makeAction(item->label(), action, item);
    if (menu)
        menuForm->setMenu(menu);
    item->setMenuFormRepresentation(menuForm);
    menuForm->setParent(nullptr);
    return item;
}

MainWindowCustomToolbarItemGroup *
WindowToolbarController::toolbarItemGroup(const QString &identifier, SegmentedControl *control,
                                          const QList<MainWindowCustomToolbarItem *> &subitems)
{
    auto *group = new MainWindowCustomToolbarItemGroup(identifier);
    // Without a control or without sub-items the group gets no view and only carries its
    // sub-items.
    if (control && !subitems.isEmpty()) {
        const QSize imageSize(SegmentImageSize, SegmentImageSize);
        if (subitems.size() == 1) {
            MainWindowCustomToolbarItem *sub = subitems.first();
            // With one sub-item the segment count is left as the control has it; the width comes
            // from the sub-item's view when it has one, else segment 0 keeps its current width.
            const double width = sub->view() ? sub->view()->sizeHint().width() : control->widthForSegment(0);
            control->setWidth(width, 0);
            control->setToolTip(sub->toolTip(), 0);
            control->setImage(sub->image(), 0);
        } else {
            // Every segment as wide as the widest sub-item label.
            const QFontMetricsF metrics(QApplication::font());
            // For example labels measuring 41.3 and 27.0 give 41.3, which beats the 30 minimum and
            // is rounded up, so every segment gets width 42.
            double width = 0;
            for (const MainWindowCustomToolbarItem *sub : subitems)
                width = std::max(width, metrics.horizontalAdvance(sub->label()));
            width = std::max(width, double(imageSize.width() + 12));
            control->setSegmentCount(int(subitems.size()));
            for (int i = 0; i < subitems.size(); ++i) {
                control->setWidth(std::ceil(width), i);
                control->setToolTip(subitems[i]->toolTip(), i);
                control->setImage(subitems[i]->image(), i);
            }
        }
        group->setView(control);
    }
    group->setTarget(this);
    group->setValidator(this);
    group->setSubitems(subitems);
    return group;
}

MainWindowCustomToolbarItem *WindowToolbarController::chapterListItem()
{
    // The button's menu is built empty and filled on each opening from the main document's real
    // text storage, so it reflects chapters added since.
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("chapterListPopUpButton"));
    button->setIcon(WindowImages::icon(QStringLiteral("chapterList")));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("chapterListMenu"));
    button->setMenu(menu);
    // The list is made each time it opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        Document *document = m_window.mainDocument();
        // With no main document the menu opens with whatever entries it last held.
        if (!document)
            return;
        ChapterListMenu::rebuild(*menu, document->textStorage().realStorage(),
                                 WindowImages::icon(QStringLiteral("chapter")), [this](uint64_t location) {
                                     // Choosing a chapter hands its text location to the reading
                                     // controller.
                                     m_window.readingController()->chapterListPopUpButtonDidPopUp(location);
                                 });
    });
    MainWindowCustomToolbarItem *item =
        toolbarItem(V::ChapterListItem, key("ChapterListToolbarItemLabel"), key("ChapterListToolbarItemPaletteLabel"),
                    key("ChapterListToolbarItemTooltip"), button, key("chapterListPopUpButtonDidPopUp:"));
    // The menu form made by toolbarItem is replaced by one with its own command that opens the
    // same chapter menu, so the overflow menu shows the chapter list instead of running the
    // button's command.
    auto *menuForm = platform::MenuCommands::makeAction(localized(key("ChapterListToolbarItemLabel")),
                                                        key("chapterListPopUpMenuWillPopUp:"), nullptr);
    menuForm->setMenu(menu);
    item->setMenuFormRepresentation(menuForm);
    // Each build replaces the remembered button; only the latest one is returned by
    // chapterListPopUpButton.
    m_chapterButton = button;
    return item;
}

MainWindowCustomToolbarItem *WindowToolbarController::itemForItemIdentifier(const QString &identifier)
{
    // Space identifiers become bare items with no content, target or action.
    if (identifier == MainWindowCustomToolbar::FlexibleSpaceItemIdentifier ||
        identifier == MainWindowCustomToolbar::SpaceItemIdentifier)
        return new MainWindowCustomToolbarItem(identifier);
    if (identifier == V::PlayStopComplexItem) {
        auto *control = new PlayOrStopToolbarSegmentedControl;
        control->setObjectName(QStringLiteral("playOrStopSegmentedControl"));
        control->setDelegate(m_window.readingController());
        // A segment activated from the keyboard or menu reaches the reading controller together
        // with the control, whose segments follow the sub-item order: 0 rewind, 1 play or stop, 2
        // forward.
        connect(control, &SegmentedControl::activated, this, [this, control](int segment) {
            m_window.readingController()->segmentedControlDidClicked(*control, segment);
        });
        QList<MainWindowCustomToolbarItem *> subitems{
            toolbarItem(V::RewindItem, key("RewindToolbarItemLabel"), key("RewindToolbarItemPaletteLabel"),
                        key("RewindToolbarItemTooltip"), WindowImages::icon(key("rewind")), key("rewindComplexClicked:")),
            toolbarItem(V::PlayOrStopItem, key("PlayToolbarItemLabel"), key("PlayToolbarItemPaletteLabel"),
                        key("PlayToolbarItemTooltip"), WindowImages::icon(key("play")),
                        key("playOrStopSpeechComplexClicked:")),
            toolbarItem(V::ForwardItem, key("ForwardToolbarItemLabel"), key("ForwardToolbarItemPaletteLabel"),
                        key("ForwardToolbarItemTooltip"), WindowImages::icon(key("forward")),
                        key("forwardComplexClicked:")),
        };
        MainWindowCustomToolbarItemGroup *group = toolbarItemGroup(identifier, control, subitems);
        group->setAction(key("segmentedControlDidClicked:"));
        group->setPaletteLabel(localized(key("PlayStopComplexToolbarItemPaletteLabel")));
        // The last item to go into the overflow menu.
        group->setVisibilityPriority(1000);
        return group;
    }
    if (identifier == V::ParagraphComplexItem) {
        auto *control = new SegmentedControl;
        control->setObjectName(QStringLiteral("paragraphSegmentedControl"));
        auto run = [this](int segment) {
            // Segment 0 goes to the previous paragraph and 1 to the next; any other index is
            // ignored.
            if (segment == 0)
                m_window.readingController()->gotoPreviousParagraph();
            else if (segment == 1)
                m_window.readingController()->gotoNextParagraph();
        };
        connect(control, &SegmentedControl::segmentClicked, this, run);
        connect(control, &SegmentedControl::activated, this, run);
        QList<MainWindowCustomToolbarItem *> subitems{
            toolbarItem(V::GotoPrevParagraphItem, key("GotoPrevParagraphToolbarItemLabel"),
                        key("GotoPrevParagraphToolbarItemPaletteLabel"), key("GotoPrevParagraphToolbarItemTooltip"),
                        WindowImages::icon(key("prevParagraph")), key("gotoPreviousParagraph:")),
            toolbarItem(V::GotoNextParagraphItem, key("GotoNextParagraphToolbarItemLabel"),
                        key("GotoNextParagraphToolbarItemPaletteLabel"), key("GotoNextParagraphToolbarItemTooltip"),
                        WindowImages::icon(key("nextParagraph")), key("gotoNextParagraph:")),
        };
        MainWindowCustomToolbarItemGroup *group = toolbarItemGroup(identifier, control, subitems);
        group->setAction(key("paragraphComplexToolbarItemClicked:"));
        group->setLabel(localized(key("ComplexParagraphToolbarItemLabel")));
        group->setPaletteLabel(localized(key("ComplexParagraphToolbarItemPaletteLabel")));
        group->setToolTip(localized(key("ComplexParagraphToolbarItemTooltip")));
        // The images speak for themselves; assistive technologies get the menu titles.
        control->setAccessibleDescription(localized(key("GotoPrevParagraphMenuItemTitle")) + QStringLiteral(", ") +
                                          localized(key("GotoNextParagraphMenuItemTitle")));
        return group;
    }
    if (identifier == V::ChapterListItem)
        return chapterListItem();
    if (identifier == V::ExportToiTunesItem)
        return toolbarItem(identifier, key("ExportToiTunesToolbarItemLabel"), key("ExportToiTunesToolbarItemPaletteLabel"),
                           key("ExportToiTunesToolbarItemTooltip"), WindowImages::icon(key("exportToPlayer")),
                           key("exportDocumentToiTunesAction:"));
    if (identifier == V::ToggleEditModeItem)
        return toolbarItem(identifier, key("TextEditModeToolbarItemLabel"), key("TextEditModeToolbarItemPaletteLabel"),
                           key("TextEditModeToolbarItemTooltip"),
                           WindowImages::icon(m_editModeState ? key("toggleEditModeOnState") : key("toggleEditModeOffState")),
                           key("showOrHideTextEditingModeToolbar:"));
    if (identifier == V::InsertReplaceTagsItem)
        return toolbarItem(identifier, key("InsertReplaceTagsToolbarItemLabel"),
                           key("InsertReplaceTagsToolbarItemPaletteLabel"), key("InsertReplaceTagsToolbarItemTooltip"),
                           WindowImages::icon(key("insertReplaceTags")), key("showInsertAndReplaceTagsWindow:"));
    // Unknown identifiers yield null, which applyStoredConfiguration skips.
    return nullptr;
}

// Arrangement -----------------------------------------------------------------------------------

QStringList WindowToolbarController::storedItemIdentifiers()
{
    SettingsController *store = settings();
    const QVariantMap stored = store ? store->userDefaultsObjectForKey(ConfigurationKey).toMap() : QVariantMap();
    // Only a missing key falls back to the defaults; a stored empty list gives an empty toolbar.
    if (!stored.contains(ItemIdentifiersKey))
        return defaultItemIdentifiers();
    QStringList identifiers;
    // Spaces may repeat, other items appear once, in stored order. For example [PlayStop, Space,
    // Space, PlayStop, Unknown] becomes [PlayStop, Space, Space].
    for (const QVariant &value : stored.value(ItemIdentifiersKey).toList()) {
        const QString identifier = value.toString();
        const bool space = identifier == MainWindowCustomToolbar::FlexibleSpaceItemIdentifier ||
                           identifier == MainWindowCustomToolbar::SpaceItemIdentifier;
        // Items of another version, or twice over, are left out.
        if (allowedItemIdentifiers().contains(identifier) && (space || !identifiers.contains(identifier)))
            identifiers << identifier;
    }
    return identifiers;
}

int WindowToolbarController::storedDisplayMode()
{
    SettingsController *store = settings();
    const QVariantMap stored = store ? store->userDefaultsObjectForKey(ConfigurationKey).toMap() : QVariantMap();
    // A missing or non-numeric value leaves ok false; it and any number outside the
    // default-to-label-only range fall back to icon and label.
    bool ok = false;
    const int mode = stored.value(DisplayModeKey).toInt(&ok);
    return ok && mode >= MainWindowCustomToolbar::DisplayModeDefault && mode <= MainWindowCustomToolbar::DisplayModeLabelOnly
               ? mode
               : int(MainWindowCustomToolbar::DisplayModeIconAndLabel);
}

void WindowToolbarController::applyStoredConfiguration()
{
    if (!m_toolbar)
        return;
    // Every item is built anew and setItems replaces the whole set, so identifiers stored twice
    // for spaces give separate items.
    QList<MainWindowCustomToolbarItem *> items;
    for (const QString &identifier : storedItemIdentifiers()) {
        if (MainWindowCustomToolbarItem *item = itemForItemIdentifier(identifier))
            items << item;
    }
    m_toolbar->setItems(items);
    m_toolbar->setDisplayMode(storedDisplayMode());
}

void WindowToolbarController::setConfiguration(const QStringList &identifiers, int displayMode)
{
    if (SettingsController *store = settings()) {
        QVariantList list;
        for (const QString &identifier : identifiers)
            list << identifier;
        // Items and display mode are written together as one map under one key, so a reader never
        // sees one updated without the other.
        store->setDefaultsObject(QVariantMap{{ItemIdentifiersKey, list}, {DisplayModeKey, displayMode}},
                                 ConfigurationKey);
    }
    // Every document window's toolbar follows, this one among them.
    platform::NotificationCenter::defaultCenter().post(ConfigurationDidChangeNotification);
}

QString WindowToolbarController::paletteLabelFor(const QString &identifier)
{
    static const QHash<QString, const char *> keys{
        {MainWindowCustomToolbar::FlexibleSpaceItemIdentifier, "FlexibleSpaceToolbarItemPaletteLabel"},
        {MainWindowCustomToolbar::SpaceItemIdentifier, "SpaceToolbarItemPaletteLabel"},
        {V::PlayStopComplexItem, "PlayStopComplexToolbarItemPaletteLabel"},
        {V::ChapterListItem, "ChapterListToolbarItemPaletteLabel"},
        {V::ParagraphComplexItem, "ComplexParagraphToolbarItemPaletteLabel"},
        {V::InsertReplaceTagsItem, "InsertReplaceTagsToolbarItemPaletteLabel"},
        {V::ExportToiTunesItem, "ExportToiTunesToolbarItemPaletteLabel"},
        {V::ToggleEditModeItem, "TextEditModeToolbarItemPaletteLabel"},
    };
    const char *paletteKey = keys.value(identifier, nullptr);
    // An identifier without a key is shown as itself.
    return paletteKey ? localized(QString::fromLatin1(paletteKey)) : identifier;
}

QIcon WindowToolbarController::imageFor(const QString &identifier)
{
    static const QHash<QString, const char *> names{
        {V::PlayStopComplexItem, "play"},          {V::ChapterListItem, "chapterList"},
        {V::ParagraphComplexItem, "nextParagraph"}, {V::InsertReplaceTagsItem, "insertReplaceTags"},
        {V::ExportToiTunesItem, "exportToPlayer"},  {V::ToggleEditModeItem, "toggleEditModeOffState"},
    };
    // Spaces have no entry and get an empty icon; the edit-mode item is always offered with its
    // off-state image.
    const char *name = names.value(identifier, nullptr);
    return name ? WindowImages::icon(QString::fromLatin1(name)) : QIcon();
}

void WindowToolbarController::runCustomizationPalette()
{
    // A second request while a dialog is open does nothing, as does one after the toolbar is gone.
    if (m_dialog || !m_toolbar)
        return;
    ToolbarCustomizationDialog::Catalogue catalogue{allowedItemIdentifiers(), defaultItemIdentifiers(),
                                                    &WindowToolbarController::paletteLabelFor,
                                                    &WindowToolbarController::imageFor};
    m_dialog = new ToolbarCustomizationDialog(catalogue, m_toolbar->itemIdentifiers(), m_toolbar->displayMode(),
                                              m_window.window());
    // The dialog deletes itself on close, which empties the guarded m_dialog pointer and lets a
    // later request open a new one.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QDialog::accepted, this, [this] {
        // Acceptance saves through setConfiguration, so the new arrangement reaches this toolbar
        // by the notification, not directly.
        if (m_dialog)
            setConfiguration(m_dialog->itemIdentifiers(), m_dialog->displayMode());
    });
    m_dialog->open();
}

// Validation ------------------------------------------------------------------------------------

void WindowToolbarController::validateVisibleItems()
{
    if (m_toolbar)
        m_toolbar->validateVisibleItems();
}

void WindowToolbarController::updateToolbarItems()
{
    // Open pop-up menus are closed innermost first; if closing leaves the same menu active the
    // loop stops rather than spin forever.
    while (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        menu->close();
        if (QApplication::activePopupWidget() == menu)
            break;
    }
    // An open customization dialog is rejected, so its unsaved arrangement is discarded.
    if (m_dialog)
        m_dialog->reject();
    validateVisibleItems();
}

void WindowToolbarController::setEditModeButtonState(bool editing)
{
    // The state is kept even when the item is absent, so an item built later picks up the matching
    // image.
    m_editModeState = editing;
    if (MainWindowCustomToolbarItem *item = m_toolbar ? m_toolbar->itemWithIdentifier(V::ToggleEditModeItem) : nullptr)
        item->setImage(WindowImages::icon(editing ? key("toggleEditModeOnState") : key("toggleEditModeOffState")));
}

bool WindowToolbarController::respondsToCommand(const QString &command) const
{
    // The window answers first and the application controller second, the same order
    // performCommand uses.
    if (m_window.respondsToCommand(command))
        return true;
    AppController *app = AppController::appController();
    return app && app->respondsToCommand(command);
}

bool WindowToolbarController::validateUserInterfaceItem(QAction *item)
{
    const QString command = platform::MenuCommands::command(item);
    // While the panels move, every item waits.
    if (m_window.isAnimationInProgress())
        return false;
    if (m_window.respondsToCommand(command))
        return m_window.validateUserInterfaceItem(item);
    AppController *app = AppController::appController();
    // Without an application controller, or when it does not respond, the item is disabled.
    return app && app->respondsToCommand(command) && app->validateUserInterfaceItem(item);
}

void WindowToolbarController::performCommand(const QString &command, QObject *sender)
{
    if (m_window.respondsToCommand(command)) {
        m_window.performCommand(command, sender);
        return;
    }
    // A command that neither the window nor the application answers is dropped without notice.
    if (AppController *app = AppController::appController(); app && app->respondsToCommand(command))
        app->performCommand(command, sender);
}

bool WindowToolbarController::validateToolbarItem(MainWindowCustomToolbarItem &item)
{
    if (m_window.isAnimationInProgress())
        return false;
    // An item nobody answers for stays disabled.
    if (!item.action().isEmpty() && !respondsToCommand(item.action()))
        return false;
    return m_window.commandValidation()->validateToolbarItem(item);
}

} // namespace orvane
