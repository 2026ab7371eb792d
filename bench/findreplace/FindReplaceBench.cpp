// Replace-all over a 1 MB tagged document beside one spoken-text-processor pass
// over the same document, measured in the same run:
//  - Baseline_SpokenTextProcessor1MB: a new processor made (one pass) each time;
//  - ReplaceAll_10000TaggedPhrases: a global rate tag followed by a word, which
//    occurs 10,000 times, replaced by a local volume pair around the word, as
//    one change recorded for undo the way the document's editor records it.
// ReplaceAll_10000TaggedPhrasesInTextView does the same through a text view
// showing the document, whose projection follows the change.
// Two more show where the time goes: the matching alone, and the matching with
// the edits (fresh tags, formatting) but without changing the document.
// The goal is a replace-all of at most five times the baseline. After the runs
// one undo must give back the document exactly ("undoExact" = 1).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "document/Document.h"
#include "findreplace/FindReplaceManager.h"
#include "platform/appkit/TextEditUndo.h"
#include "platform/appkit/TextView.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/UndoManager.h"
#include "platform/speech/SpeechTypes.h"
#include "speech/SpokenTextProcessor.h"
#include "support/BenchSpeechSources.h"
#include "tags/ControlTagClass.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/VolumeTag.h"

#include <memory>

using namespace orvane;
using namespace orvane::bench;
using platform::AttributedString;
using platform::Range;

namespace {

const QString Phrase = QStringLiteral("fenwick");
constexpr int Occurrences = 10000;

/// About 1 MB of UTF-16 text: pseudo-words in sentences and paragraphs, a tag
/// every ~200 characters (global rates, silences, volume and skip pairs), and
/// every ~100 characters a global rate tag of 180 followed by the phrase, 10,000
/// times in all. Rate tags of 180 before other words and rate tags of 181
/// before the phrase are near misses the search has to reject.
AttributedString makeDocument()
{
    static const char *syllables[] = {"ka", "lo", "mi", "ren", "tu", "sa", "vel", "do", "ri", "an"};
    Lcg random;
    AttributedString text;
    QString piece;
    int phrases = 0;
    int sinceTag = 0;
    int kind = 0;
    std::shared_ptr<ControlTag> pendingClose;
    const auto add = [&](const std::shared_ptr<ControlTag> &tag) {
        if (!piece.isEmpty())
            text.append(AttributedString(piece));
        piece.clear();
        text.append(AttributedString::withAttachment(tag));
    };
    while (text.length() + uint64_t(piece.size()) < 1024 * 1024 || phrases < Occurrences) {
        const int length = 4 + int(random.below(12));
        for (int w = 0; w < length; ++w) {
            for (int s = 0, n = 2 + int(random.below(3)); s < n; ++s)
                piece += QString::fromLatin1(syllables[random.below(10)]);
            piece += w + 1 == length ? (random.below(8) == 0 ? QStringLiteral(".\n") : QStringLiteral(". "))
                                     : QStringLiteral(" ");
            if (++sinceTag * 9 < 100)
                continue;
            sinceTag = 0;
            if (phrases < Occurrences) {
                add(std::make_shared<RateTag>(kind % 50 == 49 ? 181.0 : 180.0, ControlTagScopeGlobal));
                piece += Phrase + QStringLiteral(" ");
                if (kind % 50 != 49)
                    ++phrases;
            }
            if (kind % 2 == 0) {
                ++kind;
                continue;
            }
            if (pendingClose) {
                add(pendingClose);
                pendingClose.reset();
            } else {
                switch (kind % 8) {
                case 1: add(std::make_shared<RateTag>(180.0, ControlTagScopeGlobal)); break;
                case 3: add(std::make_shared<SilenceTag>(500)); break;
                case 5: {
                    auto open = std::make_shared<VolumeTag>(0.5, ControlTagScopeLocalBegin);
                    pendingClose = std::make_shared<VolumeTag>(0.5, ControlTagScopeLocalEnd);
                    pendingClose->setTagId(open->tagId());
                    pendingClose->reuseValueFromTag(open);
                    add(open);
                    break;
                }
                default: {
                    auto open = std::make_shared<SkipTextTag>(true, ControlTagScopeLocalBegin);
                    pendingClose = std::make_shared<SkipTextTag>(true, ControlTagScopeLocalEnd);
                    pendingClose->setTagId(open->tagId());
                    pendingClose->reuseValueFromTag(open);
                    add(open);
                    break;
                }
                }
            }
            ++kind;
        }
    }
    if (!piece.isEmpty())
        text.append(AttributedString(piece));
    if (pendingClose)
        text.append(AttributedString::withAttachment(pendingClose));
    return text;
}

const AttributedString &benchDocument()
{
    static const AttributedString text = [] {
        ControlTagClass::registerBuiltInClasses();
        return makeDocument();
    }();
    return text;
}

/// The document's editor as the window's text view is: each change is recorded
/// for undo (the replaced text kept, a closure registered) before it is made.
class RecordingEditor : public FindReplaceTextEditor {
public:
    RecordingEditor(Document &document, platform::TextEditUndo &undo) : m_document(document), m_undo(undo) {}
    bool shouldChangeTextInRange(Range range, const QString &replacement) override
    {
        m_undo.recordChange(m_document.textStorage(), range, replacement, platform::TextEditUndo::Kind::Other, {});
        return true;
    }
    void didChangeText() override {}

private:
    Document &m_document;
    platform::TextEditUndo &m_undo;
};

void Baseline_SpokenTextProcessor1MB(benchmark::State &state)
{
    const AttributedString &text = benchDocument();
    auto voices = std::make_shared<BenchVoices>();
    for (auto _ : state) {
        auto processor = SpokenTextProcessor::create(&text, SpeechPlayModeNormal, false, false, voices, nullptr);
        benchmark::DoNotOptimize(processor->processedText().size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.string().size() * 2);
}

AttributedString findPattern()
{
    AttributedString s = AttributedString::withAttachment(std::make_shared<RateTag>(180.0, ControlTagScopeGlobal));
    s.append(AttributedString(Phrase));
    return s;
}

AttributedString replacePattern()
{
    auto open = std::make_shared<VolumeTag>(0.4, ControlTagScopeLocalBegin);
    auto close = std::make_shared<VolumeTag>(0.4, ControlTagScopeLocalEnd);
    close->setTagId(open->tagId());
    close->reuseValueFromTag(open);
    AttributedString s = AttributedString::withAttachment(open);
    s.append(AttributedString(Phrase));
    s.append(AttributedString::withAttachment(close));
    return s;
}

/// The first step alone: finding the 10,000 matches.
void Step_Match10000TaggedPhrases(benchmark::State &state)
{
    const AttributedString &text = benchDocument();
    const AttributedString find = findPattern();
    for (auto _ : state)
        benchmark::DoNotOptimize(FindReplaceManager::tagsMatchedRangesInAttributedString(text, find).size());
}

/// The first two steps: the matches and the edits with their fresh tags.
void Step_MatchAndEdits10000TaggedPhrases(benchmark::State &state)
{
    const AttributedString &text = benchDocument();
    const AttributedString find = findPattern();
    const AttributedString replacement = replacePattern();
    Document document;
    for (auto _ : state) {
        const auto matches = FindReplaceManager::tagsMatchedRangesInAttributedString(text, find);
        benchmark::DoNotOptimize(FindReplaceManager::replacementEdits(text, matches, replacement, document).size());
    }
}

/// Times the replace-all over `original` (put back into `document` untimed before
/// each run), then checks that one undo gives back `original` exactly.
void measureReplaceAll(benchmark::State &state, Document &document, FindReplaceManager &manager,
                       const AttributedString &original)
{
    const AttributedString find = findPattern();
    const AttributedString replacement = replacePattern();
    uint64_t replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        document.textStorage().replaceRealStorageWithAttributedString(original);
        document.undoManager()->removeAllActions();
        state.ResumeTiming();
        replaced = manager.performReplaceOperationForDocument(document, find, replacement);
        benchmark::DoNotOptimize(replaced);
    }
    state.counters["replaced"] = double(replaced);
    document.undoManager()->undo();
    state.counters["undoExact"] = document.textStorage().realStorage() == original ? 1 : 0;
}

void ReplaceAll_10000TaggedPhrases(benchmark::State &state)
{
    const AttributedString &original = benchDocument();
    Document document;
    platform::TextEditUndo undo(&document, [&document](const platform::TextStorage *, Range range,
                                                       const AttributedString &text, const QString &) {
        document.textStorage().replaceCharacters(range, text);
    });
    undo.setUndoManager(document.undoManager());
    document.undoManager()->setGroupsByEvent(false);
    FindReplaceManager manager;
    manager.setTextEditorProvider([&](Document &) { return std::make_unique<RecordingEditor>(document, undo); });

    measureReplaceAll(state, document, manager, original);
    state.counters["documentChars"] = double(original.length());
}

/// The same replace-all through a text view showing the document, as in a
/// document window: the view records the change for undo and its projection of
/// the text follows the change.
void ReplaceAll_10000TaggedPhrasesInTextView(benchmark::State &state)
{
    const AttributedString &original = benchDocument();
    Document document;
    platform::TextView view;
    view.resize(800, 600);
    view.setTextStorage(&document.textStorage());
    view.setUndoManager(document.undoManager());
    document.undoManager()->setGroupsByEvent(false);
    class ViewEditor : public FindReplaceTextEditor {
    public:
        explicit ViewEditor(platform::TextView &view) : m_view(view) {}
        bool shouldChangeTextInRange(Range range, const QString &text) override
        {
            return m_view.shouldChangeTextInRange(range, text);
        }
        void didChangeText() override { m_view.didChangeText(); }

    private:
        platform::TextView &m_view;
    };
    FindReplaceManager manager;
    manager.setTextEditorProvider([&](Document &) { return std::make_unique<ViewEditor>(view); });
    measureReplaceAll(state, document, manager, original);
}

BENCHMARK(Baseline_SpokenTextProcessor1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplaceAll_10000TaggedPhrases)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplaceAll_10000TaggedPhrasesInTextView)->Unit(benchmark::kMillisecond);
BENCHMARK(Step_Match10000TaggedPhrases)->Unit(benchmark::kMillisecond);
BENCHMARK(Step_MatchAndEdits10000TaggedPhrases)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
