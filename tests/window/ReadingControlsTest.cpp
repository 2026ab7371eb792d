// The reading controls on their own: the editor's reading-mode keys, the click
// and hold of the toolbar's play control, the validation tables and the status
// bar's read-out rules.
#include "window/BadgeButton.h"
#include "window/PlayOrStopToolbarSegmentedControl.h"
#include "window/PlaybackControlDelegate.h"
#include "window/PlaybackControlView.h"
#include "window/PlaybackControlViewDelegate.h"
#include "window/StatusBarView.h"
#include "window/StatusBarViewController.h"
#include "window/WindowCommandValidation.h"

#include <QKeyEvent>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane {
namespace {

// ---- Reading-mode keys ------------------------------------------------------------------------

class RecordingKeysDelegate : public PlaybackControlViewDelegate {
public:
    // Each delegate callback appends its name, so a test compares the exact order of calls.
    QStringList log;
    // The answers given when the view asks whether a held arrow may start seeking; a refusal keeps
    // the tap behaviour.
    bool allowBack = true;
    bool allowForward = true;

    void playbackControlViewDidPlayOrStopSpeech(PlaybackControlView &) override { log << "playOrStop"; }
    bool playbackControlViewAllowRewindBack(PlaybackControlView &) override { return allowBack; }
    bool playbackControlViewAllowRewindForward(PlaybackControlView &) override { return allowForward; }
    void playbackControlViewDidStartRewindBack(PlaybackControlView &) override { log << "startBack"; }
    void playbackControlViewDidStartRewindForward(PlaybackControlView &) override { log << "startForward"; }
    void playbackControlViewDidStopRewindBack(PlaybackControlView &) override { log << "stopBack"; }
    void playbackControlViewDidStopRewindForward(PlaybackControlView &) override { log << "stopForward"; }
    void playbackControlViewDidGotoPreviousSentence(PlaybackControlView &) override { log << "prevSentence"; }
    void playbackControlViewDidGotoNextSentence(PlaybackControlView &) override { log << "nextSentence"; }
    void playbackControlViewDidGotoPreviousParagraph(PlaybackControlView &) override { log << "prevParagraph"; }
    void playbackControlViewDidGotoNextParagraph(PlaybackControlView &) override { log << "nextParagraph"; }
};

class ReadingKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two paragraphs of two sentences each, giving sentence and paragraph jumps something to
        // land on.
        view.setPlainText(QStringLiteral("One. Two.\nThree. Four."));
        // The reading keys are only handled by a view that is not editable (see
        // AnEditableViewKeepsEveryKeyForEditing).
        view.setEditable(false);
        view.setPlaybackControlViewDelegate(&delegate);
    }
    void press(int key, bool repeat = false, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A key event with no text and the given auto-repeat flag. sendEvent delivers it
        // synchronously, so its effects are visible on return.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), repeat);
        QApplication::sendEvent(&view, &event);
    }
    void release(int key, bool repeat = false, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers, QString(), repeat);
        QApplication::sendEvent(&view, &event);
    }

    PlaybackControlView view;
    RecordingKeysDelegate delegate;
};

TEST_F(ReadingKeysTest, ATapJumpsASentenceOnReleaseAndLeavesNoTimer)
{
    // A press only arms the hold timer; nothing reaches the delegate until the key is released or
    // the timer fires.
    press(Qt::Key_Right);
    EXPECT_EQ(view.pendingHoldKey(), PlaybackControlView::RightArrowKey);
    EXPECT_TRUE(delegate.log.isEmpty());
    release(Qt::Key_Right);
    EXPECT_EQ(delegate.log, QStringList{"nextSentence"});
    // A release before the timer fires counts as a tap: one sentence jump, and no pending key is
    // left.
    EXPECT_EQ(view.pendingHoldKey(), 0u);

    press(Qt::Key_Left);
    release(Qt::Key_Left);
    EXPECT_EQ(delegate.log, (QStringList{"nextSentence", "prevSentence"}));
}

TEST_F(ReadingKeysTest, AHeldArrowSeeksFromTheTimerUntilItsRelease)
{
    press(Qt::Key_Right);
    // The keyboard's repeats while held change nothing.
    release(Qt::Key_Right, true);
    press(Qt::Key_Right, true);
    EXPECT_EQ(view.pendingHoldKey(), PlaybackControlView::RightArrowKey);
    // The real timer, 0.33 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.log.isEmpty(); }, 2000));
    EXPECT_EQ(delegate.log, QStringList{"startForward"});
    EXPECT_TRUE(view.isHoldingRightArrowFunctionKey());
    release(Qt::Key_Right);
    EXPECT_EQ(delegate.log, (QStringList{"startForward", "stopForward"}));
    EXPECT_FALSE(view.isHoldingRightArrowFunctionKey());

    press(Qt::Key_Left);
    // Fires the hold timer directly instead of waiting the real interval.
    view.timerFired();
    release(Qt::Key_Left);
    // Skips the two entries logged by the right arrow.
    EXPECT_EQ(delegate.log.mid(2), (QStringList{"startBack", "stopBack"}));
}

TEST_F(ReadingKeysTest, ARefusedHoldStillJumpsAndAPendingTimerBlocksTheOtherArrow)
{
    delegate.allowForward = false;
    press(Qt::Key_Right);
    // With forward seeking refused, no hold timer is armed, yet the release still jumps a
    // sentence.
    EXPECT_EQ(view.pendingHoldKey(), 0u);
    release(Qt::Key_Right);
    EXPECT_EQ(delegate.log, QStringList{"nextSentence"});

    delegate.log.clear();
    delegate.allowForward = true;
    press(Qt::Key_Left);
    press(Qt::Key_Right); // starts nothing: the left timer is pending
    release(Qt::Key_Right);
    EXPECT_EQ(delegate.log, QStringList{"nextSentence"});
    // The right arrow's press and release left the left arrow's timer pending.
    EXPECT_EQ(view.pendingHoldKey(), PlaybackControlView::LeftArrowKey);
}

TEST_F(ReadingKeysTest, SpaceAndUpDownActOnReleaseWhateverTheModifiers)
{
    press(Qt::Key_Space, false, Qt::ShiftModifier);
    EXPECT_TRUE(delegate.log.isEmpty());
    release(Qt::Key_Space, false, Qt::ShiftModifier);
    // Up and Down act on their release alone; no press is sent before them.
    release(Qt::Key_Up);
    release(Qt::Key_Down, true); // a repeat of a held key
    release(Qt::Key_Down);
    // The release flagged as a repeat adds nothing, so only one next-paragraph entry follows.
    EXPECT_EQ(delegate.log, (QStringList{"playOrStop", "prevParagraph", "nextParagraph"}));
}

TEST_F(ReadingKeysTest, AnEditableViewKeepsEveryKeyForEditing)
{
    view.setEditable(true);
    for (int key : {Qt::Key_Space, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        press(key);
        release(key);
    }
    EXPECT_TRUE(delegate.log.isEmpty());
    // In an editable view the keys reach neither the delegate nor the hold timer.
    EXPECT_EQ(view.pendingHoldKey(), 0u);
}

// ---- The play control's click and hold --------------------------------------------------------

class RecordingControlDelegate : public PlaybackControlDelegate {
public:
    QStringList log;
    // The end segments 0 and 2 may be held; the middle one only clicks.
    QList<int> holdable = {0, 2};

    void segmentedControlSegmentClicked(SegmentedControl &, int segment) override
    {
        log << QStringLiteral("click %1").arg(segment);
    }
    void segmentedControlSegmentStartHolding(SegmentedControl &, int segment) override
    {
        log << QStringLiteral("start %1").arg(segment);
    }
    void segmentedControlSegmentStopHolding(SegmentedControl &, int segment) override
    {
        log << QStringLiteral("stop %1").arg(segment);
    }
    bool segmentedControlShouldExecuteHoldingModeForSegment(SegmentedControl &, int segment) override
    {
        return holdable.contains(segment);
    }
};

class PlayControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three segments 40 wide each; the control is sized to its hint so every segment's centre
        // is inside it.
        control.setSegmentCount(3);
        for (int i = 0; i < 3; ++i)
            control.setWidth(40, i);
        control.resize(control.sizeHint());
        control.setDelegate(&delegate);
        control.show();
    }
    QPoint centre(int segment) const { return control.rectForSegment(segment).center(); }

    PlayOrStopToolbarSegmentedControl control;
    RecordingControlDelegate delegate;
};

TEST_F(PlayControlTest, APressWithoutHoldingIsAClick)
{
    QTest::mousePress(&control, Qt::LeftButton, {}, centre(1));
    EXPECT_FALSE(control.cell().hasPendingTimer()); // the middle segment never holds
    QTest::mouseRelease(&control, Qt::LeftButton, {}, centre(1));
    EXPECT_EQ(delegate.log, QStringList{"click 1"});
    // After a click no segment stays selected.
    EXPECT_EQ(control.selectedSegment(), -1);
}

TEST_F(PlayControlTest, AShortPressOnAnEndSegmentIsAClickAndALongOneAHold)
{
    QTest::mousePress(&control, Qt::LeftButton, {}, centre(2));
    // Pressing a holdable segment arms the hold timer.
    EXPECT_TRUE(control.cell().hasPendingTimer());
    // Released before the event loop runs again: before the timer can fire.
    QTest::mouseRelease(&control, Qt::LeftButton, {}, centre(2));
    EXPECT_EQ(delegate.log, QStringList{"click 2"});
    EXPECT_FALSE(control.cell().hasPendingTimer());

    delegate.log.clear();
    QTest::mousePress(&control, Qt::LeftButton, {}, centre(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.log.isEmpty(); }, 2000));
    EXPECT_EQ(delegate.log, QStringList{"start 0"});
    EXPECT_TRUE(control.cell().isHoldingOn());
    QTest::mouseRelease(&control, Qt::LeftButton, {}, centre(0));
    EXPECT_EQ(delegate.log, (QStringList{"start 0", "stop 0"}));
    EXPECT_FALSE(control.cell().isHoldingOn());
}

TEST_F(PlayControlTest, ARefusedHoldIsAClickAndLeavingTheSegmentEndsAHold)
{
    // With no holdable segment, a press arms no timer and the release is a plain click.
    delegate.holdable = {};
    QTest::mousePress(&control, Qt::LeftButton, {}, centre(0));
    EXPECT_FALSE(control.cell().hasPendingTimer());
    QTest::mouseRelease(&control, Qt::LeftButton, {}, centre(0));
    EXPECT_EQ(delegate.log, QStringList{"click 0"});

    delegate.log.clear();
    delegate.holdable = {0, 2};
    QTest::mousePress(&control, Qt::LeftButton, {}, centre(2));
    // Fires the hold timer by hand, which starts holding segment 2 at once.
    control.cell().mouseClickTimerFired();
    // The pointer leaves the segment while held: the hold ends there, once.
    QMouseEvent leave(QEvent::MouseMove, QPointF(centre(2).x(), control.height() + 40),
                      control.mapToGlobal(QPointF(centre(2).x(), control.height() + 40)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&control, &leave);
    // The release happens outside the segment, so it adds neither a click nor a second stop.
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(centre(2).x(), control.height() + 40));
    EXPECT_EQ(delegate.log, (QStringList{"start 2", "stop 2"}));
}

// ---- Validation tables ------------------------------------------------------------------------

ValidationState stateWith(std::initializer_list<std::pair<const char *, bool>> facts,
                          SpeechControllerState engine = SpeechControllerStateStopped, bool reader = false)
{
    // Builds a state from name/value pairs; unrecognised names are ignored. Unnamed fields keep
    // ValidationState's own defaults, and the engine defaults to stopped in a window that is not
    // the reader.
    ValidationState s;
    s.isReader = reader;
    s.state = engine;
    for (const auto &[name, value] : facts) {
        const QString n = QString::fromLatin1(name);
        if (n == "hasText") s.hasText = value;
        else if (n == "ahead") s.textAhead = value;
        else if (n == "behind") s.textBehind = value;
        else if (n == "atStart") s.selectionAtStart = value;
        else if (n == "editing") s.editing = value;
        else if (n == "allowed") s.editingAllowed = value;
        else if (n == "animating") s.animationInProgress = value;
        else if (n == "chapter") s.hasChapterTag = value;
        else if (n == "anyTag") s.hasAnyTag = value;
    }
    return s;
}

TEST(CommandValidation, CommandTable)
{
    // `title` is the expected title key; "" means the command leaves the title empty.
    struct Row {
        const char *name;
        const char *command;
        ValidationState state;
        bool enabled;
        const char *title;
    };
    const ValidationState caretAtStart = stateWith({{"hasText", true}, {"ahead", true}, {"atStart", true}});
    const ValidationState onlyTags = stateWith({{"atStart", false}, {"chapter", true}, {"anyTag", true}});
    const ValidationState midText = stateWith({{"hasText", true}, {"ahead", true}, {"behind", true}, {"atStart", false}});
    // This window is the reader and is playing, with text only behind the caret.
    ValidationState readingAtEnd = stateWith({{"hasText", true}, {"behind", true}, {"atStart", false}},
                                             SpeechControllerStatePlaying, true);
    ValidationState otherWindowReads = midText;
    // Playing, but isReader stays false: another window is reading, so this one offers Play.
    otherWindowReads.state = SpeechControllerStatePlaying;
    ValidationState rewinding = midText;
    rewinding.isReader = true;
    // Seeking back without reading switches the paragraph titles to their rewind-mode keys.
    rewinding.state = SpeechControllerStateRewindWithoutReading;
    ValidationState forwarding = rewinding;
    // A forward state, which keeps the plain paragraph titles.
    forwarding.state = SpeechControllerStateForward;
    const ValidationState editingWithTags =
        stateWith({{"hasText", true}, {"editing", true}, {"anyTag", true}, {"allowed", true}});
    ValidationState editingWhileReading = editingWithTags;
    editingWhileReading.isReader = true;
    editingWhileReading.state = SpeechControllerStateForwardWithoutReading;

    const Row rows[] = {
        {"caret at start: no rewind", "rewind:", caretAtStart, false, ""},
        {"caret at start: play follows text ahead", "playOrStopSpeech:", caretAtStart, true, "PlayMenuItemTitle"},
        {"caret at start: no previous paragraph", "gotoPreviousParagraph:", caretAtStart, false,
         "GotoPrevParagraphMenuItemTitle"},
        {"caret at start: next paragraph", "gotoNextParagraph:", caretAtStart, true, "GotoNextParagraphMenuItemTitle"},
        {"only tags: no play", "playOrStopSpeech:", onlyTags, false, "PlayMenuItemTitle"},
        {"only tags: no forward", "forward:", onlyTags, false, ""},
        {"only tags: no export", "exportDocumentToiTunesAction:", onlyTags, false, ""},
        {"only tags: chapter list", "chapterListPopUpMenuWillPopUp:", onlyTags, true, ""},
        {"reading here at the end: stop stays enabled", "playOrStopSpeech:", readingAtEnd, true, "StopMenuItemTitle"},
        {"another window reads: play", "playOrStopSpeech:", otherWindowReads, true, "PlayMenuItemTitle"},
        {"rewinding: rewind-mode paragraph titles", "gotoNextParagraph:", rewinding, true,
         "GotoNextParagraphInRewindModeMenuItemTitle"},
        {"forward states keep the plain titles", "gotoPreviousParagraph:", forwarding, true,
         "GotoPrevParagraphMenuItemTitle"},
        {"remove all tags in edit mode", "removeAllTags:", editingWithTags, true, ""},
        {"remove all tags while this window seeks", "removeAllTags:", editingWhileReading, false, ""},
        {"remove all tags out of edit mode", "removeAllTags:",
         stateWith({{"hasText", true}, {"anyTag", true}}), false, ""},
        {"edit mode switch during an animation", "showOrHideTextEditingModeToolbar:",
         stateWith({{"animating", true}}), false, "ShowTextEditingModeMenuItemTitle"},
        {"edit mode switch when editing is forbidden", "showOrHideTextEditingModeToolbar:",
         stateWith({{"editing", true}, {"allowed", false}}), false, "HideTextEditingModeMenuItemTitle"},
    };
    for (const Row &row : rows) {
        QString title;
        const std::optional<bool> answer =
            WindowCommandValidation::validateCommand(QString::fromLatin1(row.command), row.state, &title);
        // Every listed command must be recognised; copy: below is not one of them and gets no
        // answer.
        ASSERT_TRUE(answer.has_value()) << row.name;
        EXPECT_EQ(*answer, row.enabled) << row.name;
        EXPECT_EQ(title, QString::fromLatin1(row.title)) << row.name;
    }
    EXPECT_FALSE(WindowCommandValidation::validateCommand(QStringLiteral("copy:"), midText).has_value());
}

TEST(CommandValidation, ToolbarTable)
{
    using V = WindowCommandValidation;
    const ValidationState caretAtStart = stateWith({{"hasText", true}, {"ahead", true}, {"atStart", true}});
    ToolbarItemValidation play = V::validateToolbarItem(V::PlayStopComplexItem, caretAtStart);
    EXPECT_TRUE(play.enabled);
    // With the caret at the start only the first segment is disabled; both paragraph segments
    // follow the same pattern.
    EXPECT_EQ(play.segmentsEnabled, (QList<bool>{false, true, true}));
    EXPECT_EQ(play.playSegmentImage, "play");
    ToolbarItemValidation paragraphs = V::validateToolbarItem(V::ParagraphComplexItem, caretAtStart);
    EXPECT_EQ(paragraphs.segmentsEnabled, (QList<bool>{false, true}));
    EXPECT_FALSE(V::validateToolbarItem(V::RewindItem, caretAtStart).enabled);

    ValidationState reading = stateWith({{"hasText", true}, {"behind", true}, {"atStart", false}},
                                        SpeechControllerStateRewind, true);
    play = V::validateToolbarItem(V::PlayStopComplexItem, reading);
    EXPECT_EQ(play.playSegmentImage, "pause");
    const ToolbarItemValidation stop = V::validateToolbarItem(V::PlayOrStopItem, reading);
    EXPECT_TRUE(stop.enabled);
    EXPECT_EQ(stop.labelKey, "StopToolbarItemLabel");
    EXPECT_EQ(stop.toolTipKey, "StopToolbarItemTooltip");
    // Without a reading here, the plain label comes back even while seeking silently.
    reading.state = SpeechControllerStateRewindWithoutReading;
    EXPECT_EQ(V::validateToolbarItem(V::PlayOrStopItem, reading).labelKey, "PlayToolbarItemLabel");

    const ValidationState onlyTags = stateWith({{"atStart", false}, {"chapter", true}, {"anyTag", true}});
    EXPECT_FALSE(V::validateToolbarItem(V::PlayStopComplexItem, onlyTags).enabled);
    EXPECT_FALSE(V::validateToolbarItem(V::ParagraphComplexItem, onlyTags).enabled);
    EXPECT_FALSE(V::validateToolbarItem(V::ExportToiTunesItem, onlyTags).enabled);
    EXPECT_TRUE(V::validateToolbarItem(V::ChapterListItem, onlyTags).enabled);
    EXPECT_FALSE(V::validateToolbarItem(V::InsertReplaceTagsItem, onlyTags).enabled);
    // The edit-mode item is disabled when editing is not allowed, whatever else the state holds.
    EXPECT_FALSE(V::validateToolbarItem(V::ToggleEditModeItem, stateWith({{"allowed", false}})).enabled);
}

// ---- Status bar read-out ------------------------------------------------------------------------

TEST(StatusBarReadOut, ValuesAreCutToWholeNumbersAndBadValuesShowAsZeroOrTheMaximum)
{
    // Each value is truncated toward zero. Negatives and NaN show as 0, and infinity or anything
    // past the limit shows as the limit, 1000.
    struct Row {
        double value;
        uint64_t shown;
    } rows[] = {{55.5, 55},
                {179.9, 179},
                {180.7, 180},
                {0.0, 0},
                {-3.0, 0},
                {std::numeric_limits<double>::quiet_NaN(), 0},
                {std::numeric_limits<double>::infinity(), 1000},
                {1e300, 1000}};
    for (const Row &row : rows)
        EXPECT_EQ(StatusBarViewController::truncatedForDisplay(row.value, 1000), row.shown) << row.value;

    StatusBarViewController controller;
    // The volume is scaled by 100 before truncation: 0.555 gives 55.5, shown as 55. The rate is
    // truncated directly, 179.9 to 179.
    controller.updateWithNewVolume(0.555);
    controller.updateWithNewRate(179.9);
    EXPECT_EQ(controller.statusBarView()->volume(), 55u);
    EXPECT_EQ(controller.statusBarView()->rate(), 179u);
    controller.updateWithNewVolume(std::nan(""));
    EXPECT_EQ(controller.statusBarView()->volume(), 0u);
}

TEST(StatusBarReadOut, LanguagesShowTheirNameAndMissingOnesADash)
{
    // The default locale is saved and restored at the end, because display names follow it.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(StatusBarViewController::languageDisplayName(QStringLiteral("fr")), "French");
    EXPECT_EQ(StatusBarViewController::languageDisplayName(QString()), "--");
    // An empty code and a code with no known language both show a dash.
    EXPECT_EQ(StatusBarViewController::languageDisplayName(QStringLiteral("zz-Qq")), "--");
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(StatusBarViewController::languageDisplayName(QStringLiteral("fr")), QString::fromUtf8("Français"));
    QLocale::setDefault(saved);

    StatusBarViewController controller;
    // A null voice shows the dash.
    controller.updateWithNewVoiceIdentifier(nullptr);
    EXPECT_EQ(controller.statusBarView()->voiceName(), "--");
}

TEST(StatusBarReadOut, AnEqualValueDoesNotRedrawAndTheLayoutFollowsTheWidths)
{
    StatusBarView view;
    view.setLanguageCode(QStringLiteral("English"));
    // The change count must not move when the same language is set again.
    const int changes = view.changeCount();
    view.setLanguageCode(QStringLiteral("English"));
    EXPECT_EQ(view.changeCount(), changes);

    // The widths sum to 230, plus three gaps of 12 makes 266; centred in 400 the first text starts
    // at (400 − 266) / 2 = 67. Then 67 + 60 + 12 = 139, 139 + 80 + 12 = 231, and 231 + 40 + 12 =
    // 283.
    EXPECT_EQ(StatusBarView::textOrigins({60, 80, 40, 50}, 400), (QList<double>{67, 139, 231, 283}));
    // The message joins the four descriptions with spaces in the order language, voice, volume,
    // rate.
    EXPECT_EQ(view.statusBarMessage(), QStringList({view.languageDescription(), view.voiceDescription(),
                                                    view.volumeDescription(), view.rateDescription()})
                                           .join(QLatin1Char(' ')));
}

TEST(StatusBarReadOut, TheBadgeHidesAtZero)
{
    StatusBarViewController controller;
    // The view is shown so that the badge's isVisible reflects only its own shown or hidden state.
    controller.view()->show();
    // A count of 0 hides the badge; any other count shows it with the number as its text.
    controller.updateBadgeButtonWithUnreadArticlesCount(0);
    EXPECT_FALSE(controller.badgeButton()->isVisible());
    controller.updateBadgeButtonWithUnreadArticlesCount(12345);
    EXPECT_TRUE(controller.badgeButton()->isVisible());
    EXPECT_EQ(controller.badgeButton()->badgeValue(), "12345");
}

} // namespace
} // namespace orvane
