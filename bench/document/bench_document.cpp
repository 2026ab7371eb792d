// Saving and opening a document of 1 MB of text with 10,000 tags (rate pairs,
// chapters and custom tags) and 20 custom tag templates. Baseline in the same
// run: zipping and unzipping the very entries the save makes, with no archiving
// work (the package's own zip write and read of those bytes).
#include "document/Document.h"
#include "document/DocumentPackageReader.h"
#include "document/DocumentPackageWriter.h"
#include "tags/TextArchiver.h"
#include "tags/TextUnarchiver.h"
#include "document/ZipWrapper.h"
#include "platform/foundation/UndoManager.h"
#include "tags/ChapterTag.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/RateTag.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace orvane;
using platform::AttributedString;

namespace {

constexpr qsizetype TextSize = 1024 * 1024;
constexpr int TagCount = 10000;
constexpr int TemplateCount = 20;

QString words(qsizetype size, uint64_t &state)
{
    static const char *const list[] = {"the", "voice", "reads", "aloud", "every", "sentence", "of", "a",
                                       "document", "with", "tags", "rate", "volume", "silence", "chapter"};
    QString text;
    text.reserve(size + 16);
    while (text.size() < size) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        text += QLatin1String(list[(state >> 33) % (sizeof(list) / sizeof(*list))]);
        text += ((state >> 20) % 13 == 0) ? QStringLiteral(".\n") : QStringLiteral(" ");
    }
    text.truncate(size);
    return text;
}

std::unique_ptr<Document> makeDocument()
{
    auto document = std::make_unique<Document>();
    CustomTagTemplateList templates;
    platform::IndexSet indexes;
    for (int i = 0; i < TemplateCount; ++i) {
        auto tagTemplate = std::make_shared<CustomTagTemplate>();
        tagTemplate->setLabel(QStringLiteral("Template %1").arg(i));
        tagTemplate->setRateEnabled(true);
        tagTemplate->setRate(100 + i);
        templates << tagTemplate;
        indexes.addIndex(uint64_t(i));
    }
    document->insertCustomTagTemplates(templates, indexes, QString());

    // Groups of four tags: a rate pair around a passage, a chapter and a custom tag.
    const qsizetype piece = (TextSize - TagCount) / (TagCount / 4 * 3);
    uint64_t state = 7;
    AttributedString text;
    for (int group = 0; group < TagCount / 4; ++group) {
        auto opening = std::make_shared<RateTag>(150.0 + group % 50, ControlTagScopeLocalBegin);
        auto closing = std::make_shared<RateTag>(150.0 + group % 50, ControlTagScopeLocalEnd);
        closing->setTagId(opening->tagId());
        closing->reuseValueFromTag(opening);
        text.append(AttributedString::withAttachment(opening));
        text.append(AttributedString(words(piece, state)));
        text.append(AttributedString::withAttachment(closing));
        text.append(AttributedString(words(piece, state)));
        text.append(AttributedString::withAttachment(std::make_shared<ChapterTag>(QStringLiteral("Part %1").arg(group))));
        text.append(AttributedString(words(piece, state)));
        text.append(AttributedString::withAttachment(
            std::make_shared<CustomTag>(templates[group % TemplateCount], ControlTagScopeGlobal)));
    }
    document->replaceRealStorageWithAttributedString(text);
    return document;
}

struct Fixture {
    QTemporaryDir folder;
    std::unique_ptr<Document> document = makeDocument();
    QString packagePath = folder.filePath(QStringLiteral("bench.orvane"));
    QString zipPath = folder.filePath(QStringLiteral("baseline.zip"));
    platform::FileWrapperMap entries;

    Fixture()
    {
        entries = *DocumentPackageWriter::captureEntries(*document, nullptr);
        entries[QStringLiteral("contents.plist")] = platform::FileWrapper::regularFileWithContents(
            *document->metadataDictionary().toXml());
        document->writeToUrl(QUrl::fromLocalFile(packagePath), platform::DocumentTypeIds::Native, nullptr);
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void BM_SaveDocument(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const bool ok = f.document->writeToUrl(QUrl::fromLocalFile(f.packagePath), platform::DocumentTypeIds::Native,
                                               nullptr);
        if (!ok)
            state.SkipWithError("save failed");
    }
}

void BM_OpenDocument(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        Document document;
        if (!document.readFromUrl(QUrl::fromLocalFile(f.packagePath), platform::DocumentTypeIds::Native, nullptr))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(document.textStorage().length());
    }
}

void BM_BaselineZip(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        ZipWrapper archive(f.entries);
        if (!archive.writeToFile(f.zipPath, false, false))
            state.SkipWithError("zip failed");
    }
}

void BM_BaselineUnzip(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const auto archive = ZipWrapper::fromPath(f.zipPath);
        qsizetype bytes = 0;
        for (const auto &[name, node] : archive->fileWrappers())
            bytes += node->regularFileContents().value_or(QByteArray()).size();
        benchmark::DoNotOptimize(bytes);
    }
}

// The parts: capturing the entries (archiving), and decoding them (unarchiving).
void BM_CaptureEntries(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentPackageWriter::captureEntries(*f.document, nullptr));
}

void BM_ArchiveTextOnly(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextArchiver::archivedText(f.document->textStorage().realStorage()));
}

void BM_DecodePackage(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentPackageReader::decode(f.packagePath, nullptr, nullptr));
}

void BM_UnarchiveTextOnly(benchmark::State &state)
{
    Fixture &f = fixture();
    const QByteArray data = *f.entries[QStringLiteral("text.plist")]->regularFileContents();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextUnarchiver::unarchiveText({}, data));
}

BENCHMARK(BM_CaptureEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveTextOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePackage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnarchiveTextOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineZip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineUnzip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ControlTagClass::registerBuiltInClasses();
    CustomTagTemplate::registerCodingClass();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
