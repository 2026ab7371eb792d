/*
 * Builds the application's menus once and shares them with every window's menu bar. The
 * constructor creates File, Edit, Tags, View, Reading, Window and Help in that order. Each item
 * carries a command string and, where one is given, a tag. The finished menus are handed to the
 * command dispatcher. installInto adds the same QMenu objects to any menu bar, actionForCommand
 * and actionWithTag look items up across all menus, and the Window menu refills its list of
 * document windows each time it is about to show.
 */
#include "MainMenu.h"

#include "platform/appkit/CommandDispatcher.h"
#include "platform/appkit/DocumentCoordinator.h"
#include "platform/appkit/DocumentWindow.h"
#include "platform/appkit/MenuCommands.h"
#include "platform/appkit/RecentDocumentsMenu.h"
#include "platform/foundation/Localization.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace orvane {

using platform::localized;
namespace MenuCommands = platform::MenuCommands;

namespace {
// Dynamic property that marks the items rebuildWindowList added, so that only those are removed on
// the next rebuild.
constexpr const char *WindowListProperty = "orvaneWindowListItem";
} // namespace

MainMenu::MainMenu(platform::CommandDispatcher &dispatcher, platform::DocumentCoordinator *coordinator,
                   QObject *parent)
    : QObject(parent), m_dispatcher(dispatcher)
{
    // This call order fixes the order of m_menus and so of every menu bar; the Tags menu ends up
    // third.
    buildFileMenu(coordinator);
    buildEditMenu();
    buildTagsMenu();
    buildViewMenu();
    buildReadingMenu();
    buildWindowMenu();
    buildHelpMenu();
    for (QMenu *menu : std::as_const(m_menus))
        m_dispatcher.attachMenu(menu);
}

MainMenu::~MainMenu()
{
    // Top-level menus are made without a parent, so they are deleted here. Submenus made by
    // QMenu::addMenu belong to their parent menu and go with it.
    qDeleteAll(m_menus);
}

QMenu *MainMenu::addMenu(const QString &titleKey)
{
    auto *menu = new QMenu(localized(titleKey));
    // The object name is the untranslated key, so the menu can be found the same way in any
    // language.
    menu->setObjectName(titleKey);
    m_menus << menu;
    return menu;
}

QAction *MainMenu::addItem(QMenu *menu, const QString &titleKey, const QString &command, int tag,
                           const QKeySequence &shortcut)
{
    // The command and tag given here are what actionForCommand and actionWithTag later match.
    QAction *action = MenuCommands::makeAction(localized(titleKey), command, menu, tag, shortcut);
    menu->addAction(action);
    return action;
}

void MainMenu::buildFileMenu(platform::DocumentCoordinator *coordinator)
{
    QMenu *file = addMenu(QStringLiteral("FileMenuTitle"));
    addItem(file, QStringLiteral("NewMenuItemTitle"), QStringLiteral("newDocument:"), 0, QKeySequence::New);
    addItem(file, QStringLiteral("OpenMenuItemTitle"), QStringLiteral("openDocument:"), 0, QKeySequence::Open);
    QMenu *recent = file->addMenu(localized(QStringLiteral("OpenRecentMenuItemTitle")));
    recent->setObjectName(QStringLiteral("OpenRecentMenu"));
    // Without a coordinator, the Open Recent submenu is created but stays empty.
    if (coordinator)
        m_recent = new platform::RecentDocumentsMenu(recent, *coordinator, this);
    file->addSeparator();
    addItem(file, QStringLiteral("CloseMenuItemTitle"), QStringLiteral("performClose:"), 0, QKeySequence::Close);
    addItem(file, QStringLiteral("SaveMenuItemTitle"), QStringLiteral("saveDocument:"), 0, QKeySequence::Save);
    addItem(file, QStringLiteral("SaveAsMenuItemTitle"), QStringLiteral("saveDocumentAs:"), 0, QKeySequence::SaveAs);
    addItem(file, QStringLiteral("SaveToMenuItemTitle"), QStringLiteral("saveDocumentTo:"));
    addItem(file, QStringLiteral("RevertMenuItemTitle"), QStringLiteral("revertDocumentToSaved:"));
    file->addSeparator();
    addItem(file, QStringLiteral("ExportAudioMenuItemTitle"), QStringLiteral("exportDocumentToAudioFileAction:"));
    addItem(file, QStringLiteral("ExportToPlayerMenuItemTitle"), QStringLiteral("exportDocumentToiTunesAction:"));
    file->addSeparator();
    addItem(file, QStringLiteral("PageSetupMenuItemTitle"), QStringLiteral("runPageLayout:"));
    addItem(file, QStringLiteral("PrintMenuItemTitle"), QStringLiteral("printDocument:"), 0, QKeySequence::Print);
    file->addSeparator();
    addItem(file, QStringLiteral("QuitMenuItemTitle"), QStringLiteral("terminate:"), 0, QKeySequence::Quit);
}

void MainMenu::buildEditMenu()
{
    QMenu *edit = addMenu(QStringLiteral("EditMenuTitle"));
    addItem(edit, QStringLiteral("UndoMenuItemTitle"), QStringLiteral("undo:"), 0, QKeySequence::Undo);
    addItem(edit, QStringLiteral("RedoMenuItemTitle"), QStringLiteral("redo:"), 0, QKeySequence::Redo);
    edit->addSeparator();
    addItem(edit, QStringLiteral("CutMenuItemTitle"), QStringLiteral("cut:"), 0, QKeySequence::Cut);
    addItem(edit, QStringLiteral("CopyMenuItemTitle"), QStringLiteral("copy:"), 0, QKeySequence::Copy);
    addItem(edit, QStringLiteral("PasteMenuItemTitle"), QStringLiteral("paste:"), 0, QKeySequence::Paste);
    addItem(edit, QStringLiteral("DeleteMenuItemTitle"), QStringLiteral("delete:"));
    addItem(edit, QStringLiteral("SelectAllMenuItemTitle"), QStringLiteral("selectAll:"), 0, QKeySequence::SelectAll);
    edit->addSeparator();
    addItem(edit, QStringLiteral("PreferencesMenuItemTitle"), QStringLiteral("showPreferences:"), 0,
            QKeySequence(Qt::CTRL | Qt::Key_Comma));
}

void MainMenu::buildTagsMenu()
{
    QMenu *tags = addMenu(QStringLiteral("TagsMenuTitle"));
    // 30220 is the anchor that AppController uses: it inserts the insert-and-replace-tags and
    // remove-all-tags items after this item.
    addItem(tags, QStringLiteral("AutomaticallyInsertLanguageTagsMenuItemTitle"),
            QStringLiteral("automaticallyInsertLanguageTags:"), 30220);
    tags->addSeparator();
    // One item per tag class; each inserts a tag of its class (the item's data) at
    // the caret, or a pair around the selection.
    QMenu *insert = tags->addMenu(localized(QStringLiteral("InsertTagMenuTitle")));
    insert->setObjectName(QStringLiteral("InsertTagMenu"));
    // For ChapterTag the title key is InsertChapterTagMenuItemTitle and the item's data is
    // "ChapterTag". Every item shares the command insertControlTag:, so only the data tells them
    // apart.
    for (const char *tagClass : {"ChapterTag", "SilenceTag", "RateTag", "VolumeTag", "TextModeTag", "VoiceTag",
                                 "LanguageTag", "SkipTextTag"}) {
        const QString name = QLatin1String(tagClass);
        addItem(insert, QStringLiteral("Insert%1MenuItemTitle").arg(name), QStringLiteral("insertControlTag:"))
            ->setData(name);
    }
    // Made checkable so the item can show whether tags are enabled.
    addItem(tags, QStringLiteral("TagsEnabledMenuItemTitle"), QStringLiteral("changeTagsEnabledState:"))
        ->setCheckable(true);
}

void MainMenu::buildViewMenu()
{
    QMenu *view = addMenu(QStringLiteral("ViewMenuTitle"));
    addItem(view, QStringLiteral("ShowTextEditingModeMenuItemTitle"),
            QStringLiteral("showOrHideTextEditingModeToolbar:"), 0, QKeySequence(Qt::CTRL | Qt::Key_E));
}

void MainMenu::buildReadingMenu()
{
    // The tags are the numbers the default global shortcuts name.
    QMenu *reading = addMenu(QStringLiteral("ReadingMenuTitle"));
    addItem(reading, QStringLiteral("PlayMenuItemTitle"), QStringLiteral("playOrStopSpeech:"), 30501);
    addItem(reading, QStringLiteral("RewindMenuItemTitle"), QStringLiteral("rewind:"), 30502);
    addItem(reading, QStringLiteral("ForwardMenuItemTitle"), QStringLiteral("forward:"), 30503);
    reading->addSeparator();
    addItem(reading, QStringLiteral("GotoPrevSentenceMenuItemTitle"), QStringLiteral("gotoPreviousSentence:"), 30504);
    addItem(reading, QStringLiteral("GotoNextSentenceMenuItemTitle"), QStringLiteral("gotoNextSentence:"), 30505);
    addItem(reading, QStringLiteral("GotoPrevParagraphMenuItemTitle"), QStringLiteral("gotoPreviousParagraph:"), 30506);
    addItem(reading, QStringLiteral("GotoNextParagraphMenuItemTitle"), QStringLiteral("gotoNextParagraph:"), 30507);
    addItem(reading, QStringLiteral("GotoPrevChapterMenuItemTitle"), QStringLiteral("goPreviousBookmark:"), 30508);
    addItem(reading, QStringLiteral("GotoNextChapterMenuItemTitle"), QStringLiteral("goNextBookmark:"), 30509);
}

void MainMenu::buildWindowMenu()
{
    QMenu *window = addMenu(QStringLiteral("WindowMenuTitle"));
    addItem(window, QStringLiteral("MinimizeMenuItemTitle"), QStringLiteral("performMiniaturize:"), 0,
            QKeySequence(Qt::CTRL | Qt::Key_M));
    window->addSeparator();
    addItem(window, QStringLiteral("News"), QStringLiteral("showRSSNews:"));
    window->addSeparator();
    // The list is rebuilt on every opening, so it never shows a closed window or an old title.
    connect(window, &QMenu::aboutToShow, this, [this, window] { rebuildWindowList(window); });
}

void MainMenu::buildHelpMenu()
{
    QMenu *help = addMenu(QStringLiteral("HelpMenuTitle"));
    addItem(help, QStringLiteral("ContactSupportMenuItemTitle"), QStringLiteral("showContactSupport:"));
    addItem(help, QStringLiteral("DiagnosticsMenuItemTitle"), QStringLiteral("showDiagnostics:"));
    help->addSeparator();
    addItem(help, QStringLiteral("AboutMenuItemTitle"), QStringLiteral("showAbout:"));
}

void MainMenu::rebuildWindowList(QMenu *menu)
{
    // actions() returns a copy, so deleting a marked action does not disturb this loop; the
    // deletion also takes the action out of the menu.
    for (QAction *action : menu->actions()) {
        if (action->property(WindowListProperty).toBool())
            delete action;
    }
    // Document windows only: the News window and the panels stay out of the list.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<platform::DocumentWindow *>(widget);
        if (!window || !window->isVisible())
            continue;
        // Strips Qt's modified-marker placeholder, so "Notes[*]" is listed as "Notes".
        QAction *item = menu->addAction(window->windowTitle().replace(QStringLiteral("[*]"), QString()));
        item->setProperty(WindowListProperty, true);
        item->setCheckable(true);
        // The checkmark goes only on the currently active window.
        item->setChecked(window->isActiveWindow());
        // The pointer is guarded, so an item whose window closed while the menu was open does
        // nothing.
        QPointer<QWidget> target(window);
        connect(item, &QAction::triggered, menu, [target] {
            if (!target)
                return;
            // showNormal comes first so a minimized window is restored before it is raised and
            // activated.
            target->showNormal();
            target->raise();
            target->activateWindow();
        });
    }
}

void MainMenu::installInto(QMenuBar *bar) const
{
    // The same menu objects go into every bar, so a change to an item shows in all windows at
    // once.
    for (QMenu *menu : m_menus)
        bar->addMenu(menu);
}

QAction *MainMenu::actionForCommand(const QString &command) const
{
    // Menus are searched in build order and the first match wins; the result is null when no item
    // has the command.
    for (QMenu *menu : m_menus) {
        if (QAction *action = MenuCommands::actionWithCommand(menu, command))
            return action;
    }
    return nullptr;
}

QAction *MainMenu::actionWithTag(int tag) const
{
    // The same search by tag, first match in build order. The Reading items 30501 to 30509 each
    // have a tag of their own.
    for (QMenu *menu : m_menus) {
        if (QAction *action = MenuCommands::actionWithTag(menu, tag))
            return action;
    }
    return nullptr;
}

} // namespace orvane
