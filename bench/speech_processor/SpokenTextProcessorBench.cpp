// The spoken-text processor over a 1 MB tagged document (a tag every ~100
// characters, custom pronunciations for 200 words) beside one ICU word-break
// pass over the same text, measured in the same run:
//  - Baseline_IcuWordBreak1MB: a word break iterator walked over the whole text;
//  - Processor_Process1MB: a new processor made (and so one pass run) each time.
// Argument 0 is natural text (about one word in twenty replaced), 1 a dense
// case (one word in three replaced). The goal is a processor time of at most
// two times the baseline.
#include <benchmark/benchmark.h>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <QCoreApplication>

#include "platform/foundation/AttributedString.h"
#include "platform/speech/SpeechTypes.h"
#include "speech/SpokenTextProcessor.h"
#include "support/BenchSpeechSources.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/TextModeTag.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

#include <cmath>
#include <memory>

using namespace orvane;
using namespace orvane::bench;
using platform::AttributedString;

namespace {

/// Distinct pseudo-words of two to four syllables.
QStringList vocabulary(int size)
{
    static const char *syllables[] = {"ka", "lo", "mi", "ren", "tu", "sa", "vel", "do", "ri", "an",
                                      "bo", "ne", "qui", "sto", "fa", "lem", "or", "pi", "zu", "ha"};
    QStringList words;
    for (int n = 0; words.size() < size; ++n) {
        QString word;
        for (int k = n + 400; k > 0; k /= 20)
            word += QString::fromLatin1(syllables[k % 20]);
        words << word;
    }
    return words;
}

struct Document {
    AttributedString text;
    std::shared_ptr<BenchVoices> voices = std::make_shared<BenchVoices>();
    std::shared_ptr<BenchPronunciations> pronunciations = std::make_shared<BenchPronunciations>();
};

Document makeDocument(bool dense);

/// About 1 MB of UTF-16 text: sentences of pseudo-words with paragraphs, a tag
/// every ~100 characters (global tags, local pairs closed at the next tag place,
/// skips, silences, voices, languages and custom tags), and an entry for each of
/// 200 words of the vocabulary.
///
/// Natural text (`dense` false): 4000 words with Zipf-like frequencies (a word's
/// rank drawn log-uniformly), entries for every 20th rank from the 10th on, so
/// that about one word in twenty is replaced. Dense text (`dense` true): 600
/// words drawn evenly, entries for every third, so a third of all words are
/// replaced.
Document &document(bool dense)
{
    static Document docs[2] = {makeDocument(false), makeDocument(true)};
    return docs[dense ? 1 : 0];
}

Document makeDocument(bool dense)
{
    {
        Document d;
        const int vocabularySize = dense ? 600 : 4000;
        const QStringList words = vocabulary(vocabularySize);
        for (int i = 0; i < 200; ++i) {
            const QString &word = words.at(dense ? i * 3 : 10 + i * 20);
            d.pronunciations->entries << Pronunciation::create(word, word.toUpper() + QStringLiteral(" x"), nullptr);
        }
        auto customTemplate = std::make_shared<CustomTagTemplate>();
        customTemplate->setTextModeEnabled(false);
        customTemplate->setRateEnabled(true);
        customTemplate->setRate(150);
        customTemplate->setVolumeEnabled(true);
        customTemplate->setVolume(0.4f);
        customTemplate->setSilenceEnabled(true);
        customTemplate->setSilence(250);

        Lcg random;
        std::shared_ptr<ControlTag> pendingClose;
        QString piece;
        int sinceTag = 0;
        int kind = 0;
        const auto flush = [&] {
            if (!piece.isEmpty())
                d.text.append(AttributedString(piece));
            piece.clear();
        };
        const auto add = [&](const std::shared_ptr<ControlTag> &tag) {
            flush();
            d.text.append(AttributedString::withAttachment(tag));
        };
        const auto pair = [&](std::shared_ptr<ControlTag> open, std::shared_ptr<ControlTag> close) {
            close->reuseValueFromTag(open);
            close->setTagId(open->tagId());
            add(open);
            pendingClose = close;
        };
        while (d.text.length() + uint64_t(piece.size()) < 1024 * 1024) {
            const int length = 4 + int(random.below(12));
            for (int w = 0; w < length; ++w) {
                const double u = double(random.below(1u << 20)) / double(1u << 20);
                const int rank = dense ? int(random.below(uint32_t(vocabularySize)))
                                       : std::min(vocabularySize - 1, int(std::pow(double(vocabularySize), u)) - 1);
                piece += words.at(rank);
                piece += w + 1 == length ? (random.below(8) == 0 ? QStringLiteral(".\n") : QStringLiteral(". "))
                                         : (random.below(10) == 0 ? QStringLiteral(", ") : QStringLiteral(" "));
                if (++sinceTag * 7 < 100)
                    continue;
                sinceTag = 0;
                if (pendingClose) {
                    add(pendingClose);
                    pendingClose.reset();
                    continue;
                }
                switch (kind++ % 9) {
                case 0: add(std::make_shared<RateTag>(150.0 + random.below(100), ControlTagScopeGlobal)); break;
                case 1: pair(std::make_shared<VolumeTag>(0.5, ControlTagScopeLocalBegin), std::make_shared<VolumeTag>(0.5, ControlTagScopeLocalEnd)); break;
                case 2: add(std::make_shared<SilenceTag>(500)); break;
                case 3: pair(std::make_shared<VoiceTag>(d.voices->otherVoice(), ControlTagScopeLocalBegin), std::make_shared<VoiceTag>(d.voices->otherVoice(), ControlTagScopeLocalEnd)); break;
                case 4: pair(std::make_shared<LanguageTag>(QStringLiteral("fr"), ControlTagScopeLocalBegin), std::make_shared<LanguageTag>(QStringLiteral("fr"), ControlTagScopeLocalEnd)); break;
                case 5: pair(std::make_shared<RateTag>(300.0, ControlTagScopeLocalBegin), std::make_shared<RateTag>(300.0, ControlTagScopeLocalEnd)); break;
                case 6: pair(std::make_shared<CustomTag>(customTemplate, ControlTagScopeLocalBegin), std::make_shared<CustomTag>(customTemplate, ControlTagScopeLocalEnd)); break;
                case 7: pair(std::make_shared<TextModeTag>(true, ControlTagScopeLocalBegin), std::make_shared<TextModeTag>(true, ControlTagScopeLocalEnd)); break;
                default: pair(std::make_shared<SkipTextTag>(true, ControlTagScopeLocalBegin), std::make_shared<SkipTextTag>(true, ControlTagScopeLocalEnd)); break;
                }
            }
        }
        flush();
        return d;
    }
}
}

void Baseline_IcuWordBreak1MB(benchmark::State &state)
{
    const QString &text = document(state.range(0) != 0).text.string();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    for (auto _ : state) {
        const icu::UnicodeString alias(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
        words->setText(alias);
        int64_t count = 0;
        for (int32_t end = words->next(); end != icu::BreakIterator::DONE; end = words->next()) {
            if (words->getRuleStatus() != UBRK_WORD_NONE)
                ++count;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}

void Processor_Process1MB(benchmark::State &state)
{
    Document &d = document(state.range(0) != 0);
    for (auto _ : state) {
        auto processor = SpokenTextProcessor::create(&d.text, SpeechPlayModeNormal, false, false, d.voices, d.pronunciations);
        benchmark::DoNotOptimize(processor->processedText().size());
        state.counters["replacements"] = double(processor->textModifications().size());
        state.counters["segments"] = double(processor->processedTextSegments().size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * d.text.string().size() * 2);
}

/// The same document without custom pronunciations: the share of the pass that
/// is not pronunciation matching.
void Processor_Process1MBWithoutPronunciations(benchmark::State &state)
{
    Document &d = document(state.range(0) != 0);
    for (auto _ : state) {
        auto processor = SpokenTextProcessor::create(&d.text, SpeechPlayModeNormal, false, false, d.voices, nullptr);
        benchmark::DoNotOptimize(processor->processedText().size());
    }
}

// Argument 0: natural text; 1: dense replacements.
BENCHMARK(Baseline_IcuWordBreak1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Processor_Process1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Processor_Process1MBWithoutPronunciations)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
