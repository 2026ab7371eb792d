// The key-code table of stored shortcuts and the recording control: what it
// records, what it refuses, and what it tells its delegate.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <X11/keysym.h>

#include "platform/appkit/KeyCodeTable.h"
#include "platform/appkit/ShortcutRecorder.h"
#include "platform/appkit/ShortcutRecorderDelegate.h"

using namespace orvane::platform;

namespace {

constexpr quint64 CommandOption = KeyCodeTable::CommandMask | KeyCodeTable::OptionMask; // 1572864

// Checks the table in all four directions for sample keys, then checks that every code from 0 to
// 127 with a Qt key maps back to itself.
TEST(KeyCodeTableTest, KeyCodesMapToQtKeysAndKeysymsBothWays)
{
    // One key given three ways: the stored key code, the Qt key and the X11 keysym.
    struct Row {
        int keyCode;
        int qtKey;
        quint32 keysym;
    };
    const Row rows[] = {{0, Qt::Key_A, XK_a},          {35, Qt::Key_P, XK_p},       {18, Qt::Key_1, XK_1},
                        {51, Qt::Key_Backspace, XK_BackSpace}, {117, Qt::Key_Delete, XK_Delete},
                        {122, Qt::Key_F1, XK_F1},      {126, Qt::Key_Up, XK_Up},    {49, Qt::Key_Space, XK_space}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.keyCode);
        EXPECT_EQ(KeyCodeTable::keyCodeForQtKey(row.qtKey), row.keyCode);
        EXPECT_EQ(KeyCodeTable::qtKeyForKeyCode(row.keyCode), row.qtKey);
        EXPECT_EQ(KeyCodeTable::keysymForKeyCode(row.keyCode), row.keysym);
        EXPECT_EQ(KeyCodeTable::keyCodeForKeysym(row.keysym), row.keyCode);
    }
    // Every known code maps back to itself through Qt.
    for (int code = 0; code < 128; ++code) {
        // A result of 0 means the code has no Qt key, so it is skipped.
        const int qtKey = KeyCodeTable::qtKeyForKeyCode(code);
        if (qtKey == 0)
            continue;
        // Keypad codes map back only when the lookup carries KeypadModifier, as the Key_0 check
        // below shows with code 82.
        const Qt::KeyboardModifiers keypad = KeyCodeTable::isKeypadKey(code) ? Qt::KeypadModifier : Qt::NoModifier;
        EXPECT_EQ(KeyCodeTable::keyCodeForQtKey(qtKey, keypad), code) << "key code " << code;
    }
    EXPECT_EQ(KeyCodeTable::keyCodeForQtKey(Qt::Key_0, Qt::KeypadModifier), 82);
    EXPECT_EQ(KeyCodeTable::keyCodeForQtKey(Qt::Key_Exclam), 18) << "Shift+1 on a US layout";
    EXPECT_EQ(KeyCodeTable::keyCodeForKeysym(XK_P), 35) << "an upper-case letter is its key";
    // A key outside the table yields NoKeyCode rather than a guessed code.
    EXPECT_EQ(KeyCodeTable::keyCodeForQtKey(Qt::Key_Eacute), KeyCodeTable::NoKeyCode);
    // Code 96 counts as a function key (the recorder test records F5 as 96); code 35, the P key,
    // does not.
    EXPECT_TRUE(KeyCodeTable::isFunctionKey(96));
    EXPECT_FALSE(KeyCodeTable::isFunctionKey(35));
}

TEST(KeyCodeTableTest, ModifiersMapCommandToCtrlAndShowAsText)
{
    // The stored Command flag becomes Qt's Control modifier and Option becomes Alt.
    EXPECT_EQ(KeyCodeTable::qtModifiersFromFlags(CommandOption), Qt::ControlModifier | Qt::AltModifier);
    // In the other direction Qt's Meta becomes the stored Control flag, and KeypadModifier is
    // dropped because it is no modifier of the shortcut.
    EXPECT_EQ(KeyCodeTable::modifierFlagsFromQt(Qt::MetaModifier | Qt::ShiftModifier | Qt::KeypadModifier),
              KeyCodeTable::ControlMask | KeyCodeTable::ShiftMask);
    // For X11 grabs, Command and Option take the X11 Control and Mod1 bits, while the stored
    // Control and Shift flags take Mod4 and Shift.
    EXPECT_EQ(KeyCodeTable::x11ModifiersFromFlags(CommandOption), 4u | 8u);
    EXPECT_EQ(KeyCodeTable::x11ModifiersFromFlags(KeyCodeTable::ControlMask | KeyCodeTable::ShiftMask), 64u | 1u);
    // The text lists modifiers in the order Ctrl, Alt, Shift, then the key.
    EXPECT_EQ(KeyCodeTable::displayString(35, CommandOption), QStringLiteral("Ctrl+Alt+P"));
    EXPECT_EQ(KeyCodeTable::displayString(35, CommandOption | KeyCodeTable::ShiftMask),
              QStringLiteral("Ctrl+Alt+Shift+P"));
    EXPECT_EQ(KeyCodeTable::keySequence(35, CommandOption), QKeySequence(QStringLiteral("Ctrl+Alt+P")));
    // A negative key code gives an empty text instead of a partial one.
    EXPECT_TRUE(KeyCodeTable::displayString(-1, CommandOption).isEmpty());
    EXPECT_TRUE(KeyCodeTable::displayString(52, CommandOption).isEmpty()) << "a code no key has";
}

// keyComboFromHotKey accepts only a map whose keyCode and modifierFlags are both non-negative
// integers; for any other input it returns false and writes -1 and 0.
TEST(ShortcutRecorderTest, HotKeyDictionariesReadAsKeyCodeAndFlagsOrNone)
{
    struct Case {
        const char *name;
        QVariant hotKey;
        int keyCode;
        quint64 flags;
    };
    const Case cases[] = {
        {"nominal", QVariantMap{{"keyCode", qint64(35)}, {"modifierFlags", qint64(CommandOption)}}, 35, CommandOption},
        {"robustness: none", QVariant(), -1, 0},
        {"robustness: not a dictionary", QVariant(QStringLiteral("Ctrl+P")), -1, 0},
        {"robustness: no flags", QVariantMap{{"keyCode", qint64(35)}}, -1, 0},
        {"robustness: key code as text", QVariantMap{{"keyCode", QStringLiteral("35")}, {"modifierFlags", qint64(0)}},
         -1, 0},
        {"robustness: negative key code", QVariantMap{{"keyCode", qint64(-4)}, {"modifierFlags", qint64(0)}}, -1, 0},
        {"robustness: negative flags", QVariantMap{{"keyCode", qint64(4)}, {"modifierFlags", qint64(-1)}}, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sentinel values prove the outputs are written even when reading fails.
        int keyCode = 99;
        quint64 flags = 99;
        EXPECT_EQ(ShortcutRecorder::keyComboFromHotKey(c.hotKey, &keyCode, &flags), c.keyCode >= 0);
        EXPECT_EQ(keyCode, c.keyCode);
        EXPECT_EQ(flags, c.flags);
    }
    // Building a hot key from a negative key code yields an invalid variant.
    EXPECT_FALSE(ShortcutRecorder::hotKeyFromKeyCombo(-1, CommandOption).isValid());
}

// A test delegate that records every callback, answers taken queries from a list and offers a
// default combination the tests can change.
class RecordingDelegate : public ShortcutRecorderDelegate {
public:
    bool isKeyCodeTaken(int keyCode, quint64 flags) const { return taken.contains({keyCode, flags}); }
    bool shortcutRecorderIsKeyCodeTaken(ShortcutRecorder *, int keyCode, quint64 flags, QString *) override
    {
        // Counts the queries so a test could check when the recorder asks.
        ++askedTaken;
        return isKeyCodeTaken(keyCode, flags);
    }
    void shortcutRecorderKeyComboDidChange(ShortcutRecorder *, int keyCode, quint64 flags) override
    {
        changes << std::make_pair(keyCode, flags);
    }
    void shortcutRecorderDidEndRecording(ShortcutRecorder *, int endingKeyCode) override { ends << endingKeyCode; }
    void shortcutRecorderDidClick(ShortcutRecorder *) override { ++clicks; }
    std::pair<int, quint64> shortcutRecorderDefaultKeyCombo(ShortcutRecorder *) override { return defaultCombo; }

    QList<std::pair<int, quint64>> taken;
    QList<std::pair<int, quint64>> changes;
    QList<int> ends;
    int askedTaken = 0;
    int clicks = 0;
    // Key code 35 with Command and Option, which the Shortcuts tab shows as Ctrl+Alt+P for its
    // first row.
    std::pair<int, quint64> defaultCombo{35, CommandOption};
};

// A window holding the recorder and a line edit, so focus can be moved away to end a recording.
class ShortcutRecorderWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        recorder = new ShortcutRecorder(&window);
        other = new QLineEdit(&window);
        layout->addWidget(recorder);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Starts every test with key code 3 and Command plus Option, so refusals can check that
        // this value is left unchanged.
        recorder->setValue(ShortcutRecorder::hotKeyFromKeyCombo(3, CommandOption));
        // The delegate is attached after the starting value is set, so its lists begin empty.
        recorder->setDelegate(&delegate);
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(recorder, Qt::Key(key), modifiers);
    }

    QWidget window;
    ShortcutRecorder *recorder = nullptr;
    QLineEdit *other = nullptr;
    RecordingDelegate delegate;
};

// With a delegate, a click only notifies it; recording starts explicitly. Ctrl+Alt+K is stored as
// key code 40 with the Command and Option flags, and the delegate gets one change and one end
// carrying that code.
TEST_F(ShortcutRecorderWidgetTest, AFreeCombinationIsRecordedAndReported)
{
    QTest::mouseClick(recorder, Qt::LeftButton);
    EXPECT_EQ(delegate.clicks, 1) << "with a delegate, the delegate decides";
    EXPECT_FALSE(recorder->isRecording());
    recorder->beginRecording();
    EXPECT_EQ(recorder->displayText(), QStringLiteral("Type a shortcut"));
    press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->keyCode(), 40);
    EXPECT_EQ(recorder->modifierFlags(), CommandOption);
    EXPECT_EQ(recorder->displayText(), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_EQ(delegate.changes, (QList<std::pair<int, quint64>>{{40, CommandOption}}));
    EXPECT_EQ(delegate.ends, QList<int>{40});
}

TEST_F(ShortcutRecorderWidgetTest, TakenOrIncompleteCombinationsAreRefusedAndRecordingGoesOn)
{
    // Key code 15 with Command and Option is reported as taken; pressing Ctrl+Alt+R below produces
    // that combination.
    delegate.taken << std::make_pair(15, CommandOption);
    recorder->beginRecording();
    struct Refusal {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *message;
    };
    // Each refusal keeps recording going, shows its message and leaves the value at key code 3,
    // with no delegate callback.
    const Refusal refusals[] = {
        {"taken", Qt::Key_R, Qt::ControlModifier | Qt::AltModifier, "Already in use"},
        {"no modifier", Qt::Key_K, Qt::NoModifier, "Add Ctrl, Alt or Super"},
        {"Shift alone", Qt::Key_K, Qt::ShiftModifier, "Add Ctrl, Alt or Super"},
        {"a key no shortcut can use", Qt::Key_Eacute, Qt::ControlModifier, "This key cannot be used"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        press(r.key, r.modifiers);
        EXPECT_TRUE(recorder->isRecording());
        EXPECT_EQ(recorder->refusalMessage(), QString::fromUtf8(r.message));
        EXPECT_EQ(recorder->keyCode(), 3) << "the value is unchanged";
    }
    EXPECT_TRUE(delegate.changes.isEmpty());
    EXPECT_TRUE(delegate.ends.isEmpty());
    // A function key goes with Shift alone.
    press(Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->keyCode(), 96);
    EXPECT_EQ(recorder->modifierFlags(), KeyCodeTable::ShiftMask);
}

// Escape ends recording with ending code 53 and changes nothing. Backspace and Delete instead
// replace the value with the delegate's default and end with their own codes, 51 and 117.
TEST_F(ShortcutRecorderWidgetTest, DeleteRestoresTheDefaultAndEscapeChangesNothing)
{
    recorder->beginRecording();
    press(Qt::Key_Escape);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->keyCode(), 3);
    EXPECT_EQ(delegate.ends, QList<int>{53});
    EXPECT_TRUE(delegate.changes.isEmpty());

    for (const int key : {int(Qt::Key_Backspace), int(Qt::Key_Delete)}) {
        delegate.ends.clear();
        // Resets the value on each pass because the previous pass replaced it with the default,
        // 35.
        recorder->setValue(ShortcutRecorder::hotKeyFromKeyCombo(3, CommandOption));
        recorder->beginRecording();
        press(key);
        EXPECT_EQ(recorder->keyCode(), 35) << "the delegate's default";
        EXPECT_EQ(delegate.ends, QList<int>{key == Qt::Key_Backspace ? 51 : 117});
    }
    // A default of -1 means none, so Backspace leaves the recorder with no shortcut at all.
    delegate.defaultCombo = {-1, 0};
    recorder->beginRecording();
    press(Qt::Key_Backspace);
    EXPECT_FALSE(recorder->value().isValid()) << "no default: no shortcut";
}

// While recording, the recorder accepts ShortcutOverride so window shortcuts such as Ctrl+W do not
// take the key. Losing focus ends the recording with code -1 and keeps the value.
TEST_F(ShortcutRecorderWidgetTest, RecordingTakesKeysBeforeShortcutsAndEndsWithTheFocus)
{
    recorder->beginRecording();
    ASSERT_TRUE(recorder->hasFocus());
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::sendEvent(recorder, &override);
    EXPECT_TRUE(override.isAccepted());
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(delegate.ends, QList<int>{-1});
    EXPECT_EQ(recorder->keyCode(), 3);

    // Without a delegate, the recorder starts recording on a click by itself.
    recorder->setDelegate(nullptr);
    QTest::mouseClick(recorder, Qt::LeftButton);
    EXPECT_TRUE(recorder->isRecording()) << "without a delegate a click starts recording";
}

} // namespace
