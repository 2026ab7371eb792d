// The pronunciation editor over a real pronunciation store (in a temporary data
// folder) and the preferences' voice doubles: the list rules, the voice pop-ups,
// the demonstration button, import, export and done.
#include "PreferencesTestSupport.h"
#include "ScriptedAlerts.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "preferences/EditPronunciationsWindowController.h"
#include "preferences/EditPronunciationsWindowControllerDelegate.h"
#include "preferences/LanguageSpeechSettingsBox.h"
#include "preferences/PronunciationDemoCellView.h"
#include "preferences/PronunciationFilePanels.h"
#include "preferences/PronunciationItemDelegate.h"
#include "preferences/PronunciationTableHeaderView.h"
#include "preferences/PronunciationTableModel.h"
#include "preferences/PronunciationVoiceCellView.h"
#include "speech/PronunciationsManager.h"
#include "speech/VoicesManager.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

using platform::localized;
using platform::PropertyList;
using Column = PronunciationTableModel::Column;

// Stands in for the file dialogs. Each open or save calls the handler at once, synchronously, with
// `path` and counts the call, so a test sets the file, or an empty path for a cancel, before it
// triggers import or export.
class ScriptedPanels final : public PronunciationFilePanels {
public:
    QString path; // empty: cancelled
    int opened = 0;
    int saved = 0;
    void beginOpenPanel(QWidget *, Handler handler) override
    {
        ++opened;
        handler(path);
    }
    void beginSavePanel(QWidget *, const QString &, Handler handler) override
    {
        ++saved;
        handler(path);
    }
};

// Counts how often the editor reports that editing finished, so a test can tell whether Done went
// through.
class Finished final : public EditPronunciationsWindowControllerDelegate {
public:
    int count = 0;
    void editPronunciationsWindowControllerDidFinishEditing(EditPronunciationsWindowController *) override { ++count; }
};

class EditPronunciationsTest : public ::testing::Test {
protected:
    // Points XDG_DATA_HOME at the temporary folder before the store is created, and keeps the old
    // value for TearDown to put back.
    void SetUp() override
    {
        m_oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        store = std::make_unique<PronunciationsManager>(center);
    }
    void TearDown() override
    {
        // The editor goes first because it is the store's delegate while open
        // (TableLayoutAndStoreDelegate shows it detaching when destroyed), and the store must
        // still exist when that happens.
        editor.reset();
        store.reset();
        qputenv("XDG_DATA_HOME", m_oldData);
    }

    // Starts from the preferences' services and swaps in the scripted alerts and panels; opening
    // contact support only counts, so tests can check that an alert's second button led there.
    EditPronunciationsServices services()
    {
        EditPronunciationsServices services = EditPronunciationsServices::fromPreferences(env.services, store.get());
        services.alerts = &alerts;
        services.filePanels = &panels;
        services.showContactSupport = [this] { ++supportShown; };
        return services;
    }

    // Replaces any earlier editor with a fresh one on the given language. The fixed size and
    // show() give rows real rectangles and focus, which the mouse-click and field-editor tests
    // need.
    EditPronunciationsWindowController &open(const QString &code = QStringLiteral("en"))
    {
        editor = std::make_unique<EditPronunciationsWindowController>(services());
        editor->setDelegate(&finished);
        editor->setLanguage(env.voices->languageForLanguageCode(code));
        editor->resize(760, 420);
        editor->show();
        return *editor;
    }

    // Looks a voice up by display name among the environment's voices; nullptr when absent, which
    // is also what an entry for every voice carries.
    OVVoiceIdentifierPtr voice(const QString &name)
    {
        for (const TTSVoicePtr &candidate : env.voices->availableVoices()) {
            if (candidate->name() == name)
                return candidate->voiceIdentifier();
        }
        return nullptr;
    }

    // Dereferences the store's list for the code, so the store must have one for it.
    PronunciationList stored(const QString &code = QStringLiteral("en"))
    {
        return *store->pronunciationsForLanguageCode(code);
    }

    QStringList storedTexts()
    {
        QStringList texts;
        for (const PronunciationPtr &entry : stored())
            texts << entry->originalText();
        return texts;
    }

    void setStored(const PronunciationList &list, const QString &code = QStringLiteral("en"))
    {
        store->setPronunciations(list, code);
    }

    // Writes a dictionary file in the form the import reads: an XML property list with the
    // LanguageCode and a Pronunciations array of each entry's dictionary representation. The path
    // is returned so a test can hand it to the panels.
    QString writeDictionary(const QString &name, const QString &code, const PronunciationList &list)
    {
        PropertyList::Array entries;
        for (const PronunciationPtr &entry : list)
            entries << *PropertyList::fromVariant(entry->dictionaryRepresentation());
        const QString path = m_data.filePath(name);
        PropertyList::fromDictionary({{QStringLiteral("LanguageCode"), PropertyList::fromString(code)},
                                      {QStringLiteral("Pronunciations"), PropertyList::fromArray(entries)}})
            .writeFile(path, PropertyList::Format::Xml);
        return path;
    }

    static PronunciationPtr entry(const QString &text, const QString &replacement, OVVoiceIdentifierPtr voice = {})
    {
        return Pronunciation::create(text, replacement, std::move(voice));
    }

    // Members are destroyed in reverse order, so the editor goes before the store and the store
    // before the notification center, and the temporary folder is removed last.
    QTemporaryDir m_data;
    QByteArray m_oldData;
    PreferencesEnvironment env;
    platform::NotificationCenter center;
    std::unique_ptr<PronunciationsManager> store;
    ScriptedAlerts alerts;
    ScriptedPanels panels;
    Finished finished;
    int supportShown = 0;
    std::unique_ptr<EditPronunciationsWindowController> editor;
};

TEST_F(EditPronunciationsTest, AddNamesNewEntriesAfterThePlaceholder)
{
    auto &e = open();
    // The first new entry takes the plain placeholder text; the later ones use the numbered format
    // below.
    const QString placeholder = localized(QStringLiteral("OriginalText"));
    EXPECT_FALSE(e.exportButton()->isEnabled());
    e.addNewPronunciation();
    e.addNewPronunciation();
    e.addNewPronunciation();
    // The %lu in the format is replaced by 1 and then 2 for the second and third new entries.
    const QString format = localized(QStringLiteral("OriginalTextFormat"));
    EXPECT_EQ(storedTexts(), (QStringList{placeholder, QString(format).replace(QStringLiteral("%lu"), QStringLiteral("1")),
                                          QString(format).replace(QStringLiteral("%lu"), QStringLiteral("2"))}));
    EXPECT_EQ(stored()[0]->customPronunciation(), localized(QStringLiteral("CustomPronunciationText")));
    EXPECT_FALSE(stored()[0]->voiceIdentifier());
    EXPECT_EQ(e.tableModel()->rowCount(), 3);
    // Only the newest row, index 2, is selected after adding.
    EXPECT_EQ(e.tableView()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(e.tableView()->selectionModel()->selectedRows().value(0).row(), 2);
    EXPECT_TRUE(e.exportButton()->isEnabled());
    EXPECT_TRUE(e.removePronunciationsButton()->isEnabled());
    // A renamed first entry frees the plain placeholder again.
    e.controlTextDidEndEditing(0, Column::OriginalTextColumn, QStringLiteral("Dr."));
    e.addNewPronunciation();
    EXPECT_EQ(storedTexts().last(), placeholder);
    // Each row has its pop-up and demo button.
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(e.voiceCellView(row)) << row;
        EXPECT_TRUE(e.demoCellView(row)) << row;
    }
}

TEST_F(EditPronunciationsTest, OriginalTextEditsAreTrimmedAndChecked)
{
    // Stored as York and Bath for every voice, then Bath for Amy, with rows 0, 1 and 2 in that
    // order.
    setStored({entry(QStringLiteral("York"), QStringLiteral("yorrk")), entry(QStringLiteral("Bath"), QStringLiteral("bahth")),
               entry(QStringLiteral("Bath"), QStringLiteral("barth"), voice(QStringLiteral("Amy")))});
    auto &e = open();
    const QString exists = QStringLiteral("PronunciationOriginalTextAlreadyExists");
    const QString empty = QStringLiteral("PronunciationOriginalTextEmpty");
    // The cases run in order on one editor, so each expected text builds on the one before: row 0
    // becomes "New York", then "York\n", and refused edits leave "York\n" in place. The last case
    // conflicts with the "bath" that row 0 received two cases earlier, not with row 1's own text.
    const struct {
        const char *name;
        int row;
        QString typed;
        QString storedAfter; // the row's original text afterwards
        QString refusal;     // the alert's informative text key; empty: accepted
    } cases[] = {
        {"trimmed at both ends", 0, QStringLiteral(" \t New York \t"), QStringLiteral("New York"), {}},
        {"line ends are kept", 0, QStringLiteral("York\n"), QStringLiteral("York\n"), {}},
        {"spaces only", 0, QStringLiteral("  \t "), QStringLiteral("York\n"), empty},
        {"empty", 0, QString(), QStringLiteral("York\n"), empty},
        {"same text, both for every voice", 0, QStringLiteral(" Bath "), QStringLiteral("York\n"), exists},
        {"letter case differs", 0, QStringLiteral("bath"), QStringLiteral("bath"), {}},
        {"same text for another voice", 2, QStringLiteral("Bath"), QStringLiteral("Bath"), {}},
        {"the entry's own text again", 1, QStringLiteral("Bath"), QStringLiteral("Bath"), {}},
        {"conflict after trimming", 1, QStringLiteral("bath\t"), QStringLiteral("Bath"), exists},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so each case sees only the alert it caused.
        alerts.asked.clear();
        e.controlTextDidEndEditing(c.row, Column::OriginalTextColumn, c.typed);
        QCoreApplication::processEvents(); // the alert follows the closing field
        EXPECT_EQ(stored()[c.row]->originalText(), c.storedAfter);
        EXPECT_EQ(e.tableModel()->index(c.row, 0).data().toString(), c.storedAfter);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(alerts.asked.isEmpty());
        } else {
            ASSERT_EQ(alerts.asked.size(), 1);
            EXPECT_EQ(alerts.asked[0].message, localized(QStringLiteral("Invalid pronunciation")));
            EXPECT_EQ(alerts.asked[0].informativeText, localized(c.refusal));
            EXPECT_EQ(alerts.asked[0].buttons, (QStringList{localized(QStringLiteral("OK")), localized(QStringLiteral("ContactSupport"))}));
        }
    }
    // The alert's second button opens the contact-support form.
    alerts.answers = {1};
    e.controlTextDidEndEditing(0, Column::OriginalTextColumn, QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(supportShown, 1);
}

// Replacements are neither trimmed nor dropped: an empty one stays non-null and is still written
// into the entry's dictionary.
TEST_F(EditPronunciationsTest, ReplacementsAreStoredAsTyped)
{
    setStored({entry(QStringLiteral("York"), QStringLiteral("yorrk"))});
    auto &e = open();
    e.controlTextDidEndEditing(0, Column::CustomPronunciationColumn, QStringLiteral("  [[rate 90]] yawk "));
    EXPECT_EQ(stored()[0]->customPronunciation(), QStringLiteral("  [[rate 90]] yawk "));
    e.controlTextDidEndEditing(0, Column::CustomPronunciationColumn, QString());
    EXPECT_TRUE(stored()[0]->customPronunciation().isEmpty());
    EXPECT_FALSE(stored()[0]->customPronunciation().isNull());
    EXPECT_TRUE(stored()[0]->dictionaryRepresentation().contains(QStringLiteral("CustomPronunciation")));
}

TEST_F(EditPronunciationsTest, TypingInTheTableEditsThroughTheFieldEditor)
{
    setStored({entry(QStringLiteral("York"), QStringLiteral("yorrk"))});
    auto &e = open();
    const QModelIndex cell = e.tableModel()->index(0, Column::OriginalTextColumn);
    e.tableView()->setCurrentIndex(cell);
    // Editing goes through the real item delegate, so the typed keys and Return take the same path
    // as a user's input.
    e.tableView()->edit(cell);
    PronunciationTextField *field = e.itemDelegate()->currentEditor();
    ASSERT_TRUE(field);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("  Leeds "));
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The typed "  Leeds " is stored trimmed.
    EXPECT_EQ(stored()[0]->originalText(), QStringLiteral("Leeds"));

    // An invalid text still in the field stops Done: the editor stays open.
    e.tableView()->edit(cell);
    field = e.itemDelegate()->currentEditor();
    ASSERT_TRUE(field);
    field->setText(QStringLiteral("   "));
    e.doneAction();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count, 0);
    EXPECT_FALSE(e.isCurrentFieldEditorTextValid());
    EXPECT_EQ(alerts.identifiers(), QStringList{QStringLiteral("InvalidPronunciation")});
    EXPECT_EQ(stored()[0]->originalText(), QStringLiteral("Leeds"));
    // The next Done goes on, and writes the store.
    e.doneAction();
    EXPECT_EQ(finished.count, 1);
    EXPECT_TRUE(store->unsavedLanguageCodes().isEmpty());
    EXPECT_TRUE(QFile::exists(store->filePathForLanguageCode(QStringLiteral("en"))));
    EXPECT_EQ(store->delegate(), nullptr);
}

TEST_F(EditPronunciationsTest, PlaceholderTextsAreSelectedWhenAClickStartsEditing)
{
    auto &e = open();
    e.addNewPronunciation();
    // Gives row 0 a replacement other than the placeholder before the field tests below.
    e.controlTextDidEndEditing(0, Column::CustomPronunciationColumn, QStringLiteral("spoken"));
    PronunciationTextField field;
    field.setCellIndex(e.tableModel()->index(0, Column::OriginalTextColumn));
    field.setText(e.originalTextPlaceholderString());
    EXPECT_TRUE(e.pronunciationTextFieldShouldSelectAllTextOnActivating(&field));
    field.setText(QStringLiteral("plain"));
    EXPECT_FALSE(e.pronunciationTextFieldShouldSelectAllTextOnActivating(&field));
    field.setCellIndex(e.tableModel()->index(0, Column::CustomPronunciationColumn));
    // Containing the custom placeholder anywhere, here after "a ", is enough for select-all.
    field.setText(QStringLiteral("a ") + e.customPronunciationPlaceholderString());
    EXPECT_TRUE(e.pronunciationTextFieldShouldSelectAllTextOnActivating(&field));
    // A field that is tied to no cell never selects all.
    field.setCellIndex(QModelIndex());
    EXPECT_FALSE(e.pronunciationTextFieldShouldSelectAllTextOnActivating(&field));

    // A click on a selected placeholder cell starts editing with all of it selected.
    const QModelIndex cell = e.tableModel()->index(0, Column::OriginalTextColumn);
    const QPoint point = e.tableView()->visualRect(cell).center();
    // The first click selects the cell and the second, on a selected cell, starts editing; the
    // wait below is needed because the editor is not open yet when the click returns.
    QTest::mouseClick(e.tableView()->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseClick(e.tableView()->viewport(), Qt::LeftButton, {}, point);
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.itemDelegate()->currentEditor() != nullptr; }, 3000));
    PronunciationTextField *editorField = e.itemDelegate()->currentEditor();
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorField->hasFocus(); }, 1000));
    EXPECT_EQ(editorField->selectedText(), e.originalTextPlaceholderString());
    e.itemDelegate()->endEditing();
    QCoreApplication::processEvents();

    // Any other text: the click puts the caret where it was.
    e.controlTextDidEndEditing(0, Column::OriginalTextColumn, QStringLiteral("plain words here"));
    // Clearing the selection makes the first click select again, so the second click once more
    // starts editing.
    e.tableView()->clearSelection();
    QTest::mouseClick(e.tableView()->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseClick(e.tableView()->viewport(), Qt::LeftButton, {}, point);
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.itemDelegate()->currentEditor() != nullptr; }, 3000));
    editorField = e.itemDelegate()->currentEditor();
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorField->hasFocus(); }, 1000));
    EXPECT_TRUE(editorField->selectedText().isEmpty());
    // A caret beyond 0 with nothing selected shows the click placed the caret inside the text.
    EXPECT_GT(editorField->cursorPosition(), 0);
}

TEST_F(EditPronunciationsTest, VoicePopUpsOfferTheLanguagesVoicesAndKeepAnUnknownOne)
{
    // An identifier for a voice that the environment does not offer, shown by its name.
    const OVVoiceIdentifierPtr zoe = OVVoiceIdentifier::create(QString(), QStringLiteral("gone"), 7, QStringLiteral("Zoe"));
    setStored({entry(QStringLiteral("a"), QStringLiteral("1")), entry(QStringLiteral("b"), QStringLiteral("2"), voice(QStringLiteral("Bob"))),
               entry(QStringLiteral("c"), QStringLiteral("3"), zoe)});
    auto &e = open();
    QComboBox *all = e.voiceCellView(0)->popUpButton();
    // Item 0 applies the entry to every voice of the language, here English, and a row with no
    // voice shows it.
    EXPECT_EQ(all->itemText(0), platform::formatString(localized(QStringLiteral("ApplyToAllLanguageVoices")), {QStringLiteral("English")}));
    EXPECT_EQ(all->currentIndex(), 0);
    QStringList voices;
    for (int i = 0; i < all->count(); ++i) {
        // Only the items that carry data are voices; the first item and the separators carry none.
        if (all->itemData(i).isValid())
            voices << all->itemText(i);
    }
    EXPECT_EQ(voices.size(), 2);
    EXPECT_TRUE(voices.contains(QStringLiteral("Amy")) && voices.contains(QStringLiteral("Bob")));
    EXPECT_EQ(e.voiceCellView(1)->popUpButton()->currentText(), QStringLiteral("Bob"));

    // An unknown voice is kept as a disabled first item followed by a separator, which is why this
    // pop-up has two items more than one without it.
    QComboBox *unknown = e.voiceCellView(2)->popUpButton();
    EXPECT_EQ(unknown->currentIndex(), 0);
    EXPECT_EQ(unknown->itemText(0), QStringLiteral("Zoe"));
    auto *model = qobject_cast<QStandardItemModel *>(unknown->model());
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->item(0)->isEnabled());
    EXPECT_EQ(unknown->itemData(1, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
    EXPECT_EQ(unknown->count(), all->count() + 2);
}

TEST_F(EditPronunciationsTest, ChoosingAVoiceThatWouldConflictIsRefused)
{
    setStored({entry(QStringLiteral("York"), QStringLiteral("1")), entry(QStringLiteral("York"), QStringLiteral("2"), voice(QStringLiteral("Amy")))});
    auto &e = open();
    QComboBox *popUp = e.voiceCellView(1)->popUpButton();
    // Row 1 to every voice: row 0 has that already.
    e.choosePronunciationVoice(1, 0);
    EXPECT_EQ(alerts.identifiers(), QStringList{QStringLiteral("InvalidPronunciation")});
    EXPECT_TRUE(OVVoiceIdentifier::equal(stored()[1]->voiceIdentifier(), voice(QStringLiteral("Amy"))));
    EXPECT_EQ(e.voiceCellView(1)->popUpButton()->currentText(), QStringLiteral("Amy"));
    // Row 1 to Bob is fine.
    popUp = e.voiceCellView(1)->popUpButton();
    const int bob = popUp->findText(QStringLiteral("Bob"));
    ASSERT_GE(bob, 0);
    popUp->setCurrentIndex(bob);
    // Emitted by hand, as the pop-up's handler would on a user's choice; no second alert follows.
    emit e.voiceCellView(1)->voiceChosen(); // as the user's choice in the pop-up
    EXPECT_TRUE(OVVoiceIdentifier::equal(stored()[1]->voiceIdentifier(), voice(QStringLiteral("Bob"))));
    EXPECT_EQ(alerts.asked.size(), 1);
}

TEST_F(EditPronunciationsTest, DemoButtonPlaysStopsAndMovesBetweenRows)
{
    setStored({entry(QStringLiteral("a"), QStringLiteral("first replacement")), entry(QStringLiteral("b"), QStringLiteral("second"), voice(QStringLiteral("Bob")))});
    auto &e = open();
    const QString play = localized(QStringLiteral("PlayPronunciationSample"));
    const QString stop = localized(QStringLiteral("StopPronunciationSample"));
    const auto title = [&](int row) { return e.demoCellView(row)->playStopButton()->text(); };
    EXPECT_EQ(title(0), play);

    // Only one demonstration plays at a time; the current row index is -1 when none is playing,
    // and the button's title follows the state.
    e.demoCellView(0)->playStopButton()->click();
    ASSERT_TRUE(e.ttsChannel());
    EXPECT_EQ(e.currentlyPlayedPronunciationRowIndex(), 0);
    EXPECT_EQ(title(0), stop);
    e.demoCellView(0)->playStopButton()->click(); // the playing row's button stops it
    EXPECT_FALSE(e.ttsChannel());
    EXPECT_EQ(e.currentlyPlayedPronunciationRowIndex(), -1);
    EXPECT_EQ(title(0), play);

    e.playPronunciationDemoText(0);
    // Starting another row stops the first, so row 0 shows play again.
    e.playPronunciationDemoText(1); // another row: the first stops, the second plays
    EXPECT_EQ(e.currentlyPlayedPronunciationRowIndex(), 1);
    EXPECT_EQ(title(0), play);
    EXPECT_EQ(title(1), stop);
    ASSERT_TRUE(e.ttsChannel());
    EXPECT_EQ(e.ttsChannel()->voice()->name(), QStringLiteral("Bob"));
    // Waits for the speech to end, which drops the channel; the replacement text, not the
    // original, was spoken with the row's voice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !e.ttsChannel(); }, 5000)) << "the end of speech resets the button";
    EXPECT_EQ(title(1), play);
    EXPECT_TRUE(env.backend->spokenTexts().contains(QStringLiteral("second")));

    // Editing stops a demonstration.
    e.playPronunciationDemoText(0);
    // Editing any row ends the running demonstration and resets that row's button.
    e.controlTextDidEndEditing(0, Column::CustomPronunciationColumn, QStringLiteral("changed"));
    EXPECT_FALSE(e.ttsChannel());
    EXPECT_EQ(title(0), play);
    e.playPronunciationDemoText(5); // not a row: nothing
    EXPECT_FALSE(e.ttsChannel());
}

TEST_F(EditPronunciationsTest, RemoveFollowsTheSelection)
{
    // Rows 0 and 2 are selected and removed together, leaving only "b".
    setStored({entry(QStringLiteral("a"), QStringLiteral("1")), entry(QStringLiteral("b"), QStringLiteral("2")), entry(QStringLiteral("c"), QStringLiteral("3"))});
    auto &e = open();
    EXPECT_FALSE(e.removePronunciationsButton()->isEnabled());
    e.tableView()->selectRow(0);
    EXPECT_TRUE(e.removePronunciationsButton()->isEnabled());
    e.tableView()->selectionModel()->select(e.tableModel()->index(2, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    e.removePronunciations();
    EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("b")});
    EXPECT_EQ(e.tableModel()->rowCount(), 1);
    // After removal nothing is selected, so remove is off again, and the remaining row still has
    // its demo cell.
    EXPECT_FALSE(e.removePronunciationsButton()->isEnabled());
    EXPECT_TRUE(e.demoCellView(0));
    e.tableView()->selectRow(0);
    e.removePronunciations();
    EXPECT_TRUE(stored().isEmpty());
    // With the list empty there is nothing to export.
    EXPECT_FALSE(e.exportButton()->isEnabled());
}

TEST_F(EditPronunciationsTest, ImportAnswersTheConflictQuestionAndReportsFailures)
{
    setStored({entry(QStringLiteral("York"), QStringLiteral("mine")), entry(QStringLiteral("Leeds"), QStringLiteral("mine too"))});
    auto &e = open();
    // Two entries conflict with the stored ones and one is new.
    const PronunciationList file{entry(QStringLiteral("York"), QStringLiteral("theirs")), entry(QStringLiteral("Leeds"), QStringLiteral("theirs too")),
                                 entry(QStringLiteral("Hull"), QStringLiteral("new"))};
    panels.path = writeDictionary(QStringLiteral("en.ovdic"), QStringLiteral("en"), file);

    // The answer is the index of the conflict question's button: 2 cancels everything, 0 replaces
    // the conflicting entries, and -1 (the alert closed) keeps the stored ones but still adds the
    // new entry, as Skip does.
    const struct {
        const char *name;
        int answer; // button of the conflict question
        QStringList customs;
    } cases[] = {
        {"cancel import", 2, {QStringLiteral("mine"), QStringLiteral("mine too")}},
        {"closed: skip", -1, {QStringLiteral("mine"), QStringLiteral("mine too"), QStringLiteral("new")}},
        {"replace", 0, {QStringLiteral("theirs"), QStringLiteral("theirs too"), QStringLiteral("new")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setStored({entry(QStringLiteral("York"), QStringLiteral("mine")), entry(QStringLiteral("Leeds"), QStringLiteral("mine too"))});
        // Switching to another language and back makes the editor take up the list that was just
        // reset, so each case starts from the same rows.
        e.setLanguage(env.voices->languageForLanguageCode(QStringLiteral("de")));
        e.setLanguage(env.voices->languageForLanguageCode(QStringLiteral("en")));
        alerts.asked.clear();
        alerts.answers = {c.answer};
        e.importPronunciations();
        // Asked once, and nothing more shown (a cancel is no failure).
        ASSERT_EQ(alerts.identifiers(), QStringList{QStringLiteral("ImportConflicts")});
        EXPECT_EQ(alerts.asked[0].buttons, (QStringList{localized(QStringLiteral("Replace")), localized(QStringLiteral("Skip")),
                                                        localized(QStringLiteral("Cancel Import"))}));
        QStringList customs;
        for (const PronunciationPtr &stored : this->stored())
            customs << stored->customPronunciation();
        EXPECT_EQ(customs, c.customs);
        EXPECT_EQ(e.tableModel()->rowCount(), c.customs.size());
    }

    // A dictionary of another language, and a file that is none.
    alerts.asked.clear();
    // Answering 1, the second button, opens contact support from the failure alert.
    alerts.answers = {1};
    // A dictionary for another language is refused as a whole, with a failure alert.
    panels.path = writeDictionary(QStringLiteral("de.ovdic"), QStringLiteral("de"), file);
    e.importPronunciations();
    ASSERT_EQ(alerts.identifiers(), QStringList{QStringLiteral("ImportFailed")});
    EXPECT_EQ(alerts.asked[0].message, localized(QStringLiteral("Import Failed")));
    EXPECT_EQ(alerts.asked[0].informativeText, localized(QStringLiteral("PronunciationsImportIncorrectLanguage")));
    EXPECT_EQ(supportShown, 1);
    panels.path = m_data.filePath(QStringLiteral("missing.ovdic"));
    // A path with no file behind it adds a second failure alert with its own text.
    e.importPronunciations();
    ASSERT_EQ(alerts.asked.size(), 2);
    EXPECT_EQ(alerts.asked[1].informativeText, localized(QStringLiteral("Can't open import file")));
    // Cancelled in the panel: nothing.
    panels.path.clear();
    e.importPronunciations();
    EXPECT_EQ(alerts.asked.size(), 2);
    // Six opens: the three cases, the other language, the missing file and the cancelled panel.
    EXPECT_EQ(panels.opened, 6);
}

TEST_F(EditPronunciationsTest, ExportWritesTheDictionaryAndReportsAFailure)
{
    setStored({entry(QStringLiteral("York"), QStringLiteral("yorrk"))});
    auto &e = open();
    panels.path = m_data.filePath(QStringLiteral("out.ovdic"));
    // The file is read back with PropertyList to prove it holds the language code and the one
    // entry.
    e.exportPronunciations();
    const std::optional<PropertyList> written = PropertyList::readFile(panels.path);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->value(QStringLiteral("LanguageCode")).toString(), QStringLiteral("en"));
    EXPECT_EQ(written->value(QStringLiteral("Pronunciations")).size(), 1);
    EXPECT_TRUE(alerts.asked.isEmpty());

    // Writing into a folder that does not exist fails and raises the export failure alert.
    panels.path = m_data.filePath(QStringLiteral("no/such/folder/out.ovdic"));
    e.exportPronunciations();
    ASSERT_EQ(alerts.identifiers(), QStringList{QStringLiteral("ExportFailed")});
    EXPECT_EQ(alerts.asked[0].message, localized(QStringLiteral("Export Failed")));
    EXPECT_EQ(alerts.asked[0].informativeText, localized(QStringLiteral("PronunciationsExportFailed")));
}

TEST_F(EditPronunciationsTest, TableLayoutAndStoreDelegate)
{
    auto &e = open();
    // The open editor is the store's delegate until it is destroyed.
    EXPECT_EQ(store->delegate(), &e);
    auto *header = qobject_cast<PronunciationTableHeaderView *>(e.tableView()->horizontalHeader());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->height(), 24);
    EXPECT_EQ(e.tableView()->verticalHeader()->defaultSectionSize(), 32);
    EXPECT_EQ(e.tableModel()->headerData(Column::VoiceIdColumn, Qt::Horizontal, PronunciationTableModel::IdentifierRole).toString(),
              QStringLiteral("VoiceIdIdentifier"));
    // Column identifiers map both ways; an unknown identifier gives -1.
    EXPECT_EQ(PronunciationTableModel::columnForIdentifier(QStringLiteral("DemoIdentifier")), Column::DemoColumn);
    EXPECT_EQ(PronunciationTableModel::columnForIdentifier(QStringLiteral("Other")), -1);
    editor.reset();
    EXPECT_EQ(store->delegate(), nullptr);
}

TEST_F(EditPronunciationsTest, ThePreferencesButtonOpensTheEditorAsASheet)
{
    QWidget window;
    window.resize(700, 500);
    window.show();
    PreferencesServices preferences = env.services;
    int didFinish = 0;
    // A QPointer, so the test can see when the sheet deletes itself after Done.
    QPointer<EditPronunciationsWindowController> opened;
    // Replaces how the preferences open the editor: it opens as a sheet over the given parent and
    // counts its finish before passing it on to the box's callback.
    preferences.editPronunciations = [&](QWidget *parent, const TTSLanguagePtr &language, std::function<void()> done) {
        EditPronunciationsServices services = EditPronunciationsServices::fromPreferences(preferences, store.get());
        services.alerts = &alerts;
        opened = EditPronunciationsWindowController::beginSheet(services, parent, language, [&didFinish, done] {
            ++didFinish;
            done();
        });
    };
    // Parented to the window, so it is destroyed along with it at the end of the test.
    auto *box = new LanguageSpeechSettingsBox(preferences, &window);
    box->setCurrentLanguage(env.voices->languageForLanguageCode(QStringLiteral("en")));
    ASSERT_TRUE(box->customPronunciationsButton()->isEnabled());
    box->customPronunciationsButton()->click();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->windowModality(), Qt::WindowModal);
    EXPECT_EQ(opened->parentWidget(), &window);
    EXPECT_TRUE(box->isEditingPronunciations());
    opened->addNewPronunciation();
    // Escape ends the sheet as Done would: the finish callback runs once, the box leaves editing
    // mode and the new entry is written to the store's file.
    QTest::keyClick(opened, Qt::Key_Escape); // counts as Done
    EXPECT_EQ(didFinish, 1);
    EXPECT_FALSE(box->isEditingPronunciations());
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.isNull(); }, 2000));
    EXPECT_TRUE(QFile::exists(store->filePathForLanguageCode(QStringLiteral("en"))));
}

} // namespace
} // namespace orvane::test
