// Saving and opening a document of 1 MB of text with 10,000 tags (rate pairs,
// chapters and custom tags) and 20 custom tag templates. Baseline in the same
// run: zipping and unzipping the very entries the save makes, with no archiving
// work (the package's own zip write and read of those bytes).
//
// BM_BaselinePlistlib: Python's plistlib parsing the text and tag-value entries
// of the same package (parse only, no archive decoding), timed by Python.
//
// BM_ReadInChild reads one package in a process of its own and reports the read's
// wall time and the process's peak memory ("peak_MB"): the hostile packages that
// tests/document/make_hostile_packages.py makes (each must be refused within
// about a second and 100 MB), beside the 1 MB document and a minimal package as
// baselines in the same run.
//
//   bench_document [--size=<MB>] [benchmark flags]   the document has <MB> megabytes
//                                                    of text (default 1) and 10,000 tags per megabyte;
//   bench_document --read-package <path>   reads one package and exits (0 read, 1 refused);
//   bench_document --write-package <path> [MB]   writes the benchmark document and exits.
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
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace orvane;
using platform::AttributedString;

namespace {

double documentMegabytes = 1.0;

struct Fixture {
    QTemporaryDir folder;
    std::unique_ptr<Document> document = makeBenchmarkDocument(documentMegabytes);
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
        if (!archive) { // written by BM_BaselineZip
            state.SkipWithError("no archive: run BM_BaselineZip first");
            return;
        }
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

// Python's plistlib over the package's two large property lists; the script
// reports its own median parse time in nanoseconds.
void BM_BaselinePlistlib(benchmark::State &state)
{
    Fixture &f = fixture();
    static const char *script = R"(
import plistlib, sys, time, zipfile
with zipfile.ZipFile(sys.argv[1]) as package:
    entries = [package.read(name) for name in ("text.plist", "tagInstances.plist")]
runs = []
for _ in range(int(sys.argv[2])):
    start = time.perf_counter_ns()
    for data in entries:
        plistlib.loads(data)
    runs.append(time.perf_counter_ns() - start)
runs.sort()
print(runs[len(runs) // 2])
)";
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), f.packagePath,
                                                  QStringLiteral("3")});
        if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
            state.SkipWithError("python3 with plistlib did not run");
            return;
        }
        state.SetIterationTime(python.readAllStandardOutput().trimmed().toDouble() / 1e9);
    }
}

// The hostile packages, made once per run; empty when python3 is missing.
QString hostilePackages()
{
    static QTemporaryDir folder;
    static const bool made = QProcess::execute(QStringLiteral("python3"),
                                               {QStringLiteral(ORVANE_SOURCE_DIR "/tests/document/make_hostile_packages.py"),
                                                folder.path()})
        == 0;
    return made ? folder.path() : QString();
}

// The child's own figures: the read's wall time and the process's peak resident
// memory (VmHWM: a child's rusage would count its parent's pages from the fork).
void BM_ReadInChild(benchmark::State &state, const QString &package)
{
    double peakMegabytes = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-package"), package});
        if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() > 1) {
            state.SkipWithError("the child did not run");
            return;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 2) {
            state.SkipWithError("the child gave no figures");
            return;
        }
        state.SetIterationTime(figures[0].toDouble() / 1e9);
        peakMegabytes = std::max(peakMegabytes, figures[1].toDouble() / 1024);
        state.counters["refused"] = child.exitCode();
    }
    state.counters["peak_MB"] = peakMegabytes;
}

long peakResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

void registerReadsInChild()
{
    Fixture &f = fixture();
    benchmark::RegisterBenchmark("BM_ReadInChild/baseline:document", BM_ReadInChild, f.packagePath)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    const QString hostile = hostilePackages();
    if (hostile.isEmpty())
        return;
    for (const char *name : {"plain", "bomb", "shared", "many", "large", "overflow", "unlisted", "liar"}) {
        const QString package = hostile + QStringLiteral("/%1.orvane").arg(QLatin1String(name));
        const std::string label = std::string(std::strcmp(name, "plain") == 0 ? "BM_ReadInChild/baseline:" : "BM_ReadInChild/hostile:") + name;
        benchmark::RegisterBenchmark(label.c_str(), BM_ReadInChild, package)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    }
}

BENCHMARK(BM_CaptureEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveTextOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePackage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnarchiveTextOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineZip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineUnzip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselinePlistlib)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ControlTagClass::registerBuiltInClasses();
    CustomTagTemplate::registerCodingClass();
    if (argc == 3 && std::strcmp(argv[1], "--read-package") == 0) {
        QElapsedTimer timer;
        timer.start();
        const bool read = DocumentPackageReader::decode(QString::fromLocal8Bit(argv[2]), nullptr, nullptr).has_value();
        std::printf("%lld %ld\n", static_cast<long long>(timer.nsecsElapsed()), peakResidentKilobytes());
        return read ? 0 : 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--write-package") == 0) {
        const auto document = makeBenchmarkDocument(argc >= 4 ? std::atof(argv[3]) : 1.0);
        return document->writeToUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[2])),
                                    platform::DocumentTypeIds::Native, nullptr)
            ? 0
            : 1;
    }
    // Our own flag goes before the benchmark library sees the others.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--size=", 7) == 0) {
            documentMegabytes = std::max(0.01, std::atof(argv[i] + 7));
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("document_MB", std::to_string(documentMegabytes));
    registerReadsInChild();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
