// Reading a document window aloud through the shared engine, on real windows: the
// spoken word becomes the selection, reading mode starts and ends with the
// reading, a second window takes the engine over, the held play control seeks,
// the status bar follows the caret and the tags, and empty or closing windows
// neither crash nor hang. The audio goes to a null sink paced by a manual clock.
#include "window/support/AppTestEnvironment.h"

#include "app/controller/AppController.h"
#include "platform/speech/FakeSynthesizer.h"
#include "platform/speech/NullAudioSink.h"
#include "platform/speech/SpeechClock.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "speech/SpeechController.h"
#include "tags/ChapterTag.h"
#include "tags/RateTag.h"
#include "window/DocumentEditingTextView.h"
#include "window/MainWindowController.h"
#include "window/PlayOrStopToolbarSegmentedControl.h"
#include "window/StatusBarView.h"
#include "window/StatusBarViewController.h"
#include "window/WindowReadingController.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::AttributedString;
using platform::Range;
using test::AppTestEnvironment;

class WindowReadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One clock is shared by the fixture and every sink, so each step that play() takes moves
        // the time that all audio made later is paced by.
        clock = std::make_shared<platform::ManualSpeechClock>();
        // The factory makes a fresh NullAudioSink each time the synthesizer asks for one;
        // capturing `clock = clock` copies the shared pointer, so each sink keeps the clock alive
        // on its own.
        synthesizer = std::make_unique<platform::SpeechSynthesizer>(
            std::make_shared<platform::FakeSynthesizer>(),
            [clock = clock] { return std::make_unique<platform::NullAudioSink>(clock); });
        // The app is handed a raw pointer to the fixture's synthesizer, so the synthesizer must
        // outlive the environment.
        env = std::make_unique<AppTestEnvironment>(
            false, [this](AppControllerServices &services) { services.synthesizer = synthesizer.get(); });
        env->startWithoutDocuments();
    }
    // Order matters: the environment, whose app holds the raw synthesizer pointer, goes before the
    // synthesizer it points to.
    void TearDown() override
    {
        env.reset();
        synthesizer.reset();
    }

    // Writes a package with `text` at the environment's path for `name`, opens it and shows its
    // window with the caret at 0, so reading starts at the beginning. Returns null when the write
    // fails or the document does not open.
    MainWindowController *openWindow(const AttributedString &text, const QString &name = QStringLiteral("a.orvane"))
    {
        const QString path = env->path(name);
        if (!AppTestEnvironment::writePackage(path, text))
            return nullptr;
        // The document is kept in `documents` so it stays alive for the test; a null result is
        // stored too, and the next line checks for it.
        documents.push_back(env->open(path));
        MainWindowController *window = documents.back() ? AppTestEnvironment::controllerOf(*documents.back()) : nullptr;
        if (window) {
            window->showWindow();
            window->textView()->setSelectedRange(Range{0, 0});
        }
        return window;
    }
    // The speech controller belongs to the app, not to a window, so every window shares it; this
    // is what lets one window take reading over from another.
    SpeechController *engine() { return env->app().speechController(); }
    /// Lets the audio clock run on by `ms`, in small steps, with the events handled.
    void play(int ms)
    {
        // Steps are 10 ms each and the loop runs while t < ms, so play(2) still advances one full
        // step and play(25) advances three steps, 30 ms. Each step waits 2 ms of real time so that
        // queued events run.
        for (int t = 0; t < ms; t += 10) {
            clock->advanceMilliseconds(10);
            QTest::qWait(2);
        }
    }
    // Returns the characters under the text view's selection, taken from the document's real
    // storage; it is empty while there is only a caret.
    static QString selectedText(MainWindowController *window)
    {
        const Range r = window->textView()->selectedRange();
        return window->mainDocument()->textStorage().realStorage().string().mid(qsizetype(r.location),
                                                                                  qsizetype(r.length));
    }

    std::shared_ptr<platform::ManualSpeechClock> clock;
    std::unique_ptr<platform::SpeechSynthesizer> synthesizer;
    std::unique_ptr<AppTestEnvironment> env;
    std::vector<std::shared_ptr<Document>> documents;
};

// Two paragraphs split by a newline, with two sentences each, so there is text both behind and
// ahead of a caret placed inside it.
const QString Prose = QStringLiteral("Alpha bravo charlie. Delta echo foxtrot.\nGolf hotel india. Juliet kilo.");

TEST_F(WindowReadingTest, PlayHighlightsTheSpokenWordsAndStopRestoresEditing)
{
    MainWindowController *window = openWindow(AttributedString(Prose));
    ASSERT_TRUE(window);
    // Edit mode is switched on first so the test can see reading take editing away and stopping
    // give it back.
    window->mainDocument()->setEditing(true);
    window->updateEditorForEditMode();
    ASSERT_TRUE(window->textView()->isEditable());

    window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return window->isPlaying(); }));
    EXPECT_FALSE(window->textView()->isEditable());

    QStringList spoken;
    // At most 60 rounds of 10 ms, 600 ms of clock, stopping early at three words; a word is only
    // recorded when the selection changes, so a word held across rounds counts once.
    for (int i = 0; i < 60 && spoken.size() < 3; ++i) {
        play(10);
        const QString word = selectedText(window);
        if (!word.isEmpty() && (spoken.isEmpty() || spoken.last() != word))
            spoken << word;
    }
    ASSERT_GE(spoken.size(), 2);
    // Reading started at the caret at 0, so the first spoken word must be a prefix of the text.
    EXPECT_TRUE(Prose.startsWith(spoken.first())) << spoken.join('|').toStdString();
    EXPECT_NE(spoken[0], spoken[1]);

    // The same command toggles, so a second send stops the reading.
    window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return !window->isPlaying(); }));
    EXPECT_TRUE(window->textView()->isEditable());
}

TEST_F(WindowReadingTest, PlayInASecondWindowTakesTheEngineOverFromItsOwnCaret)
{
    MainWindowController *a = openWindow(AttributedString(Prose), QStringLiteral("a.orvane"));
    MainWindowController *b = openWindow(AttributedString(QStringLiteral("Zulu yankee xray. Whiskey victor.")),
                                         QStringLiteral("b.orvane"));
    ASSERT_TRUE(a && b);
    a->mainDocument()->setEditing(true);
    a->updateEditorForEditMode();
    a->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return a->isPlaying(); }));

    // Offset 18 of "Zulu yankee xray. Whiskey victor." is the W of "Whiskey", so reading in this
    // window must start at its own caret.
    b->textView()->setSelectedRange(Range{18, 0});
    b->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return b->isPlaying(); }));
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(a->textView()->isEditable());
    EXPECT_FALSE(b->textView()->isEditable());
    // At most 50 calls, each one 10 ms step, until the first spoken word is selected.
    for (int i = 0; i < 50 && b->textView()->selectedRange().length == 0; ++i)
        play(2);
    EXPECT_EQ(selectedText(b), "Whiskey");
}

TEST_F(WindowReadingTest, TheToolbarFollowsTheCaretFromTheStart)
{
    MainWindowController *window = openWindow(AttributedString(Prose));
    ASSERT_TRUE(window);
    auto *play = window->window()->findChild<PlayOrStopToolbarSegmentedControl *>();
    ASSERT_TRUE(play);
    // Nothing behind the caret at the start: no previous sentence or rewind.
    EXPECT_FALSE(play->isEnabledForSegment(0));
    EXPECT_TRUE(play->isEnabledForSegment(1));
    // A caret just past the last character leaves nothing ahead of it to read.
    window->textView()->setSelectedRange(Range{uint64_t(Prose.size()), 0});
    EXPECT_TRUE(play->isEnabledForSegment(0));
    EXPECT_FALSE(play->isEnabledForSegment(1));
    EXPECT_FALSE(play->isEnabledForSegment(2));
}

TEST_F(WindowReadingTest, HoldingAnEndOfThePlayControlSeeksAndItsReleaseResumesOrStops)
{
    MainWindowController *window = openWindow(AttributedString(Prose));
    ASSERT_TRUE(window);
    WindowReadingController *reading = window->readingController();
    // A standalone control is enough here: the reading controller gets it only as the sender of
    // the hold calls.
    PlayOrStopToolbarSegmentedControl control;
    // Offset 21 is the D of "Delta", past the first sentence, so there is text on both sides of
    // the caret.
    window->textView()->setSelectedRange(Range{21, 0});

    // Not reading: a hold seeks silently and its release stops.
    EXPECT_TRUE(reading->segmentedControlShouldExecuteHoldingModeForSegment(control, 0));
    EXPECT_FALSE(reading->segmentedControlShouldExecuteHoldingModeForSegment(control, 1));
    reading->segmentedControlSegmentStartHolding(control, 0);
    // A hold on segment 0 while stopped moves back without speaking.
    EXPECT_EQ(engine()->state(), SpeechControllerStateRewindWithoutReading);
    // While that hold lasts, segment 0 no longer answers for holding mode but segment 2 does.
    EXPECT_FALSE(reading->segmentedControlShouldExecuteHoldingModeForSegment(control, 0));
    EXPECT_TRUE(reading->segmentedControlShouldExecuteHoldingModeForSegment(control, 2));
    reading->segmentedControlSegmentStopHolding(control, 0);
    EXPECT_EQ(engine()->state(), SpeechControllerStateStopped);

    // Reading: a hold seeks aloud and its release reads on from there.
    window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return window->isPlaying(); }));
    reading->segmentedControlSegmentStartHolding(control, 2);
    // Starting a hold on segment 2 while playing switches the engine to forward seeking.
    EXPECT_EQ(engine()->state(), SpeechControllerStateForward);
    // A second start while seeking that way changes nothing.
    window->performCommand(QStringLiteral("forward:"), nullptr);
    EXPECT_EQ(engine()->state(), SpeechControllerStateForward);
    reading->segmentedControlSegmentStopHolding(control, 2);
    // Releasing the hold while reading goes back to reading, not to stopped.
    EXPECT_EQ(engine()->state(), SpeechControllerStatePlaying);
    // Toggles reading off so the test ends with the engine stopped.
    window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
}

TEST_F(WindowReadingTest, EmptyOrAllTagsDocumentsDoNotStartReading)
{
    // A text of only a chapter tag and a global rate tag has tags but no words to read.
    AttributedString onlyTags = AttributedString::withAttachment(std::make_shared<ChapterTag>());
    onlyTags.append(AttributedString::withAttachment(std::make_shared<RateTag>(200.0, ControlTagScopeGlobal)));
    for (const AttributedString &text : {AttributedString(), onlyTags}) {
        // Each round writes its own package, t0 and then t1, named from the number of documents
        // opened so far.
        MainWindowController *window =
            openWindow(text, QStringLiteral("t%1.orvane").arg(documents.size()));
        ASSERT_TRUE(window);
        // The space key validates first.
        window->readingController()->playbackControlViewDidPlayOrStopSpeech(*window->textView());
        EXPECT_FALSE(window->isPlaying());
        // The command itself, unvalidated, reads nothing and ends.
        window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
        play(50);
        EXPECT_TRUE(AppTestEnvironment::waitFor([&] { return !window->isPlaying(); }));
        // A paragraph move, a rewind and another play on the same text, checked to finish idle.
        window->performCommand(QStringLiteral("gotoNextParagraph:"), nullptr);
        window->performCommand(QStringLiteral("rewind:"), nullptr);
        window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
        play(50);
        // If this play did start, it is stopped so the wait below only checks that stopping works.
        if (window->isPlaying())
            window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
        EXPECT_TRUE(AppTestEnvironment::waitFor([&] { return !window->isPlaying(); }));
    }
}

TEST_F(WindowReadingTest, ClosingTheReadingWindowStopsTheReading)
{
    MainWindowController *window = openWindow(AttributedString(Prose));
    ASSERT_TRUE(window);
    window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return window->isPlaying(); }));
    play(20);
    // Closing the document and dropping the last references, then flushing deferred deletes,
    // destroys the window while its reading is still running.
    documents.back()->close();
    documents.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The clock runs on for 100 ms, ten steps, after the window is gone, so any later callbacks
    // from the audio happen now.
    play(100);
    EXPECT_EQ(engine()->state(), SpeechControllerStateStopped);
    // The engine no longer has a delegate after the reading window is destroyed.
    EXPECT_EQ(engine()->delegate(), nullptr);
}

TEST_F(WindowReadingTest, TheStatusBarFollowsTheCaretExceptWhileThisWindowReads)
{
    MainWindowController *window = openWindow(AppTestEnvironment::taggedText());
    ASSERT_TRUE(window);
    StatusBarView *readOut = window->statusBarViewController()->statusBarView();
    const uint64_t defaultRate = readOut->rate();
    window->textView()->setSelectedRange(Range{7, 0}); // inside "slow", read at 120
    // With the caret inside the tag's range, the status bar shows the tag's rate and not the
    // default.
    EXPECT_EQ(readOut->rate(), 120u);
    EXPECT_NE(defaultRate, 120u);
    // The voice name comes from the fake synthesizer.
    EXPECT_EQ(readOut->voiceName(), "Fake English");

    window->textView()->setSelectedRange(Range{0, 0});
    EXPECT_EQ(readOut->rate(), defaultRate);
    window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return window->isPlaying(); }));
    // The tag's report, not the caret, moves the read-out while reading.
    for (int i = 0; i < 100 && readOut->rate() != 120u; ++i)
        play(10);
    EXPECT_EQ(readOut->rate(), 120u);
    // A refresh from the selection while this window reads leaves the rate the tag reported in
    // place.
    window->updateStatusBarFromSelection();
    EXPECT_EQ(readOut->rate(), 120u);
    window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
}

} // namespace
} // namespace orvane
