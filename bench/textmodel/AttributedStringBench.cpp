// The text model on a 1 MB document holding 10,000 tags, each beside a baseline
// measured in the same run: an edit in the middle against the same edit of the bare
// QString, attribute queries against reading the character, the walk over the tags
// against a plain search for U+FFFC, and archiving against a copy of the string.
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/AttributedStringCoding.h"
#include "platform/foundation/TextAttachment.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace orvane::platform;

namespace {

const AttributedString &document()
{
    // Each of the 10,000 rounds appends the 69-character sentence, its first 26 characters and one
    // attachment. That makes 96 characters a round, 960,000 in all, with exactly 10,000 attachment
    // characters. Every third round, starting with round 0, writes the sentence in bold.
    static const AttributedString text = [] {
        const Attributes body{{AttributeName::Font, FontDescriptor(QStringLiteral("Helvetica"), 12)}};
        Attributes bold = body;
        bold.insert(AttributeName::Font, FontDescriptor(QStringLiteral("Helvetica"), 12, FontDescriptor::Bold));
        const QString words = QStringLiteral("The weather is very nice today and we go for a walk along the river. ");
        AttributedString s;
        for (int tag = 0; tag < 10000; ++tag) {
            s.append(AttributedString(words, tag % 3 ? body : bold));
            s.append(AttributedString(words.left(26), body));
            s.append(AttributedString::withAttachment(std::make_shared<TextAttachment>(), body));
        }
        return s;
    }();
    return text;
}

void BM_Baseline_QStringInsertAndRemoveInTheMiddle(benchmark::State &state)
{
    // A copy of the plain string. Inserting and then removing one character restores it, so every
    // iteration works on the same text.
    QString text = document().string();
    const qsizetype middle = text.size() / 2;
    for (auto _ : state) {
        text.insert(middle, QLatin1Char('x'));
        text.remove(middle, 1);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_Baseline_QStringInsertAndRemoveInTheMiddle);

void BM_InsertAndRemoveInTheMiddle(benchmark::State &state)
{
    AttributedString text = document();
    const uint64_t middle = text.length() / 2;
    for (auto _ : state) {
        // The same insert and delete as the baseline, so the text and its length never drift. The
        // runs counter shows whether the paired edits leave extra runs behind.
        text.replaceCharacters(Range{middle, 0}, QStringLiteral("x"));
        text.deleteCharacters(Range{middle, 1});
    }
    state.counters["runs"] = double(text.runCount());
}
BENCHMARK(BM_InsertAndRemoveInTheMiddle);

void BM_Baseline_CharacterAtRandomIndex(benchmark::State &state)
{
    const QString &text = document().string();
    // Seed 1 here and in the attribute benchmark, so both read the same sequence of indices.
    std::mt19937 rng(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(text.at(qsizetype(rng() % uint32_t(text.size()))));
}
BENCHMARK(BM_Baseline_CharacterAtRandomIndex);

void BM_AttributeAtRandomIndex(benchmark::State &state)
{
    const AttributedString &text = document();
    std::mt19937 rng(1);
    for (auto _ : state) {
        Range range;
        // `range` receives the extent of the run found at the index.
        benchmark::DoNotOptimize(text.attributeAt(AttributeName::Attachment, rng() % uint32_t(text.length()), &range));
    }
}
BENCHMARK(BM_AttributeAtRandomIndex);

void BM_Baseline_FindEveryAttachmentCharacter(benchmark::State &state)
{
    const QString &text = document().string();
    for (auto _ : state) {
        int found = 0;
        // Each search starts one past the last hit; over this document it should find 10,000
        // characters.
        for (qsizetype at = text.indexOf(QChar(TextAttachment::Character)); at >= 0;
             at = text.indexOf(QChar(TextAttachment::Character), at + 1))
            ++found;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Baseline_FindEveryAttachmentCharacter)->Unit(benchmark::kMillisecond);

void BM_EnumerateEveryTag(benchmark::State &state)
{
    const AttributedString &text = document();
    for (auto _ : state) {
        int found = 0;
        text.enumerateAttribute(AttributeName::Attachment, Range{0, text.length()}, 0,
                                [&](const AttributeValue &value, Range, bool &) { found += !value.isNull(); });
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_EnumerateEveryTag)->Unit(benchmark::kMillisecond);

void BM_ColourTheWholeText(benchmark::State &state)
{
    for (auto _ : state) {
        // The copy sits inside the loop so each pass colours unchanged text, and the copy is part
        // of the time measured.
        AttributedString text = document();
        text.addAttribute(AttributeName::ForegroundColor, Color::rgb(1, 0, 0), Range{0, text.length()});
        benchmark::DoNotOptimize(text.runCount());
    }
}
BENCHMARK(BM_ColourTheWholeText)->Unit(benchmark::kMillisecond);

void BM_Baseline_CopyTheString(benchmark::State &state)
{
    for (auto _ : state) {
        QString copy = document().string();
        // A `QString` copy is implicitly shared; `detach` forces the real copy of the characters
        // being compared against.
        copy.detach();
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Baseline_CopyTheString)->Unit(benchmark::kMillisecond);

void BM_ArchiveAndUnarchive(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray data = AttributedStringCoding::archivedData(document());
        benchmark::DoNotOptimize(AttributedStringCoding::unarchive(data));
        // The archive size in bytes, the same on every pass.
        state.counters["bytes"] = double(data.size());
    }
}
BENCHMARK(BM_ArchiveAndUnarchive)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
