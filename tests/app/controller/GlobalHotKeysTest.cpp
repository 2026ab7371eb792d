// Global shortcuts on a real AppController over the fake hot-key service: the
// settings' entries register under their numbers and show in the menu, changes
// re-register, presses reach the front-most document window, refusals are
// explained for the preferences; and the Services entry's hand-over of text.
#include "window/support/AppTestEnvironment.h"

#include "app/SettingsController.h"
#include "app/controller/HotKeyHandler.h"
#include "app/controller/MainMenu.h"
#include "platform/appkit/KeyCodeTable.h"
#include "platform/desktop/FakeHotKeys.h"
#include "platform/foundation/Localization.h"
#include "window/DocumentEditingTextView.h"
#include "window/MainWindowController.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::FakeHotKeys;
using platform::HotKeys;
using platform::KeyCodeTable;
using test::AppTestEnvironment;

// Modifier flags in the settings' form; an entry stored with them registers with CommandOption,
// the hot-key service's form, as the rows below expect.
constexpr quint64 CommandOptionFlags = 1572864;
constexpr quint32 CommandOption = HotKeys::CommandModifier | HotKeys::OptionModifier;

// Each test runs on an app whose hot-key service is a FakeHotKeys that the test can inspect and
// drive.
class GlobalHotKeysTest : public ::testing::Test {
protected:
    GlobalHotKeysTest()
        : env(false, [this](AppControllerServices &services) {
              // The factory keeps a plain pointer to the fake before handing the unique_ptr to the
              // app, so tests can read registrations and press keys.
              services.makeHotKeys = [this] {
                  auto keys = std::make_unique<FakeHotKeys>();
                  fake = keys.get();
                  return keys;
              };
          })
    {
        // Starting here rather than in env's constructor matters: fake's default initializer runs
        // after env is built, so a pointer set earlier would be reset to null.
        env.startWithoutDocuments();
    }

    // Reads the entry at the given index of the settings' hot-key list as a map.
    QVariantMap stored(int index) { return env.settings().hotKeys()->at(index).toMap(); }
    void activate(int index, bool active = true)
    {
        // Copies the stored entry, sets its active flag and writes it back; setHotKey is what
        // triggers re-registration, and a failed write stops only this helper.
        QVariantMap entry = stored(index);
        entry.insert(SettingsController::HotKeyActiveKey, active);
        ASSERT_TRUE(env.settings().setHotKey(entry));
    }
    // Looks an item up by tag; the hot-key items use 30500 plus the registration number.
    QAction *menuItem(int tag) { return env.app().mainMenu()->actionWithTag(tag); }
    HotKeyHandler &handler() { return *env.app().globalHotKeysHandler(); }

    AppTestEnvironment env;
    FakeHotKeys *fake = nullptr;
};

TEST_F(GlobalHotKeysTest, ActiveEntriesRegisterUnderTheirNumbersAndShowInTheMenu)
{
    ASSERT_NE(fake, nullptr) << "the launch made the handler";
    EXPECT_TRUE(fake->registrations().isEmpty()) << "the default entries are inactive";
    // Activating entries 0 to 4 registers them under numbers 1 to 5, the index plus one.
    for (int index = 0; index < 5; ++index)
        activate(index);
    ASSERT_EQ(fake->registrations().size(), 5);
    for (quint32 number = 1; number <= 5; ++number) {
        const FakeHotKeys::Registration *registration = fake->registrationWithId(number);
        ASSERT_NE(registration, nullptr) << number;
        EXPECT_EQ(registration->identifier.signature, HotKeyHandler::Signature);
        // Each default entry registers with CommandOption and with the key code stored in its
        // shortcut map.
        EXPECT_EQ(registration->modifiers, CommandOption);
        const QVariantMap shortcut = stored(int(number) - 1).value(SettingsController::HotKeyShortcutKey).toMap();
        EXPECT_EQ(registration->keyCode, shortcut.value(QStringLiteral("keyCode")).toInt());
        // The menu item shows the same key in the menu's form: number 3 is item 30503 and shows
        // the key of entry 2.
        EXPECT_EQ(menuItem(30500 + int(number))->shortcut(),
                  KeyCodeTable::keySequence(registration->keyCode, CommandOptionFlags));
    }

    // Turning the third off unregisters 3 and clears its menu item.
    activate(2, false);
    // The fake records unregistered numbers, so both the removal and the missing registration are
    // checked.
    EXPECT_EQ(fake->registrationWithId(3), nullptr);
    EXPECT_TRUE(fake->unregisteredIds().contains(3u));
    EXPECT_TRUE(menuItem(30503)->shortcut().isEmpty());

    // A new shortcut for the second replaces its registration under 2.
    QVariantMap entry = stored(1);
    // Bit 18 of the flags maps to ControlModifier in the service's form.
    entry.insert(SettingsController::HotKeyShortcutKey,
                 QVariantMap{{QStringLiteral("keyCode"), 37}, {QStringLiteral("modifierFlags"), 1u << 18}});
    ASSERT_TRUE(env.settings().setHotKey(entry));
    ASSERT_NE(fake->registrationWithId(2), nullptr);
    EXPECT_EQ(fake->registrationWithId(2)->keyCode, 37);
    EXPECT_EQ(fake->registrationWithId(2)->modifiers, HotKeys::ControlModifier);
    // Number 2 is replaced, not added, and 3 stays off, leaving four of the five.
    EXPECT_EQ(fake->registrations().size(), 4);
    EXPECT_EQ(menuItem(30502)->shortcut(), KeyCodeTable::keySequence(37, 1u << 18));

    // Back to the defaults: all inactive, nothing registered.
    env.settings().revertShortcutsToDefaults();
    // Reverting writes the default entries, which are all inactive, so every registration goes and
    // the menu shortcuts clear.
    EXPECT_TRUE(fake->registrations().isEmpty());
    EXPECT_TRUE(menuItem(30501)->shortcut().isEmpty());
}

TEST_F(GlobalHotKeysTest, EachEntryRegistersOnlyWithAKeyModifiersACommandAndActive)
{
    // Builds an active entry for rewind: with the given shortcut; extra keys add fields or
    // override these.
    auto entry = [](const QVariant &hotKey, const QVariantMap &extra = {}) {
        QVariantMap map{{SettingsController::HotKeyCommandKey, QStringLiteral("Test")},
                        {SettingsController::HotKeyActionSelectorKey, QStringLiteral("rewind:")},
                        {SettingsController::HotKeyActiveKey, true},
                        {SettingsController::HotKeyShortcutKey, hotKey}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            map.insert(it.key(), it.value());
        return map;
    };
    auto hotKey = [](const QVariant &code, const QVariant &flags) {
        return QVariantMap{{QStringLiteral("keyCode"), code}, {QStringLiteral("modifierFlags"), flags}};
    };
    struct Row {
        const char *name;
        QVariantMap entry;
        bool registers;
        quint32 modifiers;
    };
    // Each row is applied under number 42 and removed afterwards, so no row sees the one before
    // it; a row that must not register must leave no record.
    const Row rows[] = {
        {"nominal: shift alone is 0x200", entry(hotKey(122, 1u << 17)), true, HotKeys::ShiftModifier},
        {"nominal: a tag no item has falls back to the action",
         entry(hotKey(35, CommandOptionFlags), {{SettingsController::HotKeyMenuItemTagKey, 99999}}), true,
         CommandOption},
        {"robustness: modifier flags 0 register nothing", entry(hotKey(35, 0)), false, 0},
        {"robustness: key code -1 is no shortcut", entry(hotKey(-1, CommandOptionFlags)), false, 0},
        {"robustness: a key code as text is malformed", entry(hotKey(QStringLiteral("35"), CommandOptionFlags)),
         false, 0},
        {"robustness: a shortcut that is no dictionary", entry(QStringLiteral("Cmd-P")), false, 0},
        {"robustness: inactive", entry(hotKey(35, CommandOptionFlags), {{SettingsController::HotKeyActiveKey, false}}),
         false, 0},
        {"robustness: no command at all",
         entry(hotKey(35, CommandOptionFlags), {{SettingsController::HotKeyActionSelectorKey, QString()}}), false, 0},
    };
    for (const Row &row : rows) {
        // applyHotKeyByDictionary checks the entry itself; a refused entry leaves nothing under
        // the number.
        env.app().applyHotKeyByDictionary(row.entry, 42);
        const HotKeyHandler::HotKey *recorded = handler().hotKey(42);
        EXPECT_EQ(recorded != nullptr, row.registers) << row.name;
        if (!recorded)
            continue;
        EXPECT_EQ(recorded->hotKeyModifiers, row.modifiers) << row.name;
        EXPECT_EQ(recorded->selector, QStringLiteral("rewind:")) << row.name;
        // The recorded hot key has no fixed target; the next test shows presses going to whichever
        // document window was last in front.
        EXPECT_EQ(recorded->target, nullptr) << row.name;
        handler().removeHotKeyForHotKeyID(42);
    }
    // The item of a tag gives the command, whatever the entry names.
    env.app().applyHotKeyByDictionary(entry(hotKey(35, CommandOptionFlags), {{SettingsController::HotKeyMenuItemTagKey, 30501}}),
                                      42);
    // An entry whose tag names a real item takes that item's command, here playOrStopSpeech:
    // instead of rewind:.
    ASSERT_NE(handler().hotKey(42), nullptr);
    EXPECT_EQ(handler().hotKey(42)->selector, QStringLiteral("playOrStopSpeech:"));
}

TEST_F(GlobalHotKeysTest, APressReachesTheFrontMostDocumentWindowEvenWithAnotherProgramInFront)
{
    activate(0); // play or stop, Command-Option-P
    // Number 1 is registered, but with no document window there is nothing to send the command to,
    // so the handler reports not handled.
    EXPECT_EQ(handler().hotKeyEventHandler({HotKeyHandler::Signature, 1}), HotKeys::NotHandledError)
        << "no document window is open";
    EXPECT_EQ(handler().hotKeyEventHandler({HotKeyHandler::Signature, 9}), HotKeys::NotHandledError)
        << "no registration under 9";

    const auto first = env.newDocument();
    const auto second = env.newDocument();
    first->setTextStorage(QStringLiteral("The first document."));
    second->setTextStorage(QStringLiteral("The second document."));
    MainWindowController *firstWindow = AppTestEnvironment::controllerOf(*first);
    MainWindowController *secondWindow = AppTestEnvironment::controllerOf(*second);
    // Activating the second window and then the first leaves the first as the one most recently in
    // front.
    for (MainWindowController *window : {secondWindow, firstWindow}) {
        window->textView()->setSelectedRange(platform::Range{0, 0});
        window->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
    }
    // Another program comes to the front: no window of ours is active.
    QApplication::setActiveWindow(nullptr);
    // A short wait lets the change of active window take effect before the press.
    QTest::qWait(20);

    // Only events carrying the handler's own signature are taken.
    EXPECT_EQ(handler().hotKeyEventHandler({0x41424344, 1}), HotKeys::NotHandledError) << "another signature";
    // Pressing the same key and modifiers as entry 0 goes through the fake service to the handler.
    EXPECT_TRUE(fake->press(35, CommandOption));
    EXPECT_TRUE(AppTestEnvironment::waitFor([&] { return firstWindow->isPlaying(); }))
        << "the window last in front reads";
    EXPECT_FALSE(secondWindow->isPlaying());
    // Calling the handler directly with number 1 acts as a second press, which toggles reading
    // off.
    EXPECT_EQ(handler().hotKeyEventHandler({HotKeyHandler::Signature, 1}), HotKeys::NoError);
    EXPECT_TRUE(AppTestEnvironment::waitFor([&] { return !firstWindow->isPlaying(); })) << "the second press stops";
}

TEST_F(GlobalHotKeysTest, ARefusedShortcutStillShowsInTheMenuAndThePreferencesSayWhy)
{
    // The commands read from the entries are the keys the availability message is asked for.
    const QString play = stored(0).value(SettingsController::HotKeyCommandKey).toString();
    const QString rewind = stored(1).value(SettingsController::HotKeyCommandKey).toString();
    EXPECT_TRUE(env.app().hotKeyAvailabilityMessage(play).isEmpty()) << "inactive: nothing to say";

    // The fake reports this key as held by another program, so registering it fails.
    fake->holdElsewhere(35, CommandOption);
    activate(0);
    EXPECT_EQ(fake->registrationWithId(1), nullptr);
    // The menu still shows the refused shortcut, and the preferences get a message naming the
    // cause.
    EXPECT_EQ(menuItem(30501)->shortcut(), KeyCodeTable::keySequence(35, CommandOptionFlags));
    EXPECT_EQ(env.app().hotKeyAvailabilityMessage(play), platform::localized(QStringLiteral("HotKeyHeldByAnotherProgram")));

    fake->setSupported(false); // as on Wayland
    activate(1);
    EXPECT_EQ(env.app().hotKeyAvailabilityMessage(rewind),
              platform::localized(QStringLiteral("HotKeyUnsupportedByDesktop")));
    // The message must differ from its key, so a real text is shown.
    EXPECT_NE(platform::localized(QStringLiteral("HotKeyUnsupportedByDesktop")),
              QStringLiteral("HotKeyUnsupportedByDesktop"));

    activate(0, false);
    // Turning the entry off removes the message again.
    EXPECT_TRUE(env.app().hotKeyAvailabilityMessage(play).isEmpty());
}

TEST(ServicesEntryTest, TheFirstCallOfAServiceStartLeavesTheFrontLaterCallsGiveItBack)
{
    {
    // This environment lives in the inner block so it is gone before the ordinary one is made.
    AppTestEnvironment env;
    env.startWithoutDocuments();
    QStringList shown;
    int reactivations = 0;
    // The hooks replace displaying and reactivating so the test can record both.
    env.app().hooks().displayAndReadAloudText = [&](const QString &text) { shown << text; };
    env.app().hooks().reactivatePreviousApplication = [&] { ++reactivations; };

    env.app().setLaunchedAsServiceItem(true);
    // Empty text does nothing and does not count as the first call.
    env.app().speakSelectedTextService(QString());
    EXPECT_TRUE(shown.isEmpty()) << "no text, nothing done";
    EXPECT_FALSE(env.app().shouldReactivatePreviouslyActiveAppOnServiceCall());

    // The first real call leaves the app in front and sets the flag, so the next call gives the
    // front back.
    env.app().speakSelectedTextService(QStringLiteral("one"));
    EXPECT_EQ(reactivations, 0);
    EXPECT_TRUE(env.app().shouldReactivatePreviouslyActiveAppOnServiceCall());
    env.app().speakSelectedTextService(QStringLiteral("two"));
    EXPECT_EQ(reactivations, 1);
    EXPECT_EQ(shown, QStringList({QStringLiteral("one"), QStringLiteral("two")}));
    }
    AppTestEnvironment ordinary;
    ordinary.startWithoutDocuments();
    int ordinaryReactivations = 0;
    ordinary.app().hooks().reactivatePreviousApplication = [&] { ++ordinaryReactivations; };
    // An app not started as a service item gives the front back on its first call.
    ordinary.app().speakSelectedTextService(QStringLiteral("x"));
    EXPECT_EQ(ordinaryReactivations, 1) << "a program the user started gives the front back at once";
}

} // namespace
} // namespace orvane
