// Text analysis on a long document, each beside a baseline in the same run:
// the searches stop at the first hit (against one ICU word pass over the whole
// text), and the language at a location looks at a small window (against the
// language runs of the whole text).
#include "platform/text/TextBoundaries.h"
#include "text/TextAnalyzeUtils.h"

#include <benchmark/benchmark.h>

using namespace orvane;
using platform::Range;

namespace {

const QString &document()
{
    // Repeats one English, German and French paragraph until the text reaches 1,000,000
    // characters. The length is the first multiple of the paragraph length at or above that, built
    // on the first call and shared by every benchmark.
    static const QString text = [] {
        const QString paragraph = QStringLiteral(
            "The weather is very nice today and we go for a walk. Das Wetter ist heute sehr schön und wir gehen "
            "spazieren. Le temps est très beau aujourd'hui et nous allons nous promener. Short one. Yes.\n");
        QString result;
        while (result.size() < 1000000)
            result += paragraph;
        return result;
    }();
    return text;
}

// As `uint64_t`, to fill `Range` fields directly.
uint64_t length() { return uint64_t(document().size()); }

void BM_Baseline_IcuWordPassWholeText(benchmark::State &state)
{
    for (auto _ : state) {
        int64_t words = 0;
        // Counts every word item and returns true to keep going, so the whole text is walked once
        // per iteration.
        platform::TextBoundaries::enumerate(document(), Range{0, length()}, platform::TextUnit::Words,
                                            platform::TextDirection::Forward, [&words](const auto &) {
                                                ++words;
                                                return true;
                                            });
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_Baseline_IcuWordPassWholeText)->Unit(benchmark::kMillisecond);

void BM_NextWordNearStart(benchmark::State &state)
{
    // An empty range 100 characters from the start; the search should stop at the first word after
    // it.
    for (auto _ : state)
        benchmark::DoNotOptimize(TextAnalyzeUtils::rangeOfNextWordInString(document(), Range{100, 0}));
}
BENCHMARK(BM_NextWordNearStart)->Unit(benchmark::kMillisecond);

void BM_PreviousWordNearEnd(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TextAnalyzeUtils::rangeOfPreviousWordInString(document(), Range{length() - 100, 0}));
}
BENCHMARK(BM_PreviousWordNearEnd)->Unit(benchmark::kMillisecond);

void BM_CurrentSentenceInTheMiddle(benchmark::State &state)
{
    // Starts from the exact middle, so the sentence is looked for far from both ends.
    for (auto _ : state)
        benchmark::DoNotOptimize(TextAnalyzeUtils::rangeOfCurrentSentenceInString(document(), Range{length() / 2, 0}));
}
BENCHMARK(BM_CurrentSentenceInTheMiddle)->Unit(benchmark::kMillisecond);

void BM_Baseline_LanguageSegmentsWholeText(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TextAnalyzeUtils::languageSegmentsForString(document(), std::nullopt));
}
BENCHMARK(BM_Baseline_LanguageSegmentsWholeText)->Unit(benchmark::kMillisecond);

void BM_LanguageCodeInTheMiddle(benchmark::State &state)
{
    // Language at the middle offset, against the whole-text segmentation measured just above.
    for (auto _ : state)
        benchmark::DoNotOptimize(TextAnalyzeUtils::languageCodeForString(document(), length() / 2, std::nullopt));
}
BENCHMARK(BM_LanguageCodeInTheMiddle)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
