// The Shortcuts tab's answers to its recording controls and its own controls:
// taken combinations, stored changes, Delete restoring the default, the Active
// box, restoring all, and which row records.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "PreferencesTestSupport.h"
#include "app/SettingsController.h"
#include "platform/appkit/KeyCodeTable.h"
#include "platform/appkit/ShortcutRecorder.h"
#include "platform/foundation/NotificationCenter.h"
#include "preferences/HotKeyTableActiveCellView.h"
#include "preferences/HotKeyTableHotKeyCellView.h"
#include "preferences/ShortcutTableHeaderView.h"
#include "preferences/ShortcutsTab.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::test;

namespace {

// Command and Option together, the modifiers of the default entries checked here.
constexpr quint64 CommandOption = KeyCodeTable::CommandMask | KeyCodeTable::OptionMask;

// Each test gets its own environment and a top-level Shortcuts tab that is the recorders'
// delegate; every HotKeyDidChange user info is collected to count and inspect stored changes.
class ShortcutsTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no parent the tab is a top-level window, owned only by the unique_ptr.
        tab = std::make_unique<ShortcutsTab>(env.services, nullptr);
        tab->resize(675, 324);
        tab->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
        // Builds the rows and attaches the tab as delegate of each recorder; the leaving-the-tab
        // test shows a later call attaches them again.
        tab->updateHotKeysTabView();
        // Listens to this one notification from any sender; TearDown removes the observer because
        // the lambda captures the fixture.
        env.store.center->addObserver(this, SettingsController::HotKeyDidChangeNotification, nullptr,
                                      [this](const Notification &n) { changes << n.userInfo; });
    }
    void TearDown() override { env.store.center->removeObserver(this); }

    // Reads the row's stored entry straight from the settings, not from the table.
    QVariantMap stored(int row) const { return env.settings().hotKeys()->at(row).toMap(); }
    // Returns -1 and 0 when the entry has no readable shortcut, since keyComboFromHotKey writes
    // those on failure.
    std::pair<int, quint64> storedCombo(int row) const
    {
        int keyCode = -1;
        quint64 flags = 0;
        ShortcutRecorder::keyComboFromHotKey(stored(row).value(SettingsController::HotKeyShortcutKey), &keyCode,
                                             &flags);
        return {keyCode, flags};
    }
    ShortcutRecorder *recorder(int row) const { return tab->recorderAtRow(row); }

    PreferencesEnvironment env;
    std::unique_ptr<ShortcutsTab> tab;
    QList<QVariantMap> changes;
};

// Nine default entries are shown: row 0 is Play or stop reading with Ctrl+Alt+P and an unticked
// Active box, under a header of the fixed header height.
TEST_F(ShortcutsTabTest, RowsShowTheStoredEntriesUnderA24PointHeader)
{
    QTableWidget *table = tab->hotKeysTableView();
    ASSERT_EQ(table->rowCount(), 9);
    EXPECT_EQ(table->item(0, ShortcutsTab::FunctionColumn)->text(), QStringLiteral("Play or stop reading"));
    EXPECT_EQ(recorder(0)->displayText(), QStringLiteral("Ctrl+Alt+P"));
    EXPECT_FALSE(tab->activeCell(0)->checkBox()->isChecked());
    EXPECT_EQ(table->horizontalHeader()->height(), ShortcutTableHeaderView::HeaderHeight);
    EXPECT_EQ(recorder(0)->delegate(), tab.get());
}

// Any stored entry's combination counts as taken, whether active or not and including the asking
// row's own, while the same key with other flags or a free key is not.
TEST_F(ShortcutsTabTest, ACombinationOfAnyStoredEntryIsTaken)
{
    // Row 1 (Rewind) is inactive, like every default entry.
    EXPECT_TRUE(tab->shortcutRecorderIsKeyCodeTaken(recorder(0), 15, CommandOption, nullptr)) << "another row";
    EXPECT_TRUE(tab->shortcutRecorderIsKeyCodeTaken(recorder(0), 35, CommandOption, nullptr)) << "its own row";
    EXPECT_FALSE(tab->shortcutRecorderIsKeyCodeTaken(recorder(0), 35, KeyCodeTable::CommandMask, nullptr));
    EXPECT_FALSE(tab->shortcutRecorderIsKeyCodeTaken(recorder(0), 40, CommandOption, nullptr));
}

TEST_F(ShortcutsTabTest, RecordingStoresTheRowsEntryOnly)
{
    // Clicking a row's recorder starts recording and makes that row current.
    QTest::mouseClick(recorder(2), Qt::LeftButton);
    ASSERT_TRUE(recorder(2)->isRecording());
    EXPECT_EQ(tab->hotKeysTableView()->currentRow(), 2);
    // Ctrl+Alt+K stores key code 40 in row 2 only; the entry's other keys, such as its action
    // selector, are kept, and row 1 is untouched.
    QTest::keyClick(recorder(2), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(storedCombo(2), std::make_pair(40, CommandOption));
    EXPECT_EQ(stored(2).value(SettingsController::HotKeyActionSelectorKey).toString(), QStringLiteral("forward:"))
        << "the entry's other keys are kept";
    EXPECT_EQ(storedCombo(1), std::make_pair(15, CommandOption));
    // Exactly one change notification is posted, carrying the command of the changed row.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first().value(SettingsController::HotKeyCommandKey).toString(),
              QStringLiteral("HotKeyCommandFastForward"));

    // The row's own current combination is refused too.
    QTest::mouseClick(recorder(2), Qt::LeftButton);
    // Its own combination is taken, so the key is refused, recording goes on and no notification
    // is posted.
    QTest::keyClick(recorder(2), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(recorder(2)->isRecording());
    EXPECT_EQ(changes.size(), 1);
}

// Backspace while recording writes back the row's default, 35 with Command and Option, and ends
// recording.
TEST_F(ShortcutsTabTest, DeleteWhileRecordingRestoresTheRowsDefault)
{
    QTest::mouseClick(recorder(0), Qt::LeftButton);
    QTest::keyClick(recorder(0), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(storedCombo(0).first, 40);
    QTest::mouseClick(recorder(0), Qt::LeftButton);
    QTest::keyClick(recorder(0), Qt::Key_Backspace);
    EXPECT_EQ(storedCombo(0), std::make_pair(35, CommandOption));
    EXPECT_EQ(recorder(0)->displayText(), QStringLiteral("Ctrl+Alt+P"));
    EXPECT_FALSE(recorder(0)->isRecording());

    // A command without a default entry loses its shortcut.
    QVariantList entries = *env.settings().hotKeys();
    // Appends a tenth entry whose command has no default entry and stores the list under the
    // global shortcuts key; rebuilding the view creates row 9.
    entries << QVariantMap{{SettingsController::HotKeyCommandKey, QStringLiteral("ExtraCommand")},
                           {SettingsController::HotKeyShortcutKey, ShortcutRecorder::hotKeyFromKeyCombo(7, CommandOption)}};
    env.settings().setDefaultsObject(entries, SettingsController::GlobalShortcutsKey);
    tab->updateHotKeysTabView();
    QTest::mouseClick(recorder(9), Qt::LeftButton);
    QTest::keyClick(recorder(9), Qt::Key_Delete);
    // With no default, Delete removes the shortcut key from the entry altogether; clicking the
    // recorder selected the row, so the add button is shown.
    EXPECT_FALSE(stored(9).contains(SettingsController::HotKeyShortcutKey));
    EXPECT_TRUE(tab->hotKeyCell(9)->addShortcutButton()->isVisible()) << "the selected row offers to add one";
}

// Ticking the Active box stores true, unticking removes the key instead of storing false, and each
// click posts one notification.
TEST_F(ShortcutsTabTest, TheActiveBoxStoresTrueOrRemovesTheKey)
{
    QCheckBox *box = tab->activeCell(4)->checkBox();
    box->click();
    EXPECT_EQ(stored(4).value(SettingsController::HotKeyActiveKey), QVariant(true));
    box->click();
    EXPECT_FALSE(stored(4).contains(SettingsController::HotKeyActiveKey));
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(ShortcutsTabTest, RestoringAllAsksFirst)
{
    QTest::mouseClick(recorder(0), Qt::LeftButton);
    QTest::keyClick(recorder(0), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    // Presses the restore button, finds the confirmation by its object name and clicks the button
    // whose text matches; flushing deferred deletes removes the old alert so the next call finds
    // the new one.
    auto answer = [&](const QString &button) {
        tab->restoreDefaultsButton()->click();
        QMessageBox *alert = tab->window()->findChild<QMessageBox *>(QStringLiteral("ConfirmToRestoreAllShortcutsToDefaults"));
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text(), QStringLiteral("Restore all shortcuts to their defaults?"));
        for (QAbstractButton *candidate : alert->buttons()) {
            if (candidate->text() == button) {
                candidate->click();
                break;
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Cancel keeps the recorded code 40; OK brings back the default 35 and the row's text.
    answer(QStringLiteral("Cancel"));
    EXPECT_EQ(storedCombo(0).first, 40);
    answer(QStringLiteral("OK"));
    EXPECT_EQ(storedCombo(0).first, 35);
    EXPECT_EQ(recorder(0)->displayText(), QStringLiteral("Ctrl+Alt+P")) << "the tab shows the defaults again";
}

// Clicking a second recorder ends the first one's recording without storing anything, and the
// selection follows to that single row.
TEST_F(ShortcutsTabTest, OnlyTheClickedRowRecords)
{
    QTest::mouseClick(recorder(0), Qt::LeftButton);
    ASSERT_TRUE(recorder(0)->isRecording());
    QTest::mouseClick(recorder(3), Qt::LeftButton);
    EXPECT_FALSE(recorder(0)->isRecording());
    EXPECT_TRUE(recorder(3)->isRecording());
    EXPECT_EQ(tab->hotKeysTableView()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(tab->hotKeysTableView()->currentRow(), 3);
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(ShortcutsTabTest, LeavingTheTabEndsRecordingWithoutStoring)
{
    QTest::mouseClick(recorder(1), Qt::LeftButton);
    ASSERT_TRUE(recorder(1)->isRecording());
    // Ends any recording and detaches the tab from each recorder, storing nothing.
    tab->releaseRecorders();
    EXPECT_FALSE(recorder(1)->isRecording());
    EXPECT_EQ(recorder(1)->delegate(), nullptr);
    EXPECT_TRUE(changes.isEmpty());
    tab->updateHotKeysTabView();
    EXPECT_EQ(recorder(1)->delegate(), tab.get()) << "the next visit attaches the controls again";
}

// A row with no shortcut shows a placeholder text while unselected and an add button once
// selected; the button shows the recorder and starts recording, and Ctrl+Alt+J stores key code 38.
TEST_F(ShortcutsTabTest, ARowWithoutShortcutShowsThePlaceholderOrTheAddButton)
{
    QVariantMap entry = stored(5);
    entry.remove(SettingsController::HotKeyShortcutKey);
    // Stores the entry again without its shortcut key, and the rebuilt view reflects it.
    env.settings().setHotKey(entry);
    tab->updateHotKeysTabView();
    HotKeyTableHotKeyCellView *cell = tab->hotKeyCell(5);
    EXPECT_TRUE(cell->textField()->isVisible());
    EXPECT_FALSE(cell->addShortcutButton()->isVisible());
    EXPECT_FALSE(cell->recorderControl()->isVisible());
    tab->hotKeysTableView()->selectRow(5);
    EXPECT_FALSE(cell->textField()->isVisible());
    EXPECT_TRUE(cell->addShortcutButton()->isVisible());
    cell->addShortcutButton()->click();
    EXPECT_TRUE(cell->recorderControl()->isVisible());
    EXPECT_TRUE(cell->recorderControl()->isRecording());
    QTest::keyClick(cell->recorderControl(), Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(storedCombo(5), std::make_pair(38, CommandOption));
}

} // namespace

TEST_F(ShortcutsTabTest, ARowWhoseShortcutTheDesktopRefusedSaysItIsNotAvailable)
{
    // The program answers for the second command only, as after a refused grab.
    const QString refused = stored(1).value(SettingsController::HotKeyCommandKey).toString();
    const QString reason = QStringLiteral("Not available: another program uses this shortcut.");
    // Answers only for row 1's command; the lambda refers to these locals, so it is replaced with
    // nullptr before the test returns.
    env.services.hotKeyAvailabilityMessage = [&](const QString &command) {
        return command == refused ? reason : QString();
    };
    // The rebuild asks the service once per command and shows a message in the function column
    // with a warning icon.
    tab->updateHotKeysTabView();
    EXPECT_EQ(tab->availabilityMessage(1), reason);
    EXPECT_TRUE(tab->hotKeysTableView()->item(1, ShortcutsTab::FunctionColumn)->text().contains(reason));
    EXPECT_FALSE(tab->hotKeysTableView()->item(1, ShortcutsTab::FunctionColumn)->icon().isNull());
    EXPECT_TRUE(tab->availabilityMessage(0).isEmpty());
    EXPECT_TRUE(tab->hotKeysTableView()->item(0, ShortcutsTab::FunctionColumn)->icon().isNull());

    // A change of the entry is answered again once the program has applied it.
    env.services.hotKeyAvailabilityMessage = [](const QString &) { return QString(); };
    QVariantMap entry = stored(1);
    entry.insert(SettingsController::HotKeyActiveKey, true);
    env.settings().setHotKey(entry);
    // The tab asks again only after the stored change has been applied, not at once, so the test
    // polls for up to 2000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab->availabilityMessage(1).isEmpty(); }, 2000));
    EXPECT_FALSE(tab->hotKeysTableView()->item(1, ShortcutsTab::FunctionColumn)->text().contains(reason));
    env.services.hotKeyAvailabilityMessage = nullptr;
}
