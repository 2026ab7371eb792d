// Saving and opening a document of 1 MB of text with 10,000 tags (rate pairs,
// chapters and custom tags) and 20 custom tag templates. Baseline in the same
// run: zipping and unzipping the very entries the save makes, with no archiving
// work (the package's own zip write and read of those bytes).
#include "BenchmarkDocument.h"
#include "document/Document.h"
#include "document/DocumentPackageReader.h"
#include "document/DocumentPackageWriter.h"
#include "tags/TextArchiver.h"
#include "tags/TextUnarchiver.h"
#include "document/ZipWrapper.h"
#include "platform/foundation/UndoManager.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTagTemplate.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace orvane;
using platform::AttributedString;

namespace {

struct Fixture {
    QTemporaryDir folder;
    std::unique_ptr<Document> document = makeBenchmarkDocument();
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
