// The playback engine's state machine over the fake engine: every cell of the
// command table and every row of the event table, segment chaining across
// voices, fast forward, delegate changes, application activation, empty text and
// a caret after the last text.
#include <gtest/gtest.h>

#include <cmath>

#include "SpeechControllerTestSupport.h"
#include "speech/AutomaticTermination.h"
#include "tags/RateTag.h"
#include "tags/SkipTextTag.h"
#include "tags/VoiceTag.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::test;

namespace {

//  0    5    10   15   20   25   30   35
//  One two three four five. Six seven eight.
const QString Text = QStringLiteral("One two three four five. Six seven eight.");
// "three" starts at 8. Rows that step back land on "two" at 4, and rows that step forward land on
// "four" at 14.
constexpr uint64_t Caret = 8; // "three"

using S = SpeechControllerState;
// Short aliases so the table rows fit on a line.
constexpr S Stopped = SpeechControllerStateStopped;
constexpr S Playing = SpeechControllerStatePlaying;
constexpr S Rewind = SpeechControllerStateRewind;
constexpr S Forward = SpeechControllerStateForward;
constexpr S RewindSilent = SpeechControllerStateRewindWithoutReading;
constexpr S ForwardSilent = SpeechControllerStateForwardWithoutReading;

/// Brings a fresh engine from Stopped into `state` with the caret at "three".
void enter(SpeechControllerHarness &h, S state)
{
    // setText runs for every row, so each row starts from the same text and caret.
    h.setText(Text, Caret);
    SpeechController &c = *h.controller;
    switch (state) {
    case Stopped: break;
    case Playing: c.play(); break;
    case Rewind: c.play(); c.rewind(); break;
    case Forward: c.play(); c.forward(); break;
    case RewindSilent: c.rewind(); break;
    case ForwardSilent: c.forward(); break;
    }
    // ASSERT_EQ in a void helper returns only from enter(). The test body still runs, and its own
    // checks then fail.
    ASSERT_EQ(c.state(), state);
    // The window keeps the caret at the place reached.
    if (state != Stopped)
        h.delegate.selection = Range{c.currentPosition(), 0};
    // Clears the setup's reports so each row checks only what its command or event produced.
    h.delegate.events.clear();
}

enum class Command { Play, Stop, Rewind, Forward };

// Maps a table row's command onto the controller call.
void run(SpeechController &c, Command command)
{
    switch (command) {
    case Command::Play: c.play(); break;
    case Command::Stop: c.stop(); break;
    case Command::Rewind: c.rewind(); break;
    case Command::Forward: c.forward(); break;
    }
}

/// Whether the engine was asked to speak a piece starting with `text` at about
/// `rate` (channels move a written rate by one every other write).
bool spoke(SpeechControllerHarness &h, const QString &text, double rate = 0)
{
    // A rate of 0 accepts any rate.
    return h.waitForRequest([&](const SynthesisRequest &r) {
        return r.text.startsWith(text) && (rate == 0 || std::abs(r.rate - rate) <= 1);
    });
}

// Joins with " | " so failures print readable event lists.
std::string J(const QStringList &list) { return list.join(QStringLiteral(" | ")).toStdString(); }

} // namespace

// Transitions by command. A dash in the table is a broken precondition: it is
// logged and nothing changes (no report, no notification).
//
// | state                 | play            | stop     | rewind                    | forward                      |
// |-----------------------|-----------------|----------|---------------------------|------------------------------|
// | Stopped               | → Playing       | —        | one word back, timer → RWR| timer → FWR                  |
// | Playing               | —               | → Stopped| previous word → Rewind    | fast from selection → Forward|
// | Rewind                | → Playing       | → Stopped| —                         | fast from selection → Forward|
// | Forward               | → Playing       | → Stopped| previous word → Rewind    | —                            |
// | RewindWithoutReading  | timer ended → P | → Stopped| —                         | same timer → FWR             |
// | ForwardWithoutReading | timer ended → P | → Stopped| one word back, same timer → RWR | —                      |
struct CommandRow;
void PrintTo(const CommandRow &row, std::ostream *os);
// Rows of the command table. `events` is the exact list of delegate reports that the single
// command must produce.
struct CommandRow {
    const char *name;
    S from;
    Command command;
    S to;
    QStringList events;
    /// Further checks after the command.
    std::function<void(SpeechControllerHarness &)> check;
};

void PrintTo(const CommandRow &row, std::ostream *os) { *os << row.name; }

class SpeechControllerCommandTable : public ::testing::TestWithParam<CommandRow> {};

TEST_P(SpeechControllerCommandTable, transition)
{
    const CommandRow &row = GetParam();
    SpeechControllerHarness h;
    enter(h, row.from);
    // Compared below to prove that a silent-to-silent change keeps the same timer.
    const int timersBefore = h.timers.createdTimers();
    const int notificationsBefore = h.stateNotifications();
    run(*h.controller, row.command);
    EXPECT_EQ(h.controller->state(), row.to) << stateName(h.controller->state());
    EXPECT_EQ(J(h.delegate.events), J(row.events));
    // Each report comes with exactly one state notification. A broken precondition produces
    // neither.
    EXPECT_EQ(h.stateNotifications() - notificationsBefore, row.events.size());
    // Reading holds off automatic termination exactly while speaking.
    const bool speaking = row.to == Playing || row.to == Rewind || row.to == Forward;
    // Exactly one reason is registered while reading, and none otherwise, so duplicated or
    // leftover reasons fail here.
    EXPECT_EQ(AutomaticTermination::reasons().count(SpeechController::AutomaticTerminationReason), speaking ? 1 : 0);
    // The silent states run the repeating timer; no other state runs a timer.
    EXPECT_EQ(h.timers.activeTimers(), row.to == RewindSilent || row.to == ForwardSilent ? 1 : 0);
    // Rewind and forward while silent swap the direction of the running timer instead of creating
    // a new one.
    if (row.from == RewindSilent || row.from == ForwardSilent) {
        if (row.to == RewindSilent || row.to == ForwardSilent)
            EXPECT_EQ(h.timers.createdTimers(), timersBefore); // the same timer runs on
    }
    if (row.check)
        row.check(h);
}

// Event lists shared by the rows; None is what a broken precondition must produce.
const QStringList None;
const QStringList Start{QStringLiteral("start")};
const QStringList Stop{QStringLiteral("stop")};

// Play from a non-reading state reads from the selection at "three" at the default rate of 180.
const auto readsFromThree = [](SpeechControllerHarness &h) {
    EXPECT_EQ(h.controller->currentPosition(), Caret);
    EXPECT_TRUE(spoke(h, QStringLiteral("three four five."), 180));
};
// Rewind from "three" speaks the previous word, "two" at 4, at the rewind rate and leaves the
// position there.
const auto speaksTwoFast = [](SpeechControllerHarness &h) {
    EXPECT_TRUE(spoke(h, QStringLiteral("two"), SpeechController::RewindSpeakingRate));
    EXPECT_EQ(h.controller->currentPosition(), 4u);
};
const auto readsFast = [](SpeechControllerHarness &h) {
    EXPECT_EQ(h.controller->spokenTextProcessor()->playMode(), SpeechPlayModeForward);
    // Fast forward doubles the rate of the text (180 wpm by default).
    EXPECT_TRUE(spoke(h, QStringLiteral("three four five."), 360));
};
// Rewind from Stopped moves back one word at once but reports it only on a tick.
const auto stepsBackSilently = [](SpeechControllerHarness &h) {
    EXPECT_EQ(h.controller->currentPosition(), 4u); // "two", not reported yet
    EXPECT_TRUE(h.delegate.ranges.empty());
};

// Example: Rewind_play starts from "two" at 4, where enter() left the position after rewind, so
// reading resumes with "two three four".
INSTANTIATE_TEST_SUITE_P(
    States, SpeechControllerCommandTable,
    ::testing::Values(
        CommandRow{"Stopped_play_readsFromTheSelection", Stopped, Command::Play, Playing, Start, readsFromThree},
        CommandRow{"Stopped_stop_brokenPrecondition", Stopped, Command::Stop, Stopped, None, {}},
        CommandRow{"Stopped_rewind_stepsBackAndStartsTheTimer", Stopped, Command::Rewind, RewindSilent, Start,
                   stepsBackSilently},
        CommandRow{"Stopped_forward_startsTheTimerWithoutMoving", Stopped, Command::Forward, ForwardSilent, Start,
                   [](SpeechControllerHarness &h) { EXPECT_EQ(h.controller->currentPosition(), Caret); }},
        CommandRow{"Playing_play_brokenPrecondition", Playing, Command::Play, Playing, None, {}},
        CommandRow{"Playing_stop", Playing, Command::Stop, Stopped, Stop, {}},
        CommandRow{"Playing_rewind_speaksThePreviousWordFast", Playing, Command::Rewind, Rewind, Start, speaksTwoFast},
        CommandRow{"Playing_forward_readsFast", Playing, Command::Forward, Forward, Start, readsFast},
        CommandRow{"Rewind_play_readsOnNormally", Rewind, Command::Play, Playing, Start,
                   [](SpeechControllerHarness &h) {
                       EXPECT_TRUE(spoke(h, QStringLiteral("two three four"), 180));
                       EXPECT_EQ(h.controller->spokenTextProcessor()->playMode(), SpeechPlayModeNormal);
                   }},
        CommandRow{"Rewind_stop", Rewind, Command::Stop, Stopped, Stop, {}},
        CommandRow{"Rewind_rewind_brokenPrecondition", Rewind, Command::Rewind, Rewind, None, {}},
        CommandRow{"Rewind_forward_readsFast", Rewind, Command::Forward, Forward, Start,
                   [](SpeechControllerHarness &h) {
                       EXPECT_TRUE(spoke(h, QStringLiteral("two three four"), 360));
                       EXPECT_EQ(h.controller->spokenTextProcessor()->playMode(), SpeechPlayModeForward);
                   }},
        CommandRow{"Forward_play_readsOnNormally", Forward, Command::Play, Playing, Start,
                   [](SpeechControllerHarness &h) {
                       EXPECT_EQ(h.controller->spokenTextProcessor()->playMode(), SpeechPlayModeNormal);
                       // Leaving fast forward returns the rate at the caret to the written 180.
                       EXPECT_EQ(h.controller->spokenTextProcessor()->rateForOriginalTextLocation(Caret), 180);
                   }},
        CommandRow{"Forward_stop", Forward, Command::Stop, Stopped, Stop, {}},
        CommandRow{"Forward_rewind_speaksThePreviousWordFast", Forward, Command::Rewind, Rewind, Start, speaksTwoFast},
        CommandRow{"Forward_forward_brokenPrecondition", Forward, Command::Forward, Forward, None, {}},
        CommandRow{"RewindWithoutReading_play_endsTheTimerAndReads", RewindSilent, Command::Play, Playing, Start,
                   [](SpeechControllerHarness &h) { EXPECT_TRUE(spoke(h, QStringLiteral("two three four"), 180)); }},
        CommandRow{"RewindWithoutReading_stop", RewindSilent, Command::Stop, Stopped, Stop, {}},
        CommandRow{"RewindWithoutReading_rewind_brokenPrecondition", RewindSilent, Command::Rewind, RewindSilent, None, {}},
        CommandRow{"RewindWithoutReading_forward_keepsTheTimer", RewindSilent, Command::Forward, ForwardSilent, Start,
                   [](SpeechControllerHarness &h) {
                       // The next tick moves forward from the word reached.
                       h.timers.advance(SpeechController::TimerInterval);
                       // RewindWithoutReading already stepped back to "two" at 4, so the first
                       // forward tick reports "three".
                       EXPECT_EQ(J(h.delegate.rangeTexts()), J(QStringList{QStringLiteral("three")}));
                   }},
        CommandRow{"ForwardWithoutReading_play_endsTheTimerAndReads", ForwardSilent, Command::Play, Playing, Start,
                   readsFromThree},
        CommandRow{"ForwardWithoutReading_stop", ForwardSilent, Command::Stop, Stopped, Stop, {}},
        CommandRow{"ForwardWithoutReading_rewind_stepsBackAndKeepsTheTimer", ForwardSilent, Command::Rewind,
                   RewindSilent, Start, stepsBackSilently},
        CommandRow{"ForwardWithoutReading_forward_brokenPrecondition", ForwardSilent, Command::Forward, ForwardSilent,
                   None, {}}),
    [](const ::testing::TestParamInfo<CommandRow> &info) { return std::string(info.param.name); });

// Transitions by event.
//
// | event                               | state(s)        | effect                                               |
// |-------------------------------------|-----------------|------------------------------------------------------|
// | end of an utterance                 | Playing         | next segment, Stopped with report at the end         |
// | end of an utterance                 | Forward         | next segment in fast forward, Stopped at the end     |
// | end of an utterance                 | Rewind          | next previous word, Stopped with report at the first |
// | repeating timer                     | RWR             | one word back, reported; Stopped at the start        |
// | repeating timer                     | FWR             | one word forward, reported; Stopped at the end       |
// | setDelegate: another delegate       | any             | Stopped, report to the old delegate                  |
// | setDelegate: none                   | any             | Stopped, no report                                   |
// | application about to become active  | any             | the next segment gets a new channel                  |
// (Jumps leave the state as it is: SpeechControllerNavigationTest.)
struct EventRow {
    // Rows of the event table. `event` acts on a controller that enter() brought into `from`, and
    // `check` runs after the state is compared.
    const char *name;
    S from;
    std::function<void(SpeechControllerHarness &)> event;
    S to;
    std::function<void(SpeechControllerHarness &)> check;
};

void PrintTo(const EventRow &row, std::ostream *os) { *os << row.name; }

class SpeechControllerEventTable : public ::testing::TestWithParam<EventRow> {};

TEST_P(SpeechControllerEventTable, event)
{
    const EventRow &row = GetParam();
    SpeechControllerHarness h;
    enter(h, row.from);
    row.event(h);
    EXPECT_EQ(h.controller->state(), row.to) << stateName(h.controller->state());
    if (row.check)
        row.check(h);
    // Reading holds off automatic termination exactly as in the command table.
    EXPECT_EQ(AutomaticTermination::reasons().count(SpeechController::AutomaticTerminationReason),
              row.to == Playing || row.to == Rewind || row.to == Forward ? 1 : 0);
}

// Runs the fake engine until reading stops; a timeout fails the row.
const auto runToStop = [](SpeechControllerHarness &h) { ASSERT_TRUE(h.runToStop()); };
// Builds an event that advances the fake clock by n timer intervals, one tick each.
const auto ticks = [](int n) {
    return [n](SpeechControllerHarness &h) {
        for (int i = 0; i < n; ++i)
            h.timers.advance(SpeechController::TimerInterval);
    };
};

INSTANTIATE_TEST_SUITE_P(
    Events, SpeechControllerEventTable,
    ::testing::Values(
        EventRow{"Playing_endOfUtterance_readsToTheEnd", Playing, runToStop, Stopped,
                 [](SpeechControllerHarness &h) {
                     // Reading from "three" reports every remaining word and exactly one stop,
                     // which comes last.
                     EXPECT_EQ(J(h.delegate.rangeTexts()), J((QStringList{"three", "four", "five.", "Six", "seven", "eight."})));
                     EXPECT_EQ(h.delegate.events.last(), QStringLiteral("stop"));
                     EXPECT_EQ(h.delegate.only(QStringLiteral("stop")).size(), 1);
                 }},
        EventRow{"Forward_endOfUtterance_readsFastToTheEnd", Forward, runToStop, Stopped,
                 [](SpeechControllerHarness &h) {
                     // Compares only the last six characters, "eight.", because the number of
                     // words reported in fast forward is not fixed here.
                     EXPECT_EQ(J(h.delegate.rangeTexts()).substr(J(h.delegate.rangeTexts()).size() - 6), "eight.");
                     // Written rates are reported, not the doubled ones.
                     EXPECT_EQ(J(h.delegate.only(QStringLiteral("rate "))), "rate 180");
                 }},
        EventRow{"Rewind_endOfUtterance_speaksWordsBackToTheFirst", Rewind, runToStop, Stopped,
                 [](SpeechControllerHarness &h) {
                     // From "three", rewind speaks "two" and then "One", and stops after the first
                     // word with a report.
                     QStringList spoken;
                     for (const auto &request : h.requests())
                         spoken << request.text;
                     EXPECT_EQ(spoken.mid(spoken.size() - 2), (QStringList{"two", "One"}));
                     EXPECT_EQ(J(h.delegate.rangeTexts()), J((QStringList{"two", "One"})));
                     EXPECT_EQ(h.delegate.events.last(), QStringLiteral("stop"));
                 }},
        EventRow{"RewindWithoutReading_timer_stepsBackThenStopsAtTheStart", RewindSilent, ticks(2), Stopped,
                 [](SpeechControllerHarness &h) {
                     // enter() left the position at "two". The first tick reports "One" (0+3), and
                     // the second finds no earlier word and stops.
                     EXPECT_EQ(J(h.delegate.events), J((QStringList{"range 0+3", "stop"})));
                 }},
        EventRow{"ForwardWithoutReading_timer_stepsForward", ForwardSilent, ticks(2), ForwardSilent,
                 [](SpeechControllerHarness &h) {
                     // Forward from Stopped starts at "three" without moving. Two ticks report
                     // "four" and "five", and the position is "five" at 19. Silent steps report
                     // "five" without its period, unlike reading, which reports "five.".
                     EXPECT_EQ(J(h.delegate.rangeTexts()), J((QStringList{"four", "five"})));
                     EXPECT_EQ(h.controller->currentPosition(), 19u);
                 }},
        EventRow{"ForwardWithoutReading_timer_stopsAtTheEnd", ForwardSilent, ticks(8), Stopped,
                 [](SpeechControllerHarness &h) {
                     // After five steps, "eight" is the last word, so the sixth tick stops. The
                     // remaining ticks find no timer.
                     EXPECT_EQ(J(h.delegate.rangeTexts()), J((QStringList{"four", "five", "Six", "seven", "eight"})));
                     EXPECT_EQ(h.delegate.events.last(), QStringLiteral("stop"));
                     EXPECT_EQ(h.timers.activeTimers(), 0);
                 }},
        EventRow{"Playing_anotherDelegate_stopsWithReportToTheOld", Playing,
                 [](SpeechControllerHarness &h) {
                     // Static so the object outlives the lambda while it is the controller's
                     // delegate. It is cleared because the static persists between runs.
                     static RecordingDelegate other;
                     other.events.clear();
                     h.controller->setDelegate(&other);
                     EXPECT_TRUE(other.events.isEmpty());
                 },
                 Stopped,
                 [](SpeechControllerHarness &h) {
                     EXPECT_EQ(J(h.delegate.events), J(Stop));
                     // stateNotifications is not reset by enter(), so the play during setup counts
                     // along with this stop.
                     EXPECT_EQ(h.stateNotifications(), 1 + 1); // the play and the stop
                     // Running audio after the switch must not bring word reports to the old
                     // delegate.
                     h.runAudio(200);
                     EXPECT_TRUE(h.delegate.ranges.empty()); // no word after the stop
                 }},
        EventRow{"RewindWithoutReading_noDelegate_stopsSilently", RewindSilent,
                 [](SpeechControllerHarness &h) { h.controller->setDelegate(nullptr); }, Stopped,
                 [](SpeechControllerHarness &h) {
                     // With no delegate, the stop reaches nobody, and the silent timer is ended.
                     EXPECT_TRUE(h.delegate.events.isEmpty());
                     EXPECT_EQ(h.timers.activeTimers(), 0);
                 }},
        EventRow{"Stopped_anotherDelegate_reportsAStopAnyway", Stopped,
                 [](SpeechControllerHarness &h) {
                     // Even in Stopped, changing the delegate sends a stop report to the old one.
                     static RecordingDelegate other;
                     h.controller->setDelegate(&other);
                 },
                 Stopped, [](SpeechControllerHarness &h) { EXPECT_EQ(J(h.delegate.events), J(Stop)); }},
        EventRow{"Playing_sameDelegate_changesNothing", Playing,
                 [](SpeechControllerHarness &h) { h.controller->setDelegate(&h.delegate); }, Playing,
                 [](SpeechControllerHarness &h) { EXPECT_TRUE(h.delegate.events.isEmpty()); }},
        EventRow{"Playing_applicationActivation_newChannelForTheNextSegment", Playing,
                 [](SpeechControllerHarness &h) {
                     // Activation alone opens nothing. The rewind after it prepares speech again
                     // and opens the second channel.
                     h.controller->handleApplicationWillBecomeActive();
                     h.controller->rewind(); // prepares the channel again
                 },
                 Rewind, [](SpeechControllerHarness &h) { EXPECT_EQ(h.controller->openedChannelCount(), 2u); }}),
    [](const ::testing::TestParamInfo<EventRow> &info) { return std::string(info.param.name); });

// Reading ---------------------------------------------------------------------------------------

TEST(SpeechControllerReading, segmentsChainAcrossVoicesWithOneChannelPerVoiceRun)
{
    // The text runs in three voice runs: the default voice, Bernd after the first tag, and Ada
    // after the second.
    SpeechControllerHarness h;
    const auto bernd = std::make_shared<VoiceTag>(h.voiceId(QStringLiteral("Bernd")), ControlTagScopeGlobal);
    const auto ada = std::make_shared<VoiceTag>(h.voiceId(QStringLiteral("Ada")), ControlTagScopeGlobal);
    TaggedText t;
    t << "Hello there. " << bernd << "Guten Tag. " << ada << "Good bye.";
    h.setText(t.text);
    h.controller->setShouldUseWordCallbacks(true);
    h.controller->play();
    ASSERT_TRUE(h.runToStop());
    EXPECT_EQ(J(h.delegate.rangeTexts()), J((QStringList{"Hello", "there.", "Guten", "Tag.", "Good", "bye."})));
    // The first run reports Ada, so Ada is the default voice here. The voice is reported again at
    // each run change.
    EXPECT_EQ(J(h.delegate.only(QStringLiteral("voice "))), J({"voice Ada", "voice Bernd", "voice Ada"}));
    // A changed voice always gets a fresh channel.
    EXPECT_EQ(h.controller->openedChannelCount(), 3u);
    QStringList voices;
    for (const auto &request : h.requests()) {
        // Blank requests are skipped so that only requests carrying words name the voices used.
        if (!request.text.trimmed().isEmpty())
            voices << request.voiceName;
    }
    voices.removeDuplicates();
    EXPECT_EQ(voices, (QStringList{"fake/en-US", "fake/de"}));
    EXPECT_EQ(h.delegate.events.first(), QStringLiteral("start"));
    EXPECT_EQ(h.delegate.events.last(), QStringLiteral("stop"));
    // After the stop, no automatic-termination reason is left.
    EXPECT_FALSE(AutomaticTermination::reasons().contains(SpeechController::AutomaticTerminationReason));
}

TEST(SpeechControllerReading, rewindSpeaksEachWordInItsSegmentsVoiceAndPlayReadsOn)
{
    SpeechControllerHarness h;
    TaggedText t;
    t << std::make_shared<VoiceTag>(h.voiceId(QStringLiteral("Bernd")), ControlTagScopeGlobal) << "Eins zwei. "
      << std::make_shared<VoiceTag>(h.voiceId(QStringLiteral("Ada")), ControlTagScopeGlobal) << "three four.";
    // The caret at "four" lies in Ada's run; rewinding crosses back into Bernd's run.
    const uint64_t four = uint64_t(t.text.string().indexOf(QStringLiteral("four")));
    h.setText(t.text, four);
    h.controller->play();
    h.controller->rewind();
    // Matches a request by exact word, voice and rewind rate, so a word spoken in the wrong
    // segment's voice fails.
    const auto spokeIn = [&](const char *word, const char *voice) {
        return h.waitForRequest([&](const SynthesisRequest &r) {
            return r.text == QLatin1String(word) && r.voiceName == QLatin1String(voice) &&
                   std::abs(r.rate - SpeechController::RewindSpeakingRate) <= 1;
        });
    };
    EXPECT_TRUE(spokeIn("three", "fake/en-US"));
    // Lets audio run until rewind has reached "zwei" across the voice boundary.
    ASSERT_TRUE(h.runUntil([&] { return h.delegate.rangeTexts().contains(QStringLiteral("zwei")); }));
    EXPECT_TRUE(spokeIn("zwei", "fake/de"));
    EXPECT_EQ(AutomaticTermination::reasons().count(SpeechController::AutomaticTerminationReason), 1);
    // Releasing: read on normally from the word reached.
    h.delegate.selection = Range{h.controller->currentPosition(), 0};
    h.controller->play();
    // Turning from Rewind to Playing keeps exactly one reason, with no gap and no duplicate.
    EXPECT_EQ(AutomaticTermination::reasons().count(SpeechController::AutomaticTerminationReason), 1);
    EXPECT_TRUE(spoke(h, QStringLiteral("zwei.")));
    ASSERT_TRUE(h.runToStop());
    // Reading on from "zwei" reports it with its period, followed by the rest of the text.
    EXPECT_EQ(J(h.delegate.rangeTexts().mid(h.delegate.rangeTexts().size() - 3)), "zwei. | three | four.");
    EXPECT_EQ(AutomaticTermination::reasons().count(SpeechController::AutomaticTerminationReason), 0);
}

// A second run in the same voice reuses the open channel. Only the activation makes the next run
// open a new one.
TEST(SpeechControllerReading, oneVoiceKeepsOneChannelUnlessTheApplicationBecameActive)
{
    SpeechControllerHarness h;
    h.setText(QStringLiteral("One voice only. Read twice."));
    h.controller->play();
    ASSERT_TRUE(h.runToStop());
    h.controller->play();
    ASSERT_TRUE(h.runToStop());
    EXPECT_EQ(h.controller->openedChannelCount(), 1u);
    h.controller->handleApplicationWillBecomeActive();
    h.controller->play();
    ASSERT_TRUE(h.runToStop());
    EXPECT_EQ(h.controller->openedChannelCount(), 2u);
}

// Each case has nothing readable at or after the caret, so play() must end at once with a single
// stop report and one notification.
TEST(SpeechControllerReading, nothingToReadStopsAtOnceWithOneReport)
{
    struct Case {
        const char *name;
        std::function<AttributedString()> text;
        uint64_t caret;
    };
    const Case cases[] = {
        {"empty text", [] { return AttributedString(QString()); }, 0},
        {"caret after the last text", [] { return AttributedString(QStringLiteral("Hello there.")); }, 12},
        {"caret far past the end", [] { return AttributedString(QStringLiteral("Hello there.")); }, 500},
        {"caret in skipped text at the end", [] {
             // A local skip range: the closing tag takes the opening tag's value and id so the two
             // pair up. The caret at 14 falls inside "Not this.", which is skipped to the end.
             auto [open, close] = std::pair{std::make_shared<SkipTextTag>(true, ControlTagScopeLocalBegin),
                                            std::make_shared<SkipTextTag>(true, ControlTagScopeLocalEnd)};
             close->reuseValueFromTag(open);
             close->setTagId(open->tagId());
             TaggedText t;
             t << "Read this. " << open << "Not this." << close;
             return t.text;
         }, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpeechControllerHarness h;
        h.setText(c.text(), c.caret);
        h.controller->play();
        EXPECT_EQ(h.controller->state(), Stopped);
        EXPECT_EQ(J(h.delegate.events), J(Stop));
        EXPECT_EQ(h.stateNotifications(), 1);
        EXPECT_FALSE(AutomaticTermination::reasons().contains(SpeechController::AutomaticTerminationReason));
    }
}

// "Start. " is 7 characters, so the opening tag sits at 7, "Skipped words." at 8–21, the closing
// tag at 22, the space at 23 and "Then" at 24. A caret at 10 therefore lies in skipped text.
TEST(SpeechControllerReading, caretInSkippedTextStartsAtTheNextReadableRange)
{
    SpeechControllerHarness h;
    auto open = std::make_shared<SkipTextTag>(true, ControlTagScopeLocalBegin);
    auto close = std::make_shared<SkipTextTag>(true, ControlTagScopeLocalEnd);
    close->reuseValueFromTag(open);
    close->setTagId(open->tagId());
    TaggedText t;
    t << "Start. " << open << "Skipped words." << close << " Then more.";
    h.setText(t.text, 10);
    h.controller->play();
    ASSERT_EQ(h.controller->state(), Playing);
    const uint64_t then = uint64_t(t.text.string().indexOf(QStringLiteral("Then")));
    EXPECT_EQ(h.controller->currentPosition(), then - 1); // the readable range starts after the tag
    // Only the words after the skipped range are reported.
    ASSERT_TRUE(h.runToStop());
    EXPECT_EQ(J(h.delegate.rangeTexts()), J((QStringList{"Then", "more."})));
}

// forward() from Stopped is silent, so the stop and play are needed to reach Forward from Playing.
// There, 180 doubles to 360 and the tag's 300 doubles to 600.
TEST(SpeechControllerReading, forwardDoublesRatesAndSilencesOfTagsToo)
{
    SpeechControllerHarness h;
    TaggedText t;
    t << "Slow start " << std::make_shared<RateTag>(300, ControlTagScopeGlobal) << "then quick.";
    h.setText(t.text);
    h.controller->forward(); // from Stopped: silent
    h.controller->stop();
    h.controller->play();
    h.controller->forward();
    EXPECT_TRUE(spoke(h, QStringLiteral("Slow start"), 360));
    EXPECT_TRUE(spoke(h, QStringLiteral("then quick."), 600));
    ASSERT_TRUE(h.runToStop());
    // The reports give the rates as written.
    EXPECT_EQ(J(h.delegate.only(QStringLiteral("rate "))), "rate 180 | rate 300");
}

// failNext makes creating the timer fail. forward() then ends in Stopped with only a stop report
// and no start.
TEST(SpeechControllerReading, aTimerThatCannotBeMadeStopsWithReport)
{
    SpeechControllerHarness h;
    h.setText(Text, Caret);
    h.timers.failNext = true;
    h.controller->forward();
    EXPECT_EQ(h.controller->state(), Stopped);
    EXPECT_EQ(J(h.delegate.events), J(Stop));
}

// At 0 there is no previous word, so rewind stops at once with a report.
TEST(SpeechControllerReading, rewindAtTheVeryStartStopsWithReport)
{
    SpeechControllerHarness h;
    h.setText(Text, 0);
    h.controller->rewind();
    EXPECT_EQ(h.controller->state(), Stopped);
    EXPECT_EQ(J(h.delegate.events), J(Stop));
}

// Each turn among the reading states reports start again, so there are four starts for one stop.
// The final stop removes the termination reason.
TEST(SpeechControllerReading, startIsReportedAgainWhenReadingTurnsWithoutAStop)
{
    SpeechControllerHarness h;
    h.setText(Text, Caret);
    h.controller->play();
    h.controller->rewind();
    h.controller->forward();
    h.controller->play();
    h.controller->stop();
    EXPECT_EQ(J(h.delegate.events), J((QStringList{"start", "start", "start", "start", "stop"})));
    EXPECT_FALSE(AutomaticTermination::reasons().contains(SpeechController::AutomaticTerminationReason));
}

// Faults mended -------------------------------------------------------------------------------------

TEST(SpeechControllerReading, aStaleCopyIsDroppedWhenTheTextIsMarkedStale)
{
    // The sentence search while stopped finds 18 in the first text, after "Alpha beta gamma. ".
    SpeechControllerHarness h;
    h.setText(QStringLiteral("Alpha beta gamma. Delta epsilon zeta."), 0);
    h.controller->gotoNextSentence(); // takes the plain copy while stopped
    EXPECT_EQ(h.delegate.selection, (Range{18, 0}));
    // A shorter text replaces it; the old copy must not answer for it.
    h.setText(QStringLiteral("Short. Text here."), 0);
    // In the shorter text the next sentence starts at 7, which shows the search used the new text.
    // The forward tick from 7 then passes "Text" to "here".
    h.controller->gotoNextSentence();
    EXPECT_EQ(h.delegate.selection, (Range{7, 0}));
    h.controller->forward();
    h.timers.advance(SpeechController::TimerInterval);
    EXPECT_EQ(h.delegate.rangeTexts().last().toStdString(), "here");
    h.controller->stop();
    // Reading a newer text reports words of that text.
    h.setText(QStringLiteral("New words."), 0);
    // Reading after another setText must report the newest text's words.
    h.controller->play();
    ASSERT_TRUE(h.runToStop());
    EXPECT_EQ(J(h.delegate.rangeTexts().mid(h.delegate.rangeTexts().size() - 2)), "New | words.");
}

TEST(SpeechControllerReading, aPositionPastTheEndIsNoWord)
{
    SpeechControllerHarness h;
    // A caret at 400 is far past the end of the ten-character text.
    h.setText(QStringLiteral("Two words."), 400);
    h.controller->rewind(); // no previous word beyond the end
    EXPECT_EQ(h.controller->state(), Stopped);
    h.delegate.events.clear();
    h.delegate.selection = Range{400, 0};
    // The silent forward starts (the "start" report), but its first tick finds no word past 400
    // and stops.
    h.controller->forward();
    ASSERT_EQ(h.controller->state(), ForwardSilent);
    h.timers.advance(SpeechController::TimerInterval);
    EXPECT_EQ(h.controller->state(), Stopped);
    EXPECT_EQ(J(h.delegate.events), J((QStringList{"start", "stop"})));
}
