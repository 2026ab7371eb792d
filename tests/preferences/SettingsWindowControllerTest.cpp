// The preferences window: its tabs, sizes and title, the lock states with the
// password check when it opens (an empty password counts as none), the
// Restrictions tab's switches, and restoration.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include "PreferencesTestSupport.h"
#include "app/PasswordStore.h"
#include "app/SettingsController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "preferences/LanguageSpeechSettingsBox.h"
#include "preferences/LanguagesTab.h"
#include "preferences/RestrictionsTab.h"
#include "preferences/SettingsWindowController.h"

using namespace orvane;
using namespace orvane::test;

namespace {

using Tab = SettingsWindowController;

class SettingsWindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saves the process-wide default locale so TearDown can put it back; the next line pins it
        // to en_US so that titles, texts and the layout they drive do not vary with the host.
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        env = std::make_unique<PreferencesEnvironment>();
        controller = std::make_unique<SettingsWindowController>(env->services);
        // The scripted runner answers every password sheet from its fields and counts how often
        // each kind was shown; a raw pointer is kept before ownership moves to the controller, so
        // it stays valid only while the controller lives.
        auto scripted = std::make_unique<ScriptedSheets>();
        sheets = scripted.get();
        controller->setPasswordSheetRunner(std::move(scripted));
    }
    void TearDown() override
    {
        // Torn down in reverse order of creation: the controller goes first, so it never outlives
        // the environment whose services it was built from, and the locale is restored last.
        controller.reset();
        env.reset();
        QLocale::setDefault(m_locale);
    }
    SettingsController &settings() const { return env->settings(); }
    RestrictionsTab *restrictions() const { return controller->restrictionsTab(); }
    // Both steps are needed for a real lock: the empty-password test shows that the protection
    // flag alone, without a stored password, opens without asking.
    void lockWith(const QString &password)
    {
        settings().setPreferencesPassword(password);
        settings().setIsPasswordProtectionEnabled(true);
    }

    std::unique_ptr<PreferencesEnvironment> env;
    std::unique_ptr<SettingsWindowController> controller;
    // Owned by the controller through setPasswordSheetRunner; never delete it here.
    ScriptedSheets *sheets = nullptr;
    QLocale m_locale;
};

// The toolbar offers four tabs in a fixed order, while Writing is a known identifier with no item.
// Selecting each tab retitles the window with the item's text, sets a 675-wide content size and
// keeps the window's top-left corner in place.
TEST_F(SettingsWindowControllerTest, EachTabFitsTheWindowAndNamesIt)
{
    controller->showWindow();
    QMainWindow *window = controller->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(Tab::toolbarItemIdentifiers(),
              (QStringList{Tab::LanguagesItemIdentifier, Tab::ReadingItemIdentifier, Tab::ShortcutsItemIdentifier,
                           Tab::RestrictionsItemIdentifier}));
    EXPECT_EQ(controller->toolbarItem(Tab::WritingItemIdentifier), nullptr) << "known, never offered";
    EXPECT_TRUE(Tab::validateToolbarItem(Tab::WritingItemIdentifier));
    EXPECT_FALSE(Tab::validateToolbarItem(QStringLiteral("Other")));

    // Minimum content heights per tab, checked with EXPECT_GE because the content may grow beyond
    // them.
    const std::pair<QString, int> heights[] = {{Tab::ReadingItemIdentifier, 284},
                                               {Tab::ShortcutsItemIdentifier, 324},
                                               {Tab::RestrictionsItemIdentifier, 170},
                                               {Tab::LanguagesItemIdentifier, 355}};
    for (const auto &[identifier, height] : heights) {
        SCOPED_TRACE(identifier.toStdString());
        // Taken before the switch so the check below proves that resizing for the new tab does not
        // move the window.
        const QPoint topLeft = window->pos();
        controller->toolbarItem(identifier)->trigger();
        EXPECT_EQ(controller->selectedTabIdentifier(), identifier);
        EXPECT_EQ(controller->selectedToolbarItemIdentifier(), identifier);
        EXPECT_EQ(window->windowTitle(), controller->toolbarItem(identifier)->text());
        const QSize content = controller->windowContentSizeForTabWithIdentifier(identifier);
        EXPECT_EQ(content.width(), 675);
        EXPECT_GE(content.height(), height);
        // The central widget is resized to exactly the size the controller computes for the tab.
        EXPECT_EQ(window->centralWidget()->size(), content);
        EXPECT_EQ(window->pos(), topLeft) << "the top edge stays";
    }
    // For an identifier no tab has, the computed size falls back to the window's current frame
    // size.
    EXPECT_EQ(controller->windowContentSizeForTabWithIdentifier(QStringLiteral("Other")),
              window->frameGeometry().size());
}

// A voice sample keeps playing while Languages stays selected and stops only when another tab is
// chosen.
TEST_F(SettingsWindowControllerTest, LeavingTheLanguagesTabStopsASample)
{
    controller->showWindow();
    LanguageSpeechSettingsBox *box = controller->languagesTab()->settingsBox();
    box->playVoiceSample();
    ASSERT_TRUE(box->isSamplePlaying());
    // Clicking the tab that is already selected counts as staying on it.
    controller->toolbarItemDidClickedAction(Tab::LanguagesItemIdentifier);
    EXPECT_TRUE(box->isSamplePlaying()) << "staying on Languages keeps it";
    controller->toolbarItemDidClickedAction(Tab::ReadingItemIdentifier);
    EXPECT_FALSE(box->isSamplePlaying());
    EXPECT_TRUE(box->voicePopUpButton()->isEnabled());
}

// The scripted unlock entry starts unset, which the runner treats as a cancel; every showWindow on
// a locked window runs the unlock sheet again, and the window opens on the Restrictions tab.
TEST_F(SettingsWindowControllerTest, ALockedWindowAsksEachTimeItOpens)
{
    lockWith(QStringLiteral("pw1"));
    controller->showWindow();
    EXPECT_EQ(sheets->unlockSheets, 1);
    EXPECT_EQ(controller->selectedTabIdentifier(), Tab::RestrictionsItemIdentifier);
    EXPECT_FALSE(controller->window()->isVisible()) << "cancel closes the window";

    controller->showWindow();
    EXPECT_EQ(sheets->unlockSheets, 2) << "and the next opening asks again";
    sheets->unlockEntry = QStringLiteral("nope");
    controller->showWindow();
    EXPECT_FALSE(controller->window()->isVisible()) << "a wrong password never opens it";

    // Only the stored password opens the window. Unlocking does not switch the lock off, so the
    // Restrictions controls still show it on and the change button stays usable.
    sheets->unlockEntry = QStringLiteral("pw1");
    controller->showWindow();
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_TRUE(settings().isPasswordProtectionEnabled());
    EXPECT_TRUE(restrictions()->passwordProtectionCheckBoxButton()->isChecked());
    EXPECT_TRUE(restrictions()->changePasswordButton()->isEnabled());
}

TEST_F(SettingsWindowControllerTest, AnEmptyOrMissingPasswordIsNoLock)
{
    // A lock flag without a password (an earlier installation's empty password
    // reads as none) opens without asking and shows the lock off.
    settings().setIsPasswordProtectionEnabled(true);
    // Writes an empty string under the legacy password key, which the code reads as no password at
    // all, so nothing is asked.
    env->store.standard->setObject(PasswordStore::LegacyPasswordKey, QString());
    controller->showWindow();
    EXPECT_EQ(sheets->unlockSheets, 0);
    EXPECT_TRUE(controller->window()->isVisible());
    controller->toolbarItemDidClickedAction(Tab::RestrictionsItemIdentifier);
    EXPECT_FALSE(restrictions()->passwordProtectionCheckBoxButton()->isChecked());
    // Without a password the change button is hidden, not merely disabled.
    EXPECT_FALSE(restrictions()->changePasswordButton()->isVisibleTo(controller->window()));

    // Ticking the box then asks for a new password.
    sheets->newPassword = QStringLiteral("pw2");
    // Ticking the box while no password exists runs the new-password sheet, and the scripted
    // answer becomes the stored password.
    restrictions()->passwordProtectionCheckBoxButton()->click();
    EXPECT_EQ(sheets->newSheets, 1);
    EXPECT_TRUE(settings().checkPreferencesPassword(QStringLiteral("pw2")));
}

// Entering the recovery code in the unlock sheet opens the window and clears both the protection
// flag and the stored password.
TEST_F(SettingsWindowControllerTest, TheRecoveryCodeUnlocksAndClearsTheLock)
{
    // Set before locking so the environment knows the code by the time the sheet checks the entry.
    env->setRecoveryCode(QStringLiteral("RECOVER-42"));
    lockWith(QStringLiteral("pw1"));
    sheets->unlockEntry = QStringLiteral("RECOVER-42");
    controller->showWindow();
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_FALSE(settings().isPasswordProtectionEnabled());
    EXPECT_FALSE(settings().hasPreferencesPassword());
    EXPECT_FALSE(restrictions()->passwordProtectionCheckBoxButton()->isChecked());
    EXPECT_FALSE(restrictions()->changePasswordButton()->isVisibleTo(controller->window()));
    // Closing and reopening shows no new unlock sheet: the count stays at the single sheet from
    // the first opening.
    controller->window()->close();
    controller->showWindow();
    EXPECT_EQ(sheets->unlockSheets, 1) << "nothing to ask any more";
}

// Walks the lock box through each state: a cancelled first tick, a real tick, off, on again, then
// a cancelled and a completed password change.
TEST_F(SettingsWindowControllerTest, TheLockSwitchAndThePasswordSheets)
{
    controller->showWindow();
    controller->toolbarItemDidClickedAction(Tab::RestrictionsItemIdentifier);
    QCheckBox *lock = restrictions()->passwordProtectionCheckBoxButton();
    QPushButton *change = restrictions()->changePasswordButton();
    EXPECT_FALSE(change->isVisibleTo(controller->window()));

    lock->click(); // cancelled new-password sheet
    EXPECT_EQ(sheets->newSheets, 1);
    EXPECT_FALSE(lock->isChecked());
    EXPECT_FALSE(settings().isPasswordProtectionEnabled());

    // With a scripted answer the new-password sheet succeeds, the box stays ticked and the change
    // button appears enabled.
    sheets->newPassword = QStringLiteral("pw1");
    lock->click();
    EXPECT_TRUE(lock->isChecked());
    EXPECT_TRUE(settings().isPasswordProtectionEnabled());
    EXPECT_TRUE(change->isVisibleTo(controller->window()));
    EXPECT_TRUE(change->isEnabled());

    lock->click(); // off: the password stays
    EXPECT_FALSE(settings().isPasswordProtectionEnabled());
    EXPECT_TRUE(settings().hasPreferencesPassword());
    EXPECT_TRUE(change->isVisibleTo(controller->window()));
    // While the lock is off but a password is kept, the change button is still shown but disabled.
    EXPECT_FALSE(change->isEnabled());
    lock->click(); // on again without a sheet
    // The count of 2 comes from the two earlier ticks; turning the lock back on with a kept
    // password added no sheet.
    EXPECT_EQ(sheets->newSheets, 2);
    EXPECT_TRUE(settings().isPasswordProtectionEnabled());

    // Only the old password is scripted and changedPassword is still empty, so this change sheet
    // ends as a cancel and pw1 stays valid.
    sheets->oldPassword = QStringLiteral("pw1");
    change->click(); // cancelled
    EXPECT_TRUE(sheets->changeVerifierAcceptsOld) << "the sheet checks through the stored verifier";
    EXPECT_TRUE(settings().checkPreferencesPassword(QStringLiteral("pw1")));
    // With a new password scripted the change completes, and pw1 stops matching.
    sheets->changedPassword = QStringLiteral("pw3");
    change->click();
    EXPECT_TRUE(settings().checkPreferencesPassword(QStringLiteral("pw3")));
    EXPECT_FALSE(settings().checkPreferencesPassword(QStringLiteral("pw1")));
}

// Each click on an allow box flips the matching setting and posts exactly one notification named
// after it, in the order of the clicks.
TEST_F(SettingsWindowControllerTest, RestrictionBoxesStoreTheInverseAndNotify)
{
    controller->showWindow();
    controller->toolbarItemDidClickedAction(Tab::RestrictionsItemIdentifier);
    QStringList posted;
    // An empty name observes every notification the settings object posts. The lambda captures the
    // local list by reference, so the observer is removed before the list goes out of scope.
    env->store.center->addObserver(this, QString(), env->store.settings.get(),
                                   [&](const platform::Notification &n) { posted << n.name; });
    restrictions()->allowEditingCheckBoxButton()->click();
    EXPECT_FALSE(settings().isTextEditingAllowed());
    restrictions()->allowEditingCheckBoxButton()->click();
    EXPECT_TRUE(settings().isTextEditingAllowed());
    restrictions()->allowTagsPanelButton()->click();
    EXPECT_FALSE(settings().isTagsPanelAllowed());
    restrictions()->allowFormattingControlsButton()->click();
    EXPECT_FALSE(settings().isFormattingControlsAllowed());
    EXPECT_EQ(posted, (QStringList{SettingsController::AllowEditingTextDidChangeNotification,
                                   SettingsController::AllowEditingTextDidChangeNotification,
                                   SettingsController::AllowTagsPanelDidChangeNotification,
                                   SettingsController::FormattingControlsAllowedDidChangeNotification}));
    env->store.center->removeObserver(this);
}

// Restoration reselects the saved tab but defers the lock check until the window becomes active,
// and then runs it only once.
TEST_F(SettingsWindowControllerTest, RestorationBringsBackTheTabAndChecksTheLockOnce)
{
    controller->showWindow();
    controller->toolbarItemDidClickedAction(Tab::ShortcutsItemIdentifier);
    // The encoded state carries the selected tab identifier under the restorable key.
    const QVariantMap state = controller->encodeRestorableState();
    EXPECT_EQ(state.value(Tab::SelectedTabIdentifierRestorableKey).toString(), Tab::ShortcutsItemIdentifier);

    // A new process restores the window off screen, with the lock on.
    lockWith(QStringLiteral("pw1"));
    // A second controller on the same services plays the part of a new process; it gets its own
    // scripted runner that answers with the right password.
    SettingsWindowController restored(env->services);
    auto scripted = std::make_unique<ScriptedSheets>();
    ScriptedSheets *restoredSheets = scripted.get();
    restoredSheets->unlockEntry = QStringLiteral("pw1");
    restored.setPasswordSheetRunner(std::move(scripted));
    // restoreState marks the window as restored without asking for the password.
    restored.restoreState(state);
    EXPECT_EQ(restored.selectedTabIdentifier(), Tab::ShortcutsItemIdentifier);
    EXPECT_TRUE(restored.isWindowRestored());
    EXPECT_EQ(restoredSheets->unlockSheets, 0);
    restored.windowDidBecome();
    EXPECT_EQ(restoredSheets->unlockSheets, 1);
    restored.windowDidBecome();
    EXPECT_EQ(restoredSheets->unlockSheets, 1) << "only once";
}

// The shared controller exists only once services are set: empty services yield null, and after
// services are given, repeated calls return the same instance.
TEST_F(SettingsWindowControllerTest, TheSharedControllerNeedsItsServices)
{
    EXPECT_EQ(SettingsWindowController::windowNibName(), QStringLiteral("Preferences"));
    SettingsWindowController::setSharedServices(PreferencesServices());
    EXPECT_EQ(SettingsWindowController::sharedController(), nullptr);
    SettingsWindowController::setSharedServices(env->services);
    SettingsWindowController *shared = SettingsWindowController::sharedController();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(SettingsWindowController::sharedController(), shared);
    // The test deletes the instance itself and resets the services, so later tests start with no
    // shared services.
    delete shared;
    SettingsWindowController::setSharedServices(PreferencesServices());
}

} // namespace
