// Reading a large text that starts from a processed stretch while the whole text
// is processed in steps: what the delegate is told is what it is told when the
// whole text is processed first, through the stretch's end, commands given while
// only the stretch is processed, and edits meanwhile.
#include <gtest/gtest.h>

#include "SpeechControllerTestSupport.h"
#include "tags/ChapterTag.h"
#include "tags/RateTag.h"
#include "tags/SkipTextTag.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::test;

namespace {

constexpr uint64_t Never = UINT64_MAX;
constexpr uint64_t StretchLength = 200;

/// Paragraphs with a rate pair, a voice pair, skipped text, a volume tag and a
/// chapter each; the caret starts at the third paragraph.
AttributedString largeText(SpeechControllerHarness &h, uint64_t *caret)
{
    TaggedText t;
    for (int i = 0; i < 12; ++i) {
        if (i == 2)
            *caret = t.text.length();
        auto [fast, normal] = tagPair<RateTag>(300.0 + i);
        auto [german, english] = tagPair<VoiceTag>(h.voiceId(QStringLiteral("Bernd")));
        auto [skip, read] = tagPair<SkipTextTag>(true);
        t << std::make_shared<ChapterTag>(QStringLiteral("Part %1").arg(i)) << "Paragraph " << QString::number(i)
          << " starts here. " << fast << "Some words are read fast" << normal << " and the rest is not. " << german
          << "Guten Tag zusammen. " << english << skip << "Never read. " << read
          << std::make_shared<VolumeTag>(0.5 + i * 0.04, ControlTagScopeGlobal) << "It ends quietly.\n";
    }
    return t.text;
}

using Action = std::function<void(SpeechControllerHarness &)>;

/// Reads from the caret until `words` words were reported, does `action`, reads
/// `more` words more, and stops: the delegate's events.
QStringList read(uint64_t threshold, int words, const Action &action, int more, bool *stepwise = nullptr)
{
    SpeechControllerHarness h;
    h.controller->setStepwiseProcessing(threshold, StretchLength);
    uint64_t caret = 0;
    h.setText(largeText(h, &caret), caret);
    h.controller->play();
    if (stepwise)
        *stepwise = h.controller->isProcessingTextInSteps();
    const auto reported = [&h](size_t count) { return [&h, count] { return h.delegate.ranges.size() >= count; }; };
    EXPECT_TRUE(h.runUntil(reported(size_t(words))));
    if (action)
        action(h);
    EXPECT_TRUE(h.runUntil(reported(size_t(words + more))));
    EXPECT_FALSE(h.controller->isProcessingTextInSteps()) << "the whole text is processed by now";
    if (h.controller->state() != SpeechControllerStateStopped)
        h.controller->stop();
    // Reports of the stop and of a different number of words past the last one are not compared.
    QStringList events = h.delegate.events;
    qsizetype last = events.size();
    int seen = 0;
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (events[i].startsWith(QStringLiteral("range ")) && ++seen == words + more) {
            last = i + 1;
            break;
        }
    }
    return events.mid(0, last);
}

struct Row {
    const char *name;
    int words;
    Action action;
    int more;
};
void PrintTo(const Row &row, std::ostream *os) { *os << row.name; }

class SpeechControllerStepwise : public ::testing::TestWithParam<Row> {};

} // namespace

TEST_P(SpeechControllerStepwise, tellsTheDelegateWhatTheWholeTextTells)
{
    const Row &row = GetParam();
    bool stepwise = false;
    const QStringList expected = read(Never, row.words, row.action, row.more);
    const QStringList actual = read(0, row.words, row.action, row.more, &stepwise);
    EXPECT_TRUE(stepwise);
    ASSERT_GT(expected.size(), row.words);
    EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(
    LargeText, SpeechControllerStepwise,
    ::testing::Values(
        // The stretch ends some 40 words on: reading goes on past it.
        Row{"nominal_readsOnPastTheStretch", 5, nullptr, 120},
        Row{"nominal_stepsOnTheEventLoopFirst", 5, [](SpeechControllerHarness &h) { h.timers.advance(1); }, 120},
        Row{"edge_nextChapterBeyondTheStretch", 5,
            [](SpeechControllerHarness &h) {
                h.controller->gotoNextBookmark();
                h.controller->gotoNextBookmark();
                h.controller->gotoNextBookmark();
                h.timers.advance(SpeechController::TimerInterval);
            },
            30},
        Row{"edge_previousParagraphBeforeTheStretch", 5,
            [](SpeechControllerHarness &h) {
                h.controller->gotoPreviousParagraph();
                h.controller->gotoPreviousParagraph();
                h.timers.advance(SpeechController::TimerInterval);
            },
            30},
        Row{"edge_rewindFromTheStretch", 5, [](SpeechControllerHarness &h) { h.controller->rewind(); }, 4},
        Row{"edge_forwardFromTheStretch", 5, [](SpeechControllerHarness &h) { h.controller->forward(); }, 60},
        Row{"edge_stopAndPlayAgain", 5,
            [](SpeechControllerHarness &h) {
                h.controller->stop();
                h.delegate.selection = Range{h.controller->lastSpokenWordPosition(), 0};
                h.controller->play();
            },
            60}),
    [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

TEST(SpeechControllerStepwiseEdits, anEditWhileReadingWaitsForTheNextReadingAndOneWhileStoppedDropsTheSteps)
{
    SpeechControllerHarness h;
    h.controller->setStepwiseProcessing(0, StretchLength);
    uint64_t caret = 0;
    const AttributedString original = largeText(h, &caret);
    h.setText(original, caret);
    h.controller->play();
    ASSERT_TRUE(h.controller->isProcessingTextInSteps());
    ASSERT_TRUE(h.runUntil([&] { return h.delegate.ranges.size() >= 3; }));

    // While reading, the text being read stays the one read: the words reported
    // after the edit, also once the rest is processed, are those of that text.
    AttributedString edited(QStringLiteral("Something else entirely. "));
    edited.append(original);
    h.setText(edited, 0);
    h.timers.advance(1);
    EXPECT_FALSE(h.controller->isProcessingTextInSteps());
    EXPECT_EQ(h.controller->spokenTextProcessor()->originalText().string(), original.string());
    ASSERT_TRUE(h.runUntil([&] { return h.delegate.ranges.size() >= 6; }));
    QStringList words;
    for (const Range &range : h.delegate.ranges)
        words << original.string().mid(qsizetype(range.location), qsizetype(range.length));
    EXPECT_EQ(words.mid(0, 6), (QStringList{QStringLiteral("Paragraph"), QStringLiteral("2"), QStringLiteral("starts"),
                                            QStringLiteral("here."), QStringLiteral("Some"), QStringLiteral("words")}));
    h.controller->stop();

    // Stopped: the next reading processes the edited text.
    h.delegate.ranges.clear();
    h.delegate.selection = Range{0, 0};
    h.controller->play();
    ASSERT_TRUE(h.runUntil([&] { return h.delegate.ranges.size() >= 2; }));
    EXPECT_EQ(h.delegate.rangeTexts(), (QStringList{QStringLiteral("Something"), QStringLiteral("else")}));
    h.controller->stop();

    // An edit while stopped with steps still to run drops them.
    h.setText(original, caret);
    h.controller->play();
    h.controller->stop();
    ASSERT_TRUE(h.controller->isProcessingTextInSteps());
    h.setText(edited, caret);
    EXPECT_FALSE(h.controller->isProcessingTextInSteps());
    EXPECT_EQ(h.timers.activeTimers(), 0);
}
