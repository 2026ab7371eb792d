// Jumps by sentence, paragraph and chapter while stopped, while stepping silently
// and while reading (with presses adding up on the 0.33 s timer), and the report
// of every spoken word as a document range with the settings in force there.
#include <gtest/gtest.h>

#include <cmath>

#include "SpeechControllerTestSupport.h"
#include "tags/ChapterTag.h"
#include "tags/RateTag.h"
#include "tags/VolumeTag.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::test;

namespace {

// Joins with " | " so a failed EXPECT_EQ prints two readable event lists; an empty list joins to
// an empty string, which is how rows expecting no events compare.
std::string J(const QStringList &list) { return list.join(QStringLiteral(" | ")).toStdString(); }

//  0               16                33               49
//  First one here. Second one here. Third one here. Fourth one here.
const QString Sentences = QStringLiteral("First one here. Second one here. Third one here. Fourth one here.");
//  0                    21         31
//  Para one. Still one.\nPara two.\nPara three.
const QString Paragraphs = QStringLiteral("Para one. Still one.\nPara two.\nPara three.");

/// "Intro text. " ⟨chapter at 12⟩ "Chapter one text. " ⟨chapter at 31⟩ "Chapter two."
AttributedString chapters()
{
    // The offsets in the comment above count each tag as one character: "Intro text. " is 12 long,
    // so the first tag sits at 12, and 12 + 1 + 18 puts the second at 31. The whole text is 44
    // long, which the out-of-range test relies on.
    TaggedText t;
    t << "Intro text. " << std::make_shared<ChapterTag>(QStringLiteral("One")) << "Chapter one text. "
      << std::make_shared<ChapterTag>(QStringLiteral("Two")) << "Chapter two.";
    return t.text;
}

// "Intro. " is 7 characters, so the only chapter tag sits at 7 and "Body text." runs from 8. A
// caret at 15 therefore has no chapter after it.
AttributedString oneChapterBeforeTheCaret()
{
    TaggedText t;
    t << "Intro. " << std::make_shared<ChapterTag>(QStringLiteral("Only")) << "Body text.";
    return t.text;
}

// Lets parameter rows name a navigation command as data; go() maps each value onto the matching
// controller method.
enum class Go { PreviousSentence, NextSentence, PreviousParagraph, NextParagraph, PreviousBookmark, NextBookmark };

void go(SpeechController &c, Go command)
{
    switch (command) {
    case Go::PreviousSentence: c.gotoPreviousSentence(); break;
    case Go::NextSentence: c.gotoNextSentence(); break;
    case Go::PreviousParagraph: c.gotoPreviousParagraph(); break;
    case Go::NextParagraph: c.gotoNextParagraph(); break;
    case Go::PreviousBookmark: c.gotoPreviousBookmark(); break;
    case Go::NextBookmark: c.gotoNextBookmark(); break;
    }
}

// Waits for a synthesis request whose text begins with `text`. A rate of 0 accepts any rate;
// otherwise the request's rate must be within 1 of it. For example, 360 also accepts 359 or 361.
bool spoke(SpeechControllerHarness &h, const QString &text, double rate = 0)
{
    return h.waitForRequest([&](const SynthesisRequest &r) {
        // The tolerance of 1 covers the channel's adjustment of a written rate described in the
        // state test.
        return r.text.startsWith(text) && (rate == 0 || std::abs(r.rate - rate) <= 1);
    });
}

// The null check comes first, so no channel at all counts as not speaking.
bool channelSpeaking(const SpeechControllerHarness &h)
{
    return h.controller->speechChannel() && h.controller->speechChannel()->isSpeaking();
}

} // namespace

// Jumps while not speaking: the caret moves to the start of the unit, to the
// start of the text when the search finds nothing (chapters: nothing happens).
struct StoppedJumpRow {
    // Used by PrintTo and as the generated test name, so it must be a valid, unique identifier.
    const char *name;
    std::function<AttributedString()> text;
    // Where setText places the caret before the command runs.
    uint64_t caret;
    Go command;
    /// The delegate's events; empty when nothing happens.
    QStringList events;
};

// Makes gtest print the row's name on failure instead of the raw bytes of the struct.
void PrintTo(const StoppedJumpRow &row, std::ostream *os) { *os << row.name; }

class SpeechControllerStoppedJumps : public ::testing::TestWithParam<StoppedJumpRow> {};

// Each row runs one command on a stopped controller. The delegate's events must match exactly, the
// state must stay Stopped, and no state notification may be sent, because a jump alone never
// starts reading.
TEST_P(SpeechControllerStoppedJumps, movesTheCaret)
{
    const StoppedJumpRow &row = GetParam();
    SpeechControllerHarness h;
    h.setText(row.text(), row.caret);
    go(*h.controller, row.command);
    EXPECT_EQ(J(h.delegate.events), J(row.events));
    EXPECT_EQ(h.controller->state(), SpeechControllerStateStopped);
    EXPECT_EQ(h.stateNotifications(), 0);
}

// Factories rather than values, so each row builds its own fresh AttributedString.
const auto sentences = [] { return AttributedString(Sentences); };
const auto paragraphs = [] { return AttributedString(Paragraphs); };

// Example: a caret at 20 lies in "Second one here." (16–32), so the next sentence starts at 33. A
// caret exactly at 33 goes back to 16, not to 33. "Para one. Still one.\n" is 21 characters, so
// paragraph two starts at 21 and paragraph three at 31. A chapter search from 35 wraps to 12. From
// 12 there is none before, so nothing is reported.
INSTANTIATE_TEST_SUITE_P(
    Navigation, SpeechControllerStoppedJumps,
    ::testing::Values(
        StoppedJumpRow{"nominal_nextSentence", sentences, 20, Go::NextSentence, {"range 33+0"}},
        StoppedJumpRow{"edge_nextSentenceInTheLastGoesToTheStart", sentences, 55, Go::NextSentence, {"range 0+0"}},
        StoppedJumpRow{"nominal_previousSentenceFromInsideGoesToItsStart", sentences, 40, Go::PreviousSentence,
                       {"range 33+0"}},
        StoppedJumpRow{"nominal_previousSentenceFromItsStart", sentences, 33, Go::PreviousSentence, {"range 16+0"}},
        StoppedJumpRow{"edge_previousSentenceInTheFirstGoesToTheStart", sentences, 5, Go::PreviousSentence,
                       {"range 0+0"}},
        StoppedJumpRow{"nominal_nextParagraph", paragraphs, 3, Go::NextParagraph, {"range 21+0"}},
        StoppedJumpRow{"edge_nextParagraphInTheLastGoesToTheStart", paragraphs, 35, Go::NextParagraph, {"range 0+0"}},
        StoppedJumpRow{"nominal_previousParagraph", paragraphs, 31, Go::PreviousParagraph, {"range 21+0"}},
        StoppedJumpRow{"nominal_nextChapter", chapters, 0, Go::NextBookmark, {"range 12+0"}},
        StoppedJumpRow{"nominal_nextChapterFromAChapter", chapters, 12, Go::NextBookmark, {"range 31+0"}},
        StoppedJumpRow{"edge_nextChapterWrapsToTheFirst", chapters, 35, Go::NextBookmark, {"range 12+0"}},
        StoppedJumpRow{"nominal_previousChapter", chapters, 35, Go::PreviousBookmark, {"range 31+0"}},
        StoppedJumpRow{"edge_noPreviousChapterDoesNothing", chapters, 12, Go::PreviousBookmark, {}},
        StoppedJumpRow{"edge_noChapterTagDoesNothing_next", sentences, 20, Go::NextBookmark, {}},
        StoppedJumpRow{"edge_noChapterTagDoesNothing_previous", sentences, 20, Go::PreviousBookmark, {}},
        StoppedJumpRow{"edge_oneChapterBeforeTheCaretIsTheNext", oneChapterBeforeTheCaret, 15, Go::NextBookmark,
                       {"range 7+0"}},
        StoppedJumpRow{"robustness_caretPastTheEnd", sentences, 900, Go::NextSentence, {"range 0+0"}}),
    [](const ::testing::TestParamInfo<StoppedJumpRow> &info) { return std::string(info.param.name); });

// forward() from Stopped enters ForwardWithoutReading. The jump must move the position that the
// silent timer steps from, not only the caret.
TEST(SpeechControllerNavigation, jumpsInSilentStatesMoveWhereTheTimerStepsFrom)
{
    SpeechControllerHarness h;
    h.setText(Sentences, 20);
    h.controller->forward();
    h.controller->gotoNextSentence();
    // This tick steps from the jumped position 33, past "Third" (33–37), to the next word.
    h.timers.advance(SpeechController::TimerInterval);
    EXPECT_EQ(h.controller->state(), SpeechControllerStateForwardWithoutReading);
    EXPECT_EQ(J(h.delegate.only(QStringLiteral("range"))), "range 33+0 | range 39+3"); // "one" after "Third"
    // Nothing found: the caret shows the start, the position is none and the next tick stops.
    h.delegate.events.clear();
    // The selection at 5 is where rewind() steps back from. Stopping first makes the rewind start
    // again from Stopped into RewindWithoutReading.
    h.delegate.selection = Range{5, 0};
    h.controller->stop();
    h.controller->rewind();
    // Drops the stop, start and range events of the setup so that only the jumps' output is
    // checked.
    h.delegate.events.clear();
    h.controller->gotoPreviousBookmark(); // no chapter: nothing
    EXPECT_TRUE(h.delegate.events.isEmpty());
    // With the caret past the end, no previous sentence is found. The caret goes to the start and
    // the silent position becomes none.
    h.delegate.selection = Range{900, 0};
    h.controller->gotoPreviousSentence();
    EXPECT_EQ(J(h.delegate.events), "range 0+0");
    h.timers.advance(SpeechController::TimerInterval);
    EXPECT_EQ(J(h.delegate.events), "range 0+0 | stop");
}

// Reading starts at "First". The selection is set to the word being highlighted, as the window
// would hold it when a press arrives.
TEST(SpeechControllerNavigation, pressesWithinTheIntervalAddUpAndResumeOnce)
{
    SpeechControllerHarness h;
    h.setText(Sentences, 0);
    h.controller->play();
    h.delegate.selection = Range{6, 3}; // "one", the highlighted word
    for (int press = 0; press < 3; ++press) {
        // Each press silences the channel at once and highlights the first word of the target
        // sentence. "Second" is 16+6, "Third" is 33+5 and "Fourth" is 49+6.
        h.controller->gotoNextSentence();
        EXPECT_FALSE(channelSpeaking(h));
        // 0.2 s is shorter than the 0.33 s interval, so the resume never fires between presses.
        // Each press counts on from the pending position and restarts the wait.
        h.timers.advance(0.2);
    }
    EXPECT_EQ(h.controller->currentPosition(), 49u); // three sentences on
    EXPECT_EQ(J(h.delegate.only(QStringLiteral("range"))), "range 16+6 | range 33+5 | range 49+6");
    EXPECT_EQ(h.controller->state(), SpeechControllerStatePlaying);
    EXPECT_FALSE(channelSpeaking(h));
    h.timers.advance(0.14); // 0.34 s after the third press
    EXPECT_TRUE(channelSpeaking(h));
    EXPECT_TRUE(spoke(h, QStringLiteral("Fourth one here.")));
    // After resuming, no timer is left running.
    EXPECT_EQ(h.timers.activeTimers(), 0);
}

// Presses 0.5 s apart each outlast the interval, so each one resumes reading on its own.
TEST(SpeechControllerNavigation, pressesFurtherApartResumeEachTime)
{
    SpeechControllerHarness h;
    h.setText(Sentences, 0);
    h.controller->play();
    h.controller->gotoNextSentence();
    h.timers.advance(0.5);
    EXPECT_TRUE(channelSpeaking(h));
    EXPECT_EQ(h.controller->currentPosition(), 16u);
    // The window shows "Second" (16+6) as the highlighted word when the second press arrives.
    h.delegate.selection = Range{16, 6};
    h.controller->gotoNextSentence();
    EXPECT_FALSE(channelSpeaking(h));
    h.timers.advance(0.5);
    EXPECT_TRUE(channelSpeaking(h));
    EXPECT_EQ(h.controller->currentPosition(), 33u);
    // One timer is created for each press that resumed.
    EXPECT_EQ(h.timers.createdTimers(), 2);
}

// Each command must cancel the pending resume. Afterwards no timer is active and, a second later,
// the position has not moved.
TEST(SpeechControllerNavigation, commandsEndAPendingJump)
{
    for (const char *command : {"stop", "play", "forward", "rewind", "chapter"}) {
        SCOPED_TRACE(command);
        SpeechControllerHarness h;
        // A caret at 20 is inside "Chapter one text.", so gotoNextSentence has a target and starts
        // the one pending timer.
        h.setText(chapters(), 20);
        h.controller->play();
        h.controller->gotoNextSentence();
        ASSERT_EQ(h.timers.activeTimers(), 1);
        const QString name = QString::fromLatin1(command);
        if (name == QLatin1String("stop"))
            h.controller->stop();
        else if (name == QLatin1String("play"))
            h.controller->play(); // not allowed while Playing, but a jump is pending:
        else if (name == QLatin1String("forward"))
            h.controller->forward();
        else if (name == QLatin1String("rewind"))
            h.controller->rewind();
        else
            h.controller->gotoBookmarkAtLocation(31);
        // A chosen chapter reads at once without the timer, so its case joins stop, forward and
        // rewind in expecting no timer.
        if (name != QLatin1String("play")) {
            EXPECT_EQ(h.timers.activeTimers(), 0);
            const uint64_t position = h.controller->currentPosition();
            h.timers.advance(1);
            EXPECT_EQ(h.controller->currentPosition(), position); // nothing resumes later
        } else {
            EXPECT_EQ(h.timers.activeTimers(), 1); // the broken precondition changes nothing
        }
    }
}

// A caret at 50 is inside the last sentence, so "next" wraps to 0, as it does when stopped, and
// reading resumes there.
TEST(SpeechControllerNavigation, nextSentenceInTheLastWhileReadingResumesAtTheStart)
{
    SpeechControllerHarness h;
    h.setText(Sentences, 50);
    h.controller->play();
    h.controller->gotoNextSentence();
    h.timers.advance(SpeechController::TimerInterval);
    EXPECT_EQ(h.controller->currentPosition(), 0u);
    EXPECT_TRUE(spoke(h, QStringLiteral("First one here.")));
}

// A caret at 25 is inside "Para two." (21–30). The jumps happen while Playing and count from the
// pending position, not from the caret.
TEST(SpeechControllerNavigation, previousUnitsWhileReading)
{
    SpeechControllerHarness h;
    h.setText(Paragraphs, 25);
    h.controller->play();
    h.controller->gotoPreviousParagraph();
    EXPECT_EQ(h.controller->currentPosition(), 21u); // the start of this one
    h.controller->gotoPreviousParagraph();
    EXPECT_EQ(h.controller->currentPosition(), 0u); // adds up from the pending position
    h.controller->gotoPreviousSentence();
    // At 0 there is no earlier sentence, so the pending position stays at 0.
    EXPECT_EQ(h.controller->currentPosition(), 0u); // none: the position stays
    h.timers.advance(SpeechController::TimerInterval);
    EXPECT_TRUE(spoke(h, QStringLiteral("Para one.")));
    EXPECT_EQ(h.controller->state(), SpeechControllerStatePlaying);
}

// From 0 the next chapter tag is at 12. Reading resumes after the tag, with "Chapter one text.".
TEST(SpeechControllerNavigation, chaptersWhileReading)
{
    SpeechControllerHarness h;
    h.setText(chapters(), 0);
    h.controller->play();
    h.controller->gotoNextBookmark();
    h.timers.advance(SpeechController::TimerInterval);
    EXPECT_EQ(h.controller->currentPosition(), 12u); // at the tag
    EXPECT_TRUE(spoke(h, QStringLiteral("Chapter one text.")));
    // A chosen chapter is read at once, without the timer.
    h.controller->gotoBookmarkAtLocation(31);
    EXPECT_TRUE(channelSpeaking(h));
    EXPECT_EQ(h.controller->currentPosition(), 31u);
    EXPECT_EQ(h.timers.activeTimers(), 0);
    // Out of range: nothing happens.
    h.controller->gotoBookmarkAtLocation(-1);
    h.controller->gotoBookmarkAtLocation(44);
    EXPECT_EQ(h.controller->currentPosition(), 31u);
}

// "Text. " is 6 characters, so the chapter tag sits at 6 at the very end of the text.
TEST(SpeechControllerNavigation, chosenChapterWhileStopped)
{
    SpeechControllerHarness h;
    TaggedText t;
    t << "Text. " << std::make_shared<ChapterTag>(QStringLiteral("Empty"));
    h.setText(t.text, 0);
    h.controller->gotoBookmarkAtLocation(6); // no text after it: the start
    EXPECT_EQ(J(h.delegate.events), "range 0+0");
    // The events are not cleared, so the second expectation includes the first report.
    h.setText(chapters(), 0);
    h.controller->gotoBookmarkAtLocation(31);
    EXPECT_EQ(J(h.delegate.events), "range 0+0 | range 31+0");
    EXPECT_EQ(h.controller->state(), SpeechControllerStateStopped);
}

// The jump interrupts fast forward. After the interval, reading resumes in Forward at the doubled
// rate of 360, twice the 180 default.
TEST(SpeechControllerNavigation, aJumpInForwardResumesInForward)
{
    SpeechControllerHarness h;
    h.setText(Sentences, 0);
    h.controller->play();
    h.controller->forward();
    h.controller->gotoNextSentence();
    h.timers.advance(SpeechController::TimerInterval);
    EXPECT_EQ(h.controller->state(), SpeechControllerStateForward);
    EXPECT_TRUE(spoke(h, QStringLiteral("Second one here."), 360));
}

// A caret at 40 is in "Third one here." (33–48). The pending position is that sentence's start.
// The word shown is "here" (27–30), the last word of the previous sentence, because rewind speaks
// the word before the position.
TEST(SpeechControllerNavigation, aJumpInRewindHighlightsThePreviousWordAtOnce)
{
    SpeechControllerHarness h;
    h.setText(Sentences, 40);
    h.controller->play();
    h.controller->rewind();
    h.delegate.events.clear();
    h.controller->gotoPreviousSentence();
    // Pending position: the start of the unit; the word before it is spoken next.
    EXPECT_EQ(h.controller->currentPosition(), 33u);
    EXPECT_EQ(J(h.delegate.rangeTexts()), "here");
    h.timers.advance(SpeechController::TimerInterval);
    EXPECT_TRUE(spoke(h, QStringLiteral("here"), SpeechController::RewindSpeakingRate));
    // After speaking "here", the rewind position is that word's start, 27.
    EXPECT_EQ(h.controller->currentPosition(), 27u);
}

// Without word callbacks, the pending highlight is a zero-length caret at the target, 16. The
// "start" comes from play().
TEST(SpeechControllerNavigation, pendingHighlightWithoutWordCallbacksIsACaret)
{
    SpeechControllerHarness h;
    h.controller->setShouldUseWordCallbacks(false);
    h.setText(Sentences, 0);
    h.controller->play();
    h.controller->gotoNextSentence();
    EXPECT_EQ(J(h.delegate.events), "start | range 16+0");
    h.controller->setShouldUseWordCallbacks(true);
    // In sentence mode, the pending highlight covers the whole target sentence instead of its
    // first word.
    h.controller->setCurrentTextHighlightMode(TextHighlightModeSentence);
    h.controller->gotoNextSentence();
    EXPECT_EQ(h.delegate.rangeTexts().last().toStdString(), "Third one here.");
}

// Word reports ---------------------------------------------------------------------------------

TEST(SpeechControllerWordReports, rangesFollowTheHighlightSettings)
{
    // Word starts are 0, 2, 6, 8, 12, 14, 19 and 24. The comma and the final period stand as words
    // of their own.
    const QString text = QStringLiteral("I saw a cat , then left .");
    struct Case {
        const char *name;
        bool words;
        TextHighlightMode mode;
        std::string expected;
    };
    const Case cases[] = {
        // One-letter words are their word, a lone punctuation mark stays alone.
        {"word mode", true, TextHighlightModeWord, "I | saw | a | cat | , | then | left | ."},
        {"sentence mode", true, TextHighlightModeSentence,
         "I saw a cat , then left . | I saw a cat , then left . | I saw a cat , then left . | I saw a cat , then "
         "left . | I saw a cat , then left . | I saw a cat , then left . | I saw a cat , then left . | I saw a cat , "
         "then left ."},
        // Without highlighting the caret goes to the start of each word.
        {"highlighting off", false, TextHighlightModeWord, " |  |  |  |  |  |  | "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpeechControllerHarness h;
        h.controller->setShouldUseWordCallbacks(c.words);
        h.controller->setCurrentTextHighlightMode(c.mode);
        // setText is called without a caret, so reading starts at the beginning.
        h.setText(text);
        h.controller->play();
        ASSERT_TRUE(h.runToStop());
        EXPECT_EQ(J(h.delegate.rangeTexts()), c.expected);
        if (!c.words) {
            // With highlighting off, each report is a zero-length range at a word start, so
            // rangeTexts above holds only empty strings.
            EXPECT_EQ(J(h.delegate.only(QStringLiteral("range"))),
                      "range 0+0 | range 2+0 | range 6+0 | range 8+0 | range 12+0 | range 14+0 | range 19+0 | range 24+0");
        }
    }
}

// "One two " is 8 characters, so the rate tag sits at 8 and "three" at 9. "three four " ends at
// 19, so the volume tag sits at 20 and "five." at 21.
TEST(SpeechControllerWordReports, settingsAreToldWhenAWordLeavesTheirRun)
{
    SpeechControllerHarness h;
    TaggedText t;
    t << "One two " << std::make_shared<RateTag>(250, ControlTagScopeGlobal) << "three four "
      << std::make_shared<VolumeTag>(0.5, ControlTagScopeGlobal) << "five.";
    h.setText(t.text);
    h.controller->play();
    ASSERT_TRUE(h.runToStop());
    // Only ranges and setting reports are compared; start and stop are checked elsewhere.
    QStringList lines = h.delegate.events;
    lines.removeAll(QStringLiteral("start"));
    lines.removeAll(QStringLiteral("stop"));
    // The first word tells all four; later ones only what left its run.
    EXPECT_EQ(J(lines), "range 0+3 | language en | voice Ada | rate 180 | volume 1 | range 4+3 | range 9+5 | rate 250 | "
                        "range 15+4 | range 21+5 | volume 0.5");
}

TEST(SpeechControllerWordReports, aDelegateThatStopsInsideAReportEndsReadingCleanly)
{
    SpeechControllerHarness h;
    h.setText(Sentences);
    // Stops on the first range report. The guard avoids a second stop on an already stopped
    // controller, which would be a broken precondition.
    h.delegate.onRange = [&](Range) {
        if (h.controller->state() != SpeechControllerStateStopped)
            h.controller->stop();
    };
    h.controller->play();
    h.runAudio(300);
    // Only "First" (0+5) is reported before the stop; no later word reaches the delegate.
    EXPECT_EQ(J(h.delegate.events), "start | range 0+5 | stop");
}

TEST(SpeechControllerWordReports, reportsBeyondTheTextAreClippedOrDropped)
{
    SpeechControllerHarness h;
    // The caret at 6 makes the spoken string "text.", which maps to document offsets 6–10.
    h.setText(QStringLiteral("Short text."), 6);
    h.controller->play();
    // const_cast because speechChannel() returns a const pointer while the callback takes a
    // mutable one.
    auto *channel = const_cast<TTSChannel *>(h.controller->speechChannel());
    ASSERT_TRUE(channel);
    h.delegate.events.clear();
    // Engine word ranges are in the spoken string, which starts at the position.
    h.controller->TTSChannelWillSpeakWordAtRange(channel, Range{0, 500});
    h.controller->TTSChannelWillSpeakWordAtRange(channel, Range{10000, 3});
    h.controller->TTSChannelWillSpeakWordAtRange(nullptr, Range{0, 4}); // not our channel
    EXPECT_EQ(J(h.delegate.only(QStringLiteral("range"))), "range 6+5");
    // None of the bad reports stops reading.
    EXPECT_EQ(h.controller->state(), SpeechControllerStatePlaying);
}
