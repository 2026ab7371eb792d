// The tags side panel on real document windows: its groups when it opens, tags
// inserted by clicks on entries (at the caret, around a selection), the language
// group rebuilt when the active languages change, drops onto the palette judged
// and carried out, and the custom tag templates managed with undo.
#include "window/support/AppTestEnvironment.h"
#include "window/WindowTestSupport.h"

#include "app/SettingsController.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/IndexSet.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UndoManager.h"
#include "speech/TTSLanguage.h"
#include "speech/TTSVoice.h"
#include "speech/VoicesManager.h"
#include "tagpanel/EditTagsPanelViewController.h"
#include "tagpanel/TagEntitiesGroup.h"
#include "tagpanel/TagsOutlineView.h"
#include "tagpanel/TagsPaletteModel.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/FlagsManager.h"
#include "tags/RateTag.h"
#include "tags/TagEntity.h"
#include "tags/TagsStateDirector.h"
#include "window/DocumentEditingTextView.h"
#include "window/DocumentWindowLayout.h"
#include "window/MainWindowController.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QCheckBox>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::ArchiveValue;
using platform::AttributedString;
using platform::Range;
using test::AppTestEnvironment;
using test::shapeOf;

// Serializes the entity through its own writeToMimeData into a fresh mime object, so validateDrop
// and acceptDrop see real payloads.
std::unique_ptr<QMimeData> dragDataOf(const TagEntity &entity)
{
    auto data = std::make_unique<QMimeData>();
    entity.writeToMimeData(*data);
    return data;
}

// Stores arbitrary bytes under the private drag type, for payloads that writeToMimeData does not
// produce: a bare archived form, a forged dictionary, or bytes that are no archive at all.
std::unique_ptr<QMimeData> rawDragData(const QByteArray &bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(TagEntity::PrivateDragType, bytes);
    return data;
}

// Every template gets the same color and symbol with volume enabled, so label and volume alone
// tell two templates apart. The drop tests rely on this to build a template equal to one already
// in the document.
std::shared_ptr<CustomTagTemplate> labelled(const QString &label, double volume = 0.5)
{
    auto t = std::make_shared<CustomTagTemplate>();
    t->setLabel(label);
    t->setBackgroundColorIdentifier(QStringLiteral("Blue"));
    t->setImageSymbolIdentifier(QStringLiteral("T_ImageIdentifier"));
    t->setVolumeEnabled(true);
    t->setVolume(volume);
    return t;
}

class EditTagsPanelTest : public ::testing::Test {
public:
    // The factory is installed before the first document is made, so that document's window builds
    // its panel through it. The window is shown and made active so that synthesized mouse and key
    // events reach the outline.
    void SetUp() override
    {
        MainWindowController::setTagsPanelFactory(
            [](Document &document, EditTagsPanelViewControllerDelegate &delegate) -> TagsSidePanel * {
                return new EditTagsPanelViewController(document, &delegate);
            });
        env.startWithoutDocuments();
        document = env.newDocument();
        ASSERT_NE(document, nullptr);
        window = AppTestEnvironment::controllerOf(*document);
        ASSERT_NE(window, nullptr);
        window->showWindow();
        QApplication::setActiveWindow(window->window());
        panel = panelOf(*window);
        ASSERT_NE(panel, nullptr);
        outline = panel->outlineView();
        model = panel->paletteModel();
    }
    // Clears the factory so that windows in later tests do not get this panel.
    void TearDown() override { MainWindowController::setTagsPanelFactory({}); }

    static EditTagsPanelViewController *panelOf(MainWindowController &controller)
    {
        // dynamic_cast yields null if the window's side panel is some other kind, which SetUp
        // turns into a failed assertion.
        return dynamic_cast<EditTagsPanelViewController *>(controller.editTagsPanelViewController());
    }
    // Top-level rows are addressed by the group type's value, so group(TagsGroupIndexTypeCustom)
    // is the row at that number. entry is a child row within one of these groups.
    QModelIndex group(quint64 type) const { return model->index(int(type), 0); }
    QModelIndex entry(quint64 type, int row) const { return model->index(row, 0, group(type)); }
    QStringList customLabels() const
    {
        QStringList labels;
        const auto custom = panel->customGroup();
        if (custom->children())
            for (const TagsGroupChild &child : *custom->children())
                labels << child.entity->label();
        return labels;
    }
    // The document's library of templates, in order. The panel's custom group must follow this
    // list.
    QStringList libraryLabels() const
    {
        QStringList labels;
        for (const auto &t : document->customTagTemplates())
            labels << t->label();
        return labels;
    }
    /// The custom group mirrors the library: the same objects in the same order.
    void expectMirrored() const
    {
        // Compares object identity row by row, not labels, so a group holding copies would fail.
        // ASSERT_EQ only leaves this helper; the calling test goes on.
        const auto library = document->customTagTemplates();
        const auto custom = panel->customGroup();
        ASSERT_EQ(custom->childCount(), library.size());
        for (qsizetype i = 0; i < library.size(); ++i)
            EXPECT_EQ(custom->children()->at(i).entity.get(), library[i].get()) << "row " << i;
        EXPECT_EQ(model->rowCount(group(TagsGroupIndexTypeCustom)), library.size());
    }
    void click(const QModelIndex &index, const QPoint &offset = {})
    {
        // Scrolls first so the row has an on-screen rect. A null offset means the row's center;
        // any other offset is measured from its top-left corner, so an offset of (0, 0) cannot be
        // requested.
        outline->scrollTo(index);
        const QRect rect = outline->visualRect(index);
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, offset.isNull() ? rect.center() : rect.topLeft() + offset);
    }
    void setText(const QString &text)
    {
        // Clearing the undo stack after replacing the text leaves only the test's own actions for
        // the undo checks.
        document->textStorage().replaceRealStorageWithAttributedString(AttributedString(text));
        document->undoManager()->removeAllActions();
    }
    std::string shape() const { return shapeOf(document->textStorage().realStorage()).toStdString(); }
    platform::UndoManager &undo() { return *document->undoManager(); }
    // Waits on a condition that never holds, so it just runs the event loop for the timeout of 20
    // and lets queued updates land.
    static void settle() { AppTestEnvironment::waitFor([] { return false; }, 20); }
    void addTemplates(const QList<std::shared_ptr<CustomTagTemplate>> &templates)
    {
        // Each template is appended at the current end, which keeps the given order. The undo
        // stack is then cleared so these templates form a baseline that undo cannot remove.
        for (const auto &t : templates)
            panel->insertTagEntity(t, panel->customGroup()->childCount());
        settle();
        undo().removeAllActions();
    }

    AppTestEnvironment env;
    std::shared_ptr<Document> document;
    MainWindowController *window = nullptr;
    EditTagsPanelViewController *panel = nullptr;
    TagsOutlineView *outline = nullptr;
    TagsPaletteModel *model = nullptr;
};

TEST_F(EditTagsPanelTest, ANewPanelSitsBesideTheTextWithTheCustomAndBuiltInGroupsOpen)
{
    EXPECT_EQ(window->windowLayout()->tagsPanel(), panel->view());
    // The default group's six entries are the ones the click test picks by row: 0 inserts a
    // chapter, 2 a rate and 4 a silence.
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_TRUE(outline->isExpanded(group(TagsGroupIndexTypeCustom)));
    EXPECT_TRUE(outline->isExpanded(group(TagsGroupIndexTypeDefault)));
    EXPECT_FALSE(outline->isExpanded(group(TagsGroupIndexTypeLanguage)));
    EXPECT_FALSE(outline->isExpanded(group(TagsGroupIndexTypeVoice)));
    EXPECT_EQ(model->rowCount(group(TagsGroupIndexTypeDefault)), 6);
    EXPECT_GT(model->rowCount(group(TagsGroupIndexTypeVoice)), 0) << "the fake engine's voices";
    EXPECT_TRUE(panel->view()->isVisible()) << "a new document is in edit mode";
}

TEST_F(EditTagsPanelTest, ThePanelLeavesForReadingAndComesBackEnabledForEditing)
{
    // Reading and editing twice over: each time the panel ends up taken away and
    // disabled, then shown and enabled.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        window->toggleEditMode();
        // Toggling edit mode animates the panel away or back, and the checks only hold once the
        // animation is over. The panel may end either hidden or squeezed to zero width.
        ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return !window->isAnimationInProgress(); }));
        EXPECT_FALSE(document->isEditing());
        EXPECT_FALSE(panel->view()->isEnabled());
        EXPECT_TRUE(panel->view()->isHidden() || panel->view()->maximumWidth() == 0);
        window->toggleEditMode();
        ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return !window->isAnimationInProgress(); }));
        EXPECT_TRUE(document->isEditing());
        EXPECT_TRUE(panel->view()->isEnabled());
        EXPECT_TRUE(panel->view()->isVisible());
        EXPECT_GT(panel->view()->maximumWidth(), 0);
    }
}

TEST_F(EditTagsPanelTest, AClickOnAnEntryInsertsItsTagAtTheCaretOrAroundTheSelection)
{
    // The voice group is expanded before the cases so that its row has a visible rect for the
    // group-click case.
    outline->expand(group(TagsGroupIndexTypeVoice));
    struct Case {
        const char *name;
        QModelIndex (*row)(const EditTagsPanelTest &);
        Range selection;
        std::string expected;
    };
    // A Range is a position and length in "one two three": {4, 0} is the caret before "two" and
    // {4, 3} selects "two". Each case restores the text first, so no case sees another's tags.
    const Case cases[] = {
        {"nominal: the rate entry at the caret is a global tag",
         [](const EditTagsPanelTest &t) { return t.entry(TagsGroupIndexTypeDefault, 2); }, {4, 0},
         "one <Rate=A>two three"},
        {"nominal: around a selection it is a pair",
         [](const EditTagsPanelTest &t) { return t.entry(TagsGroupIndexTypeDefault, 2); }, {4, 3},
         "one <Rate+A>two<Rate-A> three"},
        {"a silence forms no pair",
         [](const EditTagsPanelTest &t) { return t.entry(TagsGroupIndexTypeDefault, 4); }, {4, 3},
         "one <Silence=A>two three"},
        {"a click on a group's row inserts nothing",
         [](const EditTagsPanelTest &t) { return t.group(TagsGroupIndexTypeVoice); }, {4, 0}, "one two three"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setText(QStringLiteral("one two three"));
        window->textView()->setSelectedRange(c.selection);
        click(c.row(*this));
        settle();
        EXPECT_EQ(shape(), c.expected);
    }

    // A voice entry (the voice group's first language, first entry).
    setText(QStringLiteral("one two three"));
    window->textView()->setSelectedRange(Range{0, 0});
    QModelIndex voice = model->index(0, 0, group(TagsGroupIndexTypeVoice));
    // Walks down through nested rows, expanding each level, until it reaches a row with no
    // children. That row is a voice, not a language heading.
    while (model->hasChildren(voice)) {
        outline->expand(voice);
        voice = model->index(0, 0, voice);
    }
    click(voice);
    settle();
    EXPECT_EQ(shape(), "<Voice=A>one two three");

    // Return on an entry presses it too; on a group it does not.
    setText(QStringLiteral("one"));
    window->textView()->setSelectedRange(Range{3, 0});
    // Row 0 of the default group inserts a chapter at the caret after "one". The second Return
    // lands on the group row and must add nothing, so only one tag results.
    outline->setCurrentIndex(entry(TagsGroupIndexTypeDefault, 0));
    QTest::keyClick(outline, Qt::Key_Return);
    outline->setCurrentIndex(group(TagsGroupIndexTypeDefault));
    QTest::keyClick(outline, Qt::Key_Return);
    settle();
    EXPECT_EQ(shape(), "one<Chapter=A>");

    // While disabled (the document is read aloud), clicks do nothing.
    panel->setEnabled(false);
    // The text is reset after disabling, so the check below sees only the effect of the click.
    setText(QStringLiteral("one"));
    click(entry(TagsGroupIndexTypeDefault, 2));
    settle();
    EXPECT_EQ(shape(), "one");
}

TEST_F(EditTagsPanelTest, TheTagsCheckBoxSwitchesTheDocumentsTagsAndFollowsTheMenu)
{
    // The box is checked while tags are switched off. It starts unchecked, the first click turns
    // tags off, the second turns them back on, and switching them off through the director checks
    // it again.
    QCheckBox *box = panel->isTagsEnabledCheckButton();
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_FALSE(document->tagsStateDirector()->isTagsEnabled());
    box->click();
    EXPECT_TRUE(document->tagsStateDirector()->isTagsEnabled());
    document->tagsStateDirector()->setIsTagsEnabled(false);
    EXPECT_TRUE(box->isChecked()) << "switched off elsewhere, the box shows it";
}

TEST_F(EditTagsPanelTest, TheLanguageGroupFollowsTheActiveLanguagesKeepingWhatWasOpen)
{
    struct Case {
        const char *name;
        bool languagesOpen;
        QStringList codes;
        int rows;
    };
    const Case cases[] = {
        {"open: the new entry shows with the group still open", true,
         {QStringLiteral("en"), QStringLiteral("de")}, 2},
        {"closed: it stays closed", false, {QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("en")}, 3},
        {"a code without voices is left out", true, {QStringLiteral("en"), QStringLiteral("xx")}, 1},
    };
    // Taken and expanded once before the loop. Every case changes only the language group, and
    // this nested voice row must stay open through each rebuild.
    const QModelIndex firstVoiceLanguage = model->index(0, 0, group(TagsGroupIndexTypeVoice));
    outline->expand(group(TagsGroupIndexTypeVoice));
    outline->expand(firstVoiceLanguage);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first sets the language group's open state and collapses the custom group, so
        // the checks can tell a kept state from a rebuilt default.
        outline->setExpanded(group(TagsGroupIndexTypeLanguage), c.languagesOpen);
        outline->collapse(group(TagsGroupIndexTypeCustom));
        // Changing the active codes in settings rebuilds the group. "xx" has no voices, so the two
        // codes in the last case give one row.
        env.settings().setActiveLanguageCodes(c.codes);
        settle();
        EXPECT_EQ(model->rowCount(group(TagsGroupIndexTypeLanguage)), c.rows);
        EXPECT_EQ(outline->isExpanded(group(TagsGroupIndexTypeLanguage)), c.languagesOpen);
        EXPECT_FALSE(outline->isExpanded(group(TagsGroupIndexTypeCustom))) << "other groups keep their state";
        EXPECT_TRUE(outline->isExpanded(group(TagsGroupIndexTypeDefault)));
        EXPECT_TRUE(outline->isExpanded(firstVoiceLanguage)) << "nested groups too";
    }
}

TEST_F(EditTagsPanelTest, ALanguagesFlagFollowsItsDefaultVoiceButNotItsRate)
{
    VoicesManager *voices = env.app().voicesManager();
    const TTSLanguagePtr english = voices->languageForLanguageCode(QStringLiteral("en"));
    // German's first voice supplies the flag to expect. The assertion below makes sure it differs
    // from the starting image; otherwise the final check would prove nothing.
    const TTSVoicePtr german = voices->voicesForLanguageCode(QStringLiteral("de")).front();
    ASSERT_TRUE(english && german);
    std::shared_ptr<TagEntity> englishEntry;
    for (const TagsGroupChild &child : *model->groupAt(TagsGroupIndexTypeLanguage)->children())
        if (child.entity->tagValue().toString() == QStringLiteral("en"))
            englishEntry = child.entity;
    ASSERT_NE(englishEntry, nullptr);
    const QImage before = englishEntry->panelImage();
    const QImage germanFlag = FlagsManager::menuFlagForLocaleIdentifier(german->locale());
    ASSERT_NE(before, germanFlag);

    // Setting the voice on the language object does not refresh the image, and neither does the
    // rate change that follows. Only the default voice change in settings brings in the German
    // flag.
    english->setVoice(german);
    env.settings().setDefaultRate(200, QStringLiteral("en"));
    EXPECT_EQ(englishEntry->panelImage(), before) << "a rate change leaves the flag";
    env.settings().setDefaultVoiceID(german->voiceIdentifier(), QStringLiteral("en"));
    EXPECT_EQ(englishEntry->panelImage(), germanFlag);
}

TEST_F(EditTagsPanelTest, DropsOntoThePaletteAreJudgedByWhatIsDraggedAndWhere)
{
    // Different volumes make A, B and C distinct templates. addTemplates leaves them in rows 0, 1
    // and 2 with an empty undo stack.
    const auto a = labelled(QStringLiteral("A"), 0.1);
    const auto b = labelled(QStringLiteral("B"), 0.2);
    const auto c = labelled(QStringLiteral("C"), 0.3);
    addTemplates({a, b, c});
    const QModelIndex custom = group(TagsGroupIndexTypeCustom);
    const QModelIndex builtIn = group(TagsGroupIndexTypeDefault);

    // Another document with a template equal to A and one that is not.
    std::shared_ptr<Document> other = env.newDocument();
    auto equalToA = labelled(QStringLiteral("A"), 0.1);
    auto unlike = labelled(QStringLiteral("Z"), 0.9);
    // These go into the other document at indexes 0 and 1. In the cases below, a drop from there
    // is at best a copy.
    other->insertCustomTagTemplates({equalToA, unlike}, platform::IndexSet{0, 1}, QString());

    // A template whose document is gone: its reference names nothing any more.
    QByteArray orphanBytes;
    {
        // The template lives only inside this block, so when its bytes are used later, the object
        // they were written from no longer exists.
        auto orphan = labelled(QStringLiteral("Orphan"), 0.4);
        orphanBytes = dragDataOf(*orphan)->data(TagEntity::PrivateDragType);
    }
    // A built-in entry that claims to be a template.
    auto rate = std::make_shared<TagEntity>();
    // A rate entry, archived by hand under the entity key, with an arbitrary value placed under
    // the template reference key.
    rate->setControlTagClass(&RateTag::staticTagClass());
    rate->setTagValue(TagValue::fromReal(200));
    ArchiveValue::Dictionary forged;
    forged.insert(TagEntity::ArchivedTagEntityKey,
                  ArchiveValue::fromData(platform::KeyedArchiver::archivedData(ArchiveValue::fromObject(rate))));
    forged.insert(CustomTagTemplate::TemplateReferenceKey, ArchiveValue::fromInteger(987654321));
    const QByteArray forgedBytes = platform::KeyedArchiver::archivedData(ArchiveValue::fromDictionary(forged));

    struct Case {
        const char *name;
        std::unique_ptr<QMimeData> data;
        bool fromHere;
        bool copy;
        QModelIndex group;
        int child;
        Qt::DropAction expected;
    };
    // child is the insertion slot between rows of the target group, counted before the dragged row
    // is taken out, and -1 means onto a row. For A in row 0, slots 0 and 1 leave it where it is,
    // so only slot 2 is a move.
    Case cases[] = {
        {"A to the slot just below itself stays", dragDataOf(*a), true, false, custom, 1, Qt::IgnoreAction},
        {"A onto its own slot stays", dragDataOf(*a), true, false, custom, 0, Qt::IgnoreAction},
        {"A two slots down moves", dragDataOf(*a), true, false, custom, 2, Qt::MoveAction},
        {"with the copy modifier A copies", dragDataOf(*a), true, true, custom, 1, Qt::CopyAction},
        {"onto a row rather than between rows", dragDataOf(*a), true, false, custom, -1, Qt::IgnoreAction},
        {"a template onto the built-in group", dragDataOf(*a), true, false, builtIn, 0, Qt::IgnoreAction},
        {"a built-in entry", dragDataOf(*rate), true, false, custom, 0, Qt::IgnoreAction},
        {"another document's template equal to one here", dragDataOf(*equalToA), false, false, custom, 0,
         Qt::IgnoreAction},
        {"another document's other template", dragDataOf(*unlike), false, false, custom, 3, Qt::CopyAction},
        {"a template whose document is gone, from its archived form", rawDragData(orphanBytes), false, false,
         custom, 3, Qt::CopyAction},
        {"bad input: a built-in entry with a forged reference", rawDragData(forgedBytes), false, false, custom, 0,
         Qt::IgnoreAction},
        {"bad input: bytes that are no payload", rawDragData("not an archive"), false, false, custom, 0,
         Qt::IgnoreAction},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(panel->validateDrop(*c.data, c.fromHere, c.copy, c.group, c.child), c.expected);
    }

    // Carried out: the move, the other document's copy and the orphan's copy.
    ASSERT_TRUE(panel->acceptDrop(*dragDataOf(*a), true, false, custom, 2));
    // Slot 2 counted A's old row: A leaves row 0 and lands between B and C.
    EXPECT_EQ(libraryLabels(), (QStringList{"B", "A", "C"}));
    ASSERT_TRUE(panel->acceptDrop(*dragDataOf(*unlike), false, false, custom, 3));
    // Slot 4 is the end once Z has joined at 3, so the orphan goes last.
    ASSERT_TRUE(panel->acceptDrop(*rawDragData(orphanBytes), false, false, custom, 4));
    EXPECT_EQ(libraryLabels(), (QStringList{"B", "A", "C", "Z", "Orphan"}));
    EXPECT_NE(document->customTagTemplates()[3].get(), unlike.get()) << "a copy joins, not the other's object";
    EXPECT_EQ(undo().undoActionName(), platform::localized(EditTagsPanelViewController::AddingUndoActionNameKey));
    EXPECT_FALSE(panel->isCustomTagCreatorOpen()) << "no creator opens for another document's template";
    // Refused data changes nothing, and a copy with the modifier opens the copy's editor.
    ASSERT_TRUE(panel->acceptDrop(*rawDragData(forgedBytes), false, false, custom, 0));
    // acceptDrop returned true for the forged payload, yet the library keeps its five templates.
    EXPECT_EQ(document->customTagTemplates().size(), 5);
    // With a receiver on customTagCreatorRequested, the copy made by the modifier drop at slot 0
    // is opened in the creator in edit mode.
    QObject creator;
    QObject::connect(panel, &EditTagsPanelViewController::customTagCreatorRequested, &creator, [] {});
    ASSERT_TRUE(panel->acceptDrop(*dragDataOf(*c), true, true, custom, 0));
    EXPECT_EQ(libraryLabels().first(), QStringLiteral("C copy"));
    EXPECT_TRUE(panel->isCustomTagCreatorOpen());
    EXPECT_TRUE(panel->isCustomTagCreatorInEditMode());
    EXPECT_EQ(panel->customTagCreatorTemplate(), document->customTagTemplates().first());
    expectMirrored();
}

TEST_F(EditTagsPanelTest, LabelsOfNewAndDuplicatedTemplatesAreUnique)
{
    // The localized format takes the number as %1. With 1 and 3 taken, the first free number is 2,
    // and since "Intro copy" exists, copying "Intro" adds a second " copy".
    const QString format = platform::localized(QStringLiteral("Custom tag template default label"));
    addTemplates({labelled(format.arg(1)), labelled(format.arg(3)), labelled(QStringLiteral("Intro")),
                  labelled(QStringLiteral("Intro copy"))});
    EXPECT_EQ(panel->uniqueLabelOfCustomTagTemplate(), format.arg(2));
    EXPECT_EQ(panel->makeLabelCopyOfCustomTagTemplateLabel(QStringLiteral("Intro")), QStringLiteral("Intro copy copy"));
    EXPECT_EQ(panel->makeLabelCopyOfCustomTagTemplateLabel(QStringLiteral("Outro")), QStringLiteral("Outro copy"));
}

TEST_F(EditTagsPanelTest, AddingDuplicatingMovingAndRemovingTemplatesAreUndoable)
{
    const QString format = platform::localized(QStringLiteral("Custom tag template default label"));
    // Added with the add button (no creator in this program: at once, last).
    panel->addCustomControlTagDidClickedAction();
    settle();
    EXPECT_EQ(libraryLabels(), QStringList{format.arg(1)});
    EXPECT_EQ(undo().undoActionName(), platform::localized(EditTagsPanelViewController::AddingUndoActionNameKey));
    auto first = document->customTagTemplates().first();
    EXPECT_EQ(first->tagsStateDirector(), document->tagsStateDirector()) << "bound: its changes are undoable";

    // duplicateTagEntity puts the copy at the given index 1, right after the original, and appends
    // " copy" to its label.
    panel->duplicateTagEntity(first, 1);
    settle();
    EXPECT_EQ(libraryLabels(), (QStringList{format.arg(1), format.arg(1) + " copy"}));
    EXPECT_EQ(undo().undoActionName(), platform::localized(EditTagsPanelViewController::CopyingUndoActionNameKey));
    expectMirrored();

    // Moves the original from row 0 to row 1, swapping the two. Each of the three steps records
    // its own undo action name.
    panel->moveTagEntity(first, 0, 1);
    settle();
    EXPECT_EQ(libraryLabels(), (QStringList{format.arg(1) + " copy", format.arg(1)}));
    EXPECT_EQ(undo().undoActionName(), platform::localized(EditTagsPanelViewController::MovingUndoActionNameKey));
    expectMirrored();

    // Each undo is mirrored by the custom group; so is each redo.
    undo().undo();
    EXPECT_EQ(libraryLabels(), (QStringList{format.arg(1), format.arg(1) + " copy"}));
    expectMirrored();
    // Undo runs back through move, copy and add. The first undo restored the pre-move order, these
    // two empty the library, and the two redos below bring back the add and the copy but not the
    // move.
    undo().undo();
    undo().undo();
    EXPECT_TRUE(libraryLabels().isEmpty());
    expectMirrored();
    undo().redo();
    undo().redo();
    EXPECT_EQ(libraryLabels(), (QStringList{format.arg(1), format.arg(1) + " copy"}));
    expectMirrored();
}

TEST_F(EditTagsPanelTest, RemovingATemplateAsksThenRemovesItAndItsTagsAndUndoBringsItBack)
{
    auto whisper = labelled(QStringLiteral("Whisper"), 0.2);
    auto shout = labelled(QStringLiteral("Shout"), 1.0);
    addTemplates({whisper, shout});
    setText(QStringLiteral("one two"));
    window->textView()->setSelectedRange(Range{4, 0});
    // Clicking row 0 (Whisper) with the caret before "two" gives the text one tag belonging to
    // Whisper, which the removal must take away.
    click(entry(TagsGroupIndexTypeCustom, 0), QPoint(12, 12)); // clear of the edit button
    settle();
    ASSERT_EQ(shape(), "one <Custom=A>two");
    undo().removeAllActions();

    // Cancel is pressed first and OK second. After both, only Shout remains and the Whisper tag is
    // gone.
    for (const char *button : {"cancelButton", "okButton"}) {
        SCOPED_TRACE(button);
        panel->removeCustomTagTemplate(whisper);
        // The confirmation appears as a message box; if none is found, the assertion below stops
        // the test.
        QMessageBox *sheet = AppTestEnvironment::waitForAlert();
        ASSERT_NE(sheet, nullptr);
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        settle();
    }
    EXPECT_EQ(libraryLabels(), QStringList{"Shout"});
    EXPECT_EQ(shape(), "one two") << "the template's tags went with it";
    expectMirrored();

    // Undo steps back through the tags' removal and the template's.
    while (undo().canUndo() && libraryLabels().size() < 2)
        undo().undo();
    // The loop above undid until both templates were back, stopping early only if the stack ran
    // out.
    EXPECT_EQ(libraryLabels(), (QStringList{"Whisper", "Shout"})) << "back at its old place";
    expectMirrored();

    // A template removed meanwhile (by an undo while the sheet was open) is left alone.
    panel->removeCustomTagTemplateSheetDidEnd(1, labelled(QStringLiteral("Stranger")));
    EXPECT_EQ(document->customTagTemplates().size(), 2);
}

TEST_F(EditTagsPanelTest, TheAddAndEditButtonsOpenAndCloseTheCreator)
{
    addTemplates({labelled(QStringLiteral("Intro"))});
    // Each request's template label and edit flag, in the order the panel sent them.
    QList<std::pair<QString, bool>> requests;
    int closes = 0;
    QObject creator;
    QObject::connect(panel, &EditTagsPanelViewController::customTagCreatorRequested, &creator,
                     [&](const std::shared_ptr<CustomTagTemplate> &t, bool edit, const QRect &) {
                         requests.append({t->label(), edit});
                     });
    QObject::connect(panel, &EditTagsPanelViewController::customTagCreatorShouldClose, &creator, [&] { ++closes; });
    const QString format = platform::localized(QStringLiteral("Custom tag template default label"));
    const QModelIndex customRow = group(TagsGroupIndexTypeCustom);
    const QModelIndex introRow = entry(TagsGroupIndexTypeCustom, 0);
    // A point 12 pixels in from the row's right edge at mid-height, where the row's button sits.
    // On the custom group's row it is the add button; on a template row it is the edit button.
    auto buttonOf = [&](const QModelIndex &row) {
        const QRect r = outline->visualRect(row);
        return QPoint(r.right() - 12, r.center().y());
    };

    // The first press requests a new template with the default label, not in edit mode. A second
    // press on the same button sends customTagCreatorShouldClose instead of another request.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, buttonOf(customRow));
    EXPECT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.value(0), std::make_pair(format.arg(1), false));
    EXPECT_EQ(libraryLabels(), QStringList{"Intro"}) << "a template joins only when the creator says so";
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, buttonOf(customRow));
    EXPECT_EQ(closes, 1) << "a second press closes the creation";
    EXPECT_EQ(requests.size(), 1);

    // Editing Intro opens the creator in edit mode. Pressing add while that edit is open closes it
    // and requests a new template, giving two closes and three requests in all.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, buttonOf(introRow));
    EXPECT_EQ(requests.value(1), std::make_pair(QStringLiteral("Intro"), true));
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, buttonOf(customRow));
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(requests.value(2), std::make_pair(format.arg(1), false)) << "the add button replaces an edit";
    EXPECT_TRUE(shape().find("Custom") == std::string::npos) << "a button press inserts no tag";

    // The creator reports a new template; an undo of its adding closes an open creator.
    panel->customTagCreatingViewControllerCustomTagTemplateCreated(panel->customTagCreatorTemplate());
    settle();
    // The creator's own template, reported as created, joins after Intro. Opening Intro for
    // editing and then undoing that add closes the creator.
    EXPECT_EQ(libraryLabels(), (QStringList{"Intro", format.arg(1)}));
    panel->beginEditCustomTagTemplate(document->customTagTemplates().first());
    ASSERT_TRUE(panel->isCustomTagCreatorOpen());
    undo().undo();
    EXPECT_FALSE(panel->isCustomTagCreatorOpen());
    EXPECT_EQ(libraryLabels(), QStringList{"Intro"});
    expectMirrored();
}

TEST_F(EditTagsPanelTest, ATemplateRowsMenuEditsDuplicatesAndRemovesIt)
{
    addTemplates({labelled(QStringLiteral("Intro")), labelled(QStringLiteral("Outro"), 0.9)});
    QObject creator;
    QObject::connect(panel, &EditTagsPanelViewController::customTagCreatorRequested, &creator, [] {});
    // The caller owns the returned menu. The unique_ptr deletes it after each check, and a null
    // pointer means the row offers no menu.
    auto menuAt = [&](const QModelIndex &row) {
        return std::unique_ptr<QMenu>(panel->contextMenuForPosition(outline->visualRect(row).center()));
    };
    EXPECT_EQ(menuAt(entry(TagsGroupIndexTypeDefault, 0)), nullptr) << "built-in entries have no menu";
    EXPECT_EQ(menuAt(group(TagsGroupIndexTypeCustom)), nullptr);

    auto menu = menuAt(entry(TagsGroupIndexTypeCustom, 0));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 4); // edit, duplicate, a separator, remove
    // Action 1 is duplicate. Unlike duplicateTagEntity with an index, the menu's copy goes to the
    // end and opens in the creator in edit mode.
    menu->actions().at(1)->trigger();
    settle();
    EXPECT_EQ(libraryLabels(), (QStringList{"Intro", "Outro", "Intro copy"})) << "the copy goes last";
    EXPECT_TRUE(panel->isCustomTagCreatorInEditMode());
    EXPECT_EQ(panel->customTagCreatorTemplate(), document->customTagTemplates().last());

    // Row 1 is still Outro, because the copy went last. Action 0 edits it, and action 3 removes it
    // after the confirmation sheet.
    menu = menuAt(entry(TagsGroupIndexTypeCustom, 1));
    menu->actions().at(0)->trigger();
    EXPECT_EQ(panel->customTagCreatorTemplate()->label(), QStringLiteral("Outro"));
    menu->actions().at(3)->trigger();
    QMessageBox *sheet = AppTestEnvironment::waitForAlert();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    settle();
    EXPECT_EQ(libraryLabels(), (QStringList{"Intro", "Intro copy"}));
    expectMirrored();
}

TEST_F(EditTagsPanelTest, ATemplateDraggedFromAnotherWindowJoinsBetweenTheRowsItIsDroppedOn)
{
    addTemplates({labelled(QStringLiteral("A"), 0.1), labelled(QStringLiteral("B"), 0.2)});
    std::shared_ptr<Document> other = env.newDocument();
    auto theirs = labelled(QStringLiteral("Theirs"), 0.7);
    other->insertCustomTagTemplates({theirs}, platform::IndexSet{0}, QString());
    window->showWindow();
    // One payload is reused for every drop attempt below, so the last attempt offers the very
    // template that the successful drop already copied.
    const auto data = dragDataOf(*theirs);

    // Sends a drag over `point` and drops it there; whether the drop was taken.
    auto dropAt = [&](const QPoint &point) {
        // Offers both copy and move with no modifier. The move event's acceptance decides whether
        // a drop is sent at all.
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(point, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(outline->viewport(), &enter);
        QDragMoveEvent move(point, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(outline->viewport(), &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(QPointF(point), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(outline->viewport(), &drop);
        return drop.isAccepted();
    };
    // The rects are taken once, before any drop. After Theirs joins above B, the same point falls
    // on the new row.
    const QRect bRow = outline->visualRect(entry(TagsGroupIndexTypeCustom, 1));
    const QRect rateRow = outline->visualRect(entry(TagsGroupIndexTypeDefault, 2));
    EXPECT_FALSE(dropAt(rateRow.center())) << "not into the built-in group";
    EXPECT_FALSE(dropAt(outline->visualRect(group(TagsGroupIndexTypeCustom)).topLeft() + QPoint(30, 3)))
        << "not onto the upper half of the group's own row";
    EXPECT_TRUE(libraryLabels() == (QStringList{"A", "B"}));
    // Dropping on the upper half of B's row inserts between A and B, at row 1.
    EXPECT_TRUE(dropAt(QPoint(bRow.center().x(), bRow.top() + 3))) << "the upper half of B: above B";
    EXPECT_EQ(libraryLabels(), (QStringList{"A", "Theirs", "B"}));
    EXPECT_FALSE(dropAt(QPoint(bRow.center().x(), bRow.top() + 3))) << "an equal template is here now";
    expectMirrored();
}

} // namespace
} // namespace orvane
