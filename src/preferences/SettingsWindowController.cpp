/*
 * Builds and runs the preferences window: a main window whose central widget stacks five tab pages
 * above a help row, under a toolbar whose exclusive actions select four of them. Every tab change
 * goes through selectTabViewItemWithIdentifier and then updateTabViewWithTabViewItem, which stops
 * a playing Languages sample, sizes the window from the static tab table, refreshes the page from
 * the settings store and re-checks the toolbar item. The shared instance is made lazily from the
 * services kept by setSharedServices. An event filter on the window turns activation, deactivation
 * and close into the password check, the end of editing, and the saving of the window's position.
 */
#include "SettingsWindowController.h"

#include "LanguageSpeechSettingsBox.h"
#include "LanguagesTab.h"
#include "PasswordSheetRunner.h"
#include "ReadingTab.h"
#include "RestrictionsTab.h"
#include "ShortcutsTab.h"
#include "app/SettingsController.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QMainWindow>
#include <QScreen>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace orvane {

using platform::localized;

namespace {

// One row of the tab table: identifier, icon file name, localization keys of the toolbar label and
// tooltip, the least content height in pixels, and the anchor the help button opens.
struct TabInfo {
    QString identifier;
    QString image;
    QString labelKey;
    QString tooltipKey;
    int height;
    QString helpAnchor;
};

// Built on first call and never changed, so the pointers tabInfo returns into it stay valid for
// the whole process.
const std::vector<TabInfo> &tabTable()
{
    static const std::vector<TabInfo> table{
        {SettingsWindowController::LanguagesItemIdentifier, QStringLiteral("ToolbarLanguagesIcon"),
         QStringLiteral("LanguagesToolbarItemLabel"), QStringLiteral("LanguagesToolbarItemTooltip"), 355,
         QStringLiteral("cat-preferences-page-languages")},
        {SettingsWindowController::ReadingItemIdentifier, QStringLiteral("ToolbarReadingIcon"),
         QStringLiteral("ReadingToolbarItemLabel"), QStringLiteral("ReadingToolbarItemTooltip"), 284,
         QStringLiteral("cat-preferences-page-reading")},
        {SettingsWindowController::ShortcutsItemIdentifier, QStringLiteral("ToolbarShortcutsIcon"),
         QStringLiteral("ShortcutsToolbarItemLabel"), QStringLiteral("ShortcutsToolbarItemTooltip"), 324,
         QStringLiteral("cat-preferences-page-shortcuts")},
        {SettingsWindowController::RestrictionsItemIdentifier, QStringLiteral("ToolbarRestrictionsIcon"),
         QStringLiteral("RestrictionsToolbarItemLabel"), QStringLiteral("RestrictionsToolbarItemTooltip"), 170,
         QStringLiteral("cat-preferences-page-restrictions")},
        {SettingsWindowController::WritingItemIdentifier, QStringLiteral("ToolbarWritingIcon"),
         QStringLiteral("WritingToolbarItemLabel"), QStringLiteral("WritingToolbarItemTooltip"), 365,
         QStringLiteral("cat-preferences-page-writing")},
    };
    return table;
}

// A linear search; null for any identifier without a row, an empty one included, which is how the
// size, help and validation lookups detect an unknown tab.
const TabInfo *tabInfo(const QString &identifier)
{
    for (const TabInfo &info : tabTable()) {
        if (info.identifier == identifier)
            return &info;
    }
    return nullptr;
}

// Empty until setSharedServices; it is read only when the instance is made, so services given
// after that do not reach the existing controller.
std::optional<PreferencesServices> &sharedServices()
{
    static std::optional<PreferencesServices> services;
    return services;
}

// The QPointer turns null when the controller is deleted, so a later sharedController call makes a
// new one.
QPointer<SettingsWindowController> &sharedInstance()
{
    static QPointer<SettingsWindowController> instance;
    return instance;
}

} // namespace

void SettingsWindowController::setSharedServices(PreferencesServices services)
{
    sharedServices() = std::move(services);
}

SettingsWindowController *SettingsWindowController::sharedController()
{
    QPointer<SettingsWindowController> &instance = sharedInstance();
    if (!instance) {
        const std::optional<PreferencesServices> &services = sharedServices();
        // The constructor asserts both of these, so a missing one is refused here with a log line
        // instead.
        if (!services || !services->settings || !services->voices) {
            OV_LOG(QStringLiteral("The preferences window has no settings store or voices manager."));
            return nullptr;
        }
        // The services are passed by value, so the controller keeps its own copy of them.
        instance = new SettingsWindowController(*services);
        // Kept until the application quits; its window goes with it.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, instance.data(), [] { delete sharedInstance().data(); });
    }
    return instance;
}

// The stack's first page, Languages, is current after building, so the first update fits the
// window to Languages and checks its toolbar item.
SettingsWindowController::SettingsWindowController(PreferencesServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    Q_ASSERT(m_services.settings && m_services.voices);
    buildWindow();
    updateTabViewWithTabViewItem();
}

// The filter is removed first so that the window's own teardown no longer calls into this
// controller; the position is saved only while the window is shown, since a close has already
// saved it.
SettingsWindowController::~SettingsWindowController()
{
    if (m_window) {
        m_window->removeEventFilter(this);
        if (m_window->isVisible())
            saveFrame();
    }
    delete m_window; // its tabs stop a playing sample and leave the notification centre
}

void SettingsWindowController::buildWindow()
{
    m_window = new QMainWindow;
    m_window->setObjectName(windowNibName());
    // Closing this window must not end the application, even when it is the last window shown.
    m_window->setAttribute(Qt::WA_QuitOnClose, false);
    m_window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    m_window->setWindowFlag(Qt::WindowMinimizeButtonHint, false);

    auto *central = new QWidget(m_window);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabView = new QStackedWidget(central);
    layout->addWidget(m_tabView, 1);
    auto *helpRow = new QHBoxLayout;
    helpRow->setContentsMargins(10, 0, 10, 8);
    helpRow->addStretch(1);
    m_helpButton = new QToolButton(central);
    m_helpButton->setText(QStringLiteral("?"));
    m_helpButton->setToolTip(localized(QStringLiteral("HelpButtonTooltip")));
    // The help button is shown only when the services carry a help callback.
    m_helpButton->setVisible(bool(m_services.showHelp));
    helpRow->addWidget(m_helpButton);
    layout->addLayout(helpRow);
    m_window->setCentralWidget(central);
    connect(m_helpButton, &QToolButton::clicked, this, &SettingsWindowController::helpButtonDidClickedAction);

    m_languagesTab = new LanguagesTab(m_services, LanguagesTab::Layout::Table, m_tabView);
    // The Reading tab gets a test for being the shown tab, the Shortcuts tab a callback that
    // refits and refreshes the current tab, and the Restrictions tab the lazily made password
    // sheet runner.
    m_readingTab = new ReadingTab(
        m_services, [this] { return selectedTabIdentifier() == ReadingItemIdentifier; }, m_tabView);
    m_shortcutsTab = new ShortcutsTab(m_services, [this] { updateCurrentTabView(); }, m_tabView);
    m_restrictionsTab =
        new RestrictionsTab(m_services, [this]() -> PasswordSheetRunner & { return passwordSheets(); }, m_tabView);
    // Writing gets an empty page so that its identifier still has a stack index.
    m_writingTab = new QWidget(m_tabView);
    const std::pair<QString, QWidget *> pages[] = {{LanguagesItemIdentifier, m_languagesTab},
                                                   {ReadingItemIdentifier, m_readingTab},
                                                   {ShortcutsItemIdentifier, m_shortcutsTab},
                                                   {RestrictionsItemIdentifier, m_restrictionsTab},
                                                   {WritingItemIdentifier, m_writingTab}};
    // Pages are added in the same order as m_tabIdentifiers, so a stack index is also an index
    // into that list; selectedTabIdentifier depends on this.
    for (const auto &[identifier, page] : pages) {
        page->setObjectName(identifier);
        m_tabView->addWidget(page);
        m_tabIdentifiers << identifier;
    }
    buildToolbar();
    // The platform's Close Window command.
    auto *close = new QAction(m_window);
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, m_window, &QWidget::close);
    m_window->addAction(close);
    // The filter is installed last, once every tab it calls into exists.
    m_window->installEventFilter(this);
}

// One checkable action per toolbar identifier, in an exclusive group so at most one is checked;
// each action's object name is its identifier, which toolbarItem and selectedToolbarItemIdentifier
// search by. The toolbar cannot be moved, floated, hidden or given a context menu.
void SettingsWindowController::buildToolbar()
{
    m_toolbar = new QToolBar(m_window);
    m_toolbar->setObjectName(QStringLiteral("PreferencesToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(32, 32));
    m_toolbar->toggleViewAction()->setEnabled(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolbarGroup = new QActionGroup(m_toolbar);
    m_toolbarGroup->setExclusive(true);
    for (const QString &identifier : toolbarItemIdentifiers()) {
        const TabInfo *info = tabInfo(identifier);
        // For Reading this loads ":/images/preferences/ToolbarReadingIcon.svg"; info is not null
        // since each toolbar identifier has a table row.
        auto *item = new QAction(QIcon(QStringLiteral(":/images/preferences/%1.svg").arg(info->image)),
                                 localized(info->labelKey), m_toolbarGroup);
        item->setObjectName(identifier);
        item->setToolTip(localized(info->tooltipKey));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, identifier] { toolbarItemDidClickedAction(identifier); });
        m_toolbar->addAction(item);
    }
    m_window->addToolBar(Qt::TopToolBarArea, m_toolbar);
}

// Writing is left out, so it has a page but no toolbar item.
QStringList SettingsWindowController::toolbarItemIdentifiers()
{
    return {LanguagesItemIdentifier, ReadingItemIdentifier, ShortcutsItemIdentifier, RestrictionsItemIdentifier};
}

// True for all five table identifiers, Writing included.
bool SettingsWindowController::validateToolbarItem(const QString &identifier)
{
    return tabInfo(identifier) != nullptr;
}

QAction *SettingsWindowController::toolbarItem(const QString &identifier) const
{
    for (QAction *item : m_toolbarGroup->actions()) {
        if (item->objectName() == identifier)
            return item;
    }
    return nullptr;
}

QString SettingsWindowController::selectedToolbarItemIdentifier() const
{
    // Empty when no item is checked, as while Writing is shown.
    QAction *checked = m_toolbarGroup->checkedAction();
    return checked ? checked->objectName() : QString();
}

QString SettingsWindowController::selectedTabIdentifier() const
{
    // An index outside the list, or no tab view, gives an empty string, which callers take as no
    // tab.
    const int index = m_tabView ? m_tabView->currentIndex() : -1;
    return index >= 0 && index < m_tabIdentifiers.size() ? m_tabIdentifiers.at(index) : QString();
}

// The saved position is applied only on the first show; the restored flag is cleared so the next
// activation does not repeat the check run below.
void SettingsWindowController::showWindow()
{
    m_isWindowRestored = false;
    if (!m_frameRestored)
        restoreFrame();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // A check already asking (a second Preferences command meanwhile) is not repeated.
    if (m_checkingPassword)
        return;
    // The check may switch to Restrictions or close the window; the update then fits and refreshes
    // whichever tab is selected.
    checkForPreferencesPassword();
    updateTabViewWithTabViewItem();
}

void SettingsWindowController::updateCurrentTabView()
{
    updateTabViewWithTabViewItem();
}

void SettingsWindowController::toolbarItemDidClickedAction(const QString &identifier)
{
    selectTabViewItemWithIdentifier(identifier);
    // Only a user's click emits this; selections by restoring or by the password check do not.
    emit restorableStateChanged();
}

// Unknown identifiers are ignored; the Shortcuts recorders are released only on a real change,
// while that tab is still current, and the refresh runs even when the tab was already selected.
void SettingsWindowController::selectTabViewItemWithIdentifier(const QString &identifier)
{
    const int index = m_tabIdentifiers.indexOf(identifier);
    if (index < 0)
        return;
    if (index != m_tabView->currentIndex()) {
        // Leaving the Shortcuts tab ends any recording there without storing it.
        if (selectedTabIdentifier() == ShortcutsItemIdentifier)
            m_shortcutsTab->releaseRecorders();
        m_tabView->setCurrentIndex(index);
    }
    updateTabViewWithTabViewItem(identifier);
}

void SettingsWindowController::updateTabViewWithTabViewItem(const QString &requested)
{
    const QString identifier = requested.isEmpty() ? selectedTabIdentifier() : requested;
    LanguageSpeechSettingsBox *box = m_languagesTab->settingsBox();
    // With a sample playing and another tab requested, a non-zero stop status ends the whole
    // update: no resize, no refresh, no toolbar change; a missing or zero status lets it go on.
    if (identifier != LanguagesItemIdentifier && box->isSamplePlaying()) {
        const std::optional<int> status = box->stopSample();
        if (status && *status != 0)
            return; // logged by the box; the window keeps its size
    }
    fitWindowToContentSize(windowContentSizeForTabWithIdentifier(identifier));
    refreshTab(identifier);
    // The toolbar follows the tab actually shown, which differs from the requested identifier when
    // the caller named a tab not selected.
    const QString selected = selectedTabIdentifier();
    if (QAction *item = toolbarItem(selected)) {
        item->setChecked(true);
        m_window->setWindowTitle(item->text());
    } else if (QAction *checked = m_toolbarGroup->checkedAction()) {
        checked->setChecked(false);
    }
}

// Example: Restrictions has 170; if its page needs at least 190 and the visible help button's hint
// is 22 high, the help row adds 30 and the result is 675 by max(170, 220) = 220, or 675 by 198
// without the button.
QSize SettingsWindowController::windowContentSizeForTabWithIdentifier(const QString &identifier) const
{
    const TabInfo *info = tabInfo(identifier);
    // For an unknown identifier the current frame size is returned unchanged, frame included.
    if (!info)
        return m_window->frameGeometry().size();
    int height = info->height;
    // Larger desktop fonts may need more room than the tab's height.
    const int index = m_tabIdentifiers.indexOf(identifier);
    if (QWidget *page = index >= 0 ? m_tabView->widget(index) : nullptr) {
        // The 8 is the help row's bottom margin; isVisibleTo gives the right answer even before
        // the window is shown.
        const int helpRow = m_helpButton->isVisibleTo(m_window) ? m_helpButton->sizeHint().height() + 8 : 8;
        height = qMax(height, page->minimumSizeHint().height() + helpRow);
    }
    return {ContentWidth, height};
}

// The central widget and then the window are fixed to size, so the user cannot resize the window;
// nothing happens when the central widget already has this size as both size and minimum.
void SettingsWindowController::fitWindowToContentSize(const QSize &contentSize)
{
    QWidget *central = m_window->centralWidget();
    if (central->size() == contentSize && central->minimumSize() == contentSize)
        return;
    // The position is read before resizing and put back if the resize moved the shown window, so
    // the top-left corner stays where it was.
    const QPoint topLeft = m_window->pos();
    central->setFixedSize(contentSize);
    m_window->setFixedSize(m_window->sizeHint());
    // The top edge stays where it was.
    if (m_window->isVisible() && m_window->pos() != topLeft)
        m_window->move(topLeft);
}

// Only the named page is refreshed from the settings store; Writing and unknown identifiers do
// nothing.
void SettingsWindowController::refreshTab(const QString &identifier)
{
    if (identifier == LanguagesItemIdentifier)
        m_languagesTab->updateLanguageTabView();
    else if (identifier == ReadingItemIdentifier)
        m_readingTab->updateReadingTabView();
    else if (identifier == ShortcutsItemIdentifier)
        m_shortcutsTab->updateHotKeysTabView();
    else if (identifier == RestrictionsItemIdentifier)
        m_restrictionsTab->updateRestrictionsTabView();
    // The Writing tab has nothing to refresh.
}

void SettingsWindowController::helpButtonDidClickedAction()
{
    // For Shortcuts this opens the help book at "cat-preferences-page-shortcuts"; nothing happens
    // without a table row or a help callback.
    const TabInfo *info = tabInfo(selectedTabIdentifier());
    if (info && m_services.showHelp)
        m_services.showHelp(HelpBook, info->helpAnchor);
}

// A runner given here is used instead of the default that passwordSheets would make.
void SettingsWindowController::setPasswordSheetRunner(std::unique_ptr<PasswordSheetRunner> runner)
{
    m_passwordSheets = std::move(runner);
}

// Made on first use; the Restrictions tab reaches it through a callback, so both share this one
// runner.
PasswordSheetRunner &SettingsWindowController::passwordSheets()
{
    if (!m_passwordSheets)
        m_passwordSheets = std::make_unique<PasswordSheetRunner>();
    return *m_passwordSheets;
}

void SettingsWindowController::checkForPreferencesPassword()
{
    SettingsController &settings = *m_services.settings;
    // An empty password is no password: there is nothing to check then.
    if (m_checkingPassword || !settings.isPasswordProtectionEnabled() || !settings.hasPreferencesPassword())
        return;
    // The flag stays set until runUnlockSheet returns, so a showWindow or another check reached
    // meanwhile skips asking again.
    m_checkingPassword = true;
    // The Restrictions tab is shown behind the sheet.
    selectTabViewItemWithIdentifier(RestrictionsItemIdentifier);
    // Each candidate is checked by the settings store; the reference capture holds because
    // settings outlives this call.
    const EnterPasswordWindowController::Result result = passwordSheets().runUnlockSheet(
        m_window, [&settings](const QString &candidate) { return settings.checkPreferencesPassword(candidate); },
        m_services.installation, m_services.showHelp);
    m_checkingPassword = false;
    switch (result) {
    case EnterPasswordWindowController::Result::Cancelled:
        // Closing goes through the close event, which stops the sample and saves the position.
        m_window->close();
        break;
    case EnterPasswordWindowController::Result::RecoveryCode:
        // The recovery code turns the lock off and clears the password, then the tab is reloaded
        // so its boxes show the lock as off.
        settings.setIsPasswordProtectionEnabled(false);
        settings.setPreferencesPassword(QString());
        m_restrictionsTab->updateRestrictionsTabView();
        break;
    case EnterPasswordWindowController::Result::Password:
        break;
    }
}

void SettingsWindowController::windowDidResign()
{
    // On deactivation an edit in the Languages box is ended, or the Reading colour wells are
    // deactivated, by the shown tab.
    const QString identifier = selectedTabIdentifier();
    if (identifier == LanguagesItemIdentifier)
        m_languagesTab->settingsBox()->endEditing();
    else if (identifier == ReadingItemIdentifier)
        m_readingTab->deactivateColorWells();
}

void SettingsWindowController::windowDidBecome()
{
    // Activation runs the check only once after a restore that came while the window was hidden.
    if (!m_isWindowRestored)
        return;
    m_isWindowRestored = false;
    checkForPreferencesPassword();
}

void SettingsWindowController::windowWillClose()
{
    // The sample stops whatever tab is shown; the status is not looked at.
    m_languagesTab->settingsBox()->stopSample();
}

QVariantMap SettingsWindowController::encodeRestorableState() const
{
    const QString selected = selectedTabIdentifier();
    // Languages is stored when no valid tab is selected.
    return {{SelectedTabIdentifierRestorableKey, selected.isEmpty() ? LanguagesItemIdentifier : selected}};
}

void SettingsWindowController::restoreState(const QVariantMap &state)
{
    // The tab is selected before the check, so a check that switches to Restrictions has the last
    // word; a hidden window defers the check to its first activation, unless showWindow clears the
    // flag and runs it first.
    if (state.contains(SelectedTabIdentifierRestorableKey))
        selectTabViewItemWithIdentifier(state.value(SelectedTabIdentifierRestorableKey).toString());
    if (m_window->isVisible()) {
        checkForPreferencesPassword();
    } else {
        m_isWindowRestored = true;
    }
}

bool SettingsWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            windowDidBecome();
            break;
        case QEvent::WindowDeactivate:
            windowDidResign();
            break;
        case QEvent::Close:
            windowWillClose();
            saveFrame();
            break;
        default:
            break;
        }
    }
    // The filter only observes; every event goes on to the window.
    return QObject::eventFilter(watched, event);
}

void SettingsWindowController::saveFrame()
{
    // Only the frame's top-left is stored, as a string from stringFromPoint; the size follows from
    // the tab.
    m_services.settings->setDefaultsObject(SettingsController::stringFromPoint(m_window->frameGeometry().topLeft()),
                                           FrameAutosaveKey);
}

void SettingsWindowController::restoreFrame()
{
    // Set first, so a missing or non-string value is not tried again.
    m_frameRestored = true;
    const QVariant stored = m_services.settings->userDefaultsObjectForKey(FrameAutosaveKey);
    if (stored.metaType().id() != QMetaType::QString)
        return;
    const QPoint origin = SettingsController::pointFromString(stored.toString()).toPoint();
    // Only to a place on one of the screens.
    if (QGuiApplication::screenAt(origin + QPoint(40, 10)))
        m_window->move(origin);
}

} // namespace orvane
