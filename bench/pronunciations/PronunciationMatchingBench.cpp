// Pronunciation matching over a paragraph-sized text, beside a baseline measured
// in the same run: one ICU word pass over the same text. With entries keyed by
// their first word the cost should stay close to the baseline however many
// entries there are; only the entries that begin with a symbol are tried at
// each separator.
#include "platform/text/TextBoundaries.h"
#include "speech/PronunciationsUtils.h"

#include <benchmark/benchmark.h>

using namespace orvane;
using platform::Range;

namespace {

const QString &paragraph()
{
    static const QString text = [] {
        const QString sentence = QStringLiteral(
            "Mr. Smith of New York met the GUI team & the SQL crew on 5th Avenue, then word17 said hello. ");
        QString result;
        while (result.size() < 20000)
            result += sentence;
        return result;
    }();
    return text;
}

PronunciationList entries(int count, int unkeyed)
{
    PronunciationList list;
    list << Pronunciation::create(QStringLiteral("Mr."), QStringLiteral("mister"), nullptr)
         << Pronunciation::create(QStringLiteral("new york"), QStringLiteral("N Y"), nullptr)
         << Pronunciation::create(QStringLiteral("GUI"), QStringLiteral("gooey"), nullptr)
         << Pronunciation::create(QStringLiteral("SQL"), QStringLiteral("sequel"), nullptr);
    for (int i = 0; i < count; ++i)
        list << Pronunciation::create(QStringLiteral("word%1 said").arg(i), QStringLiteral("w"), nullptr);
    for (int i = 0; i < unkeyed; ++i)
        list << Pronunciation::create(QStringLiteral("&%1").arg(i), QStringLiteral("and"), nullptr);
    for (const PronunciationPtr &entry : list)
        (void)entry->leadingWordKey(); // worked out once per entry, as in a long reading session
    return list;
}

void BM_Baseline_IcuWordPass(benchmark::State &state)
{
    for (auto _ : state) {
        int64_t words = 0;
        platform::TextBoundaries::enumerate(paragraph(), Range{0, uint64_t(paragraph().size())},
                                            platform::TextUnit::Words, platform::TextDirection::Forward,
                                            [&words](const auto &) {
                                                ++words;
                                                return true;
                                            });
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_Baseline_IcuWordPass)->Unit(benchmark::kMicrosecond);

void BM_AppliedPronunciations(benchmark::State &state)
{
    const PronunciationList list = entries(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PronunciationsUtils::appliedPronunciations(list, paragraph()));
    state.SetLabel(QStringLiteral("%1 keyed, %2 beginning with a symbol").arg(state.range(0)).arg(state.range(1))
                       .toStdString());
}
BENCHMARK(BM_AppliedPronunciations)
    ->Args({10, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 10})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
