// Writing and reading a package-sized archive (about 10 MB: a few property-list
// entries and one large text entry), stored and deflated. Baseline in the same run:
// writing and reading the same bytes as one plain file. compare_python.py sets
// these figures beside Python's zipfile on the same entries.
//
//   bench_zip --write-entries=DIR   writes the entries as files into DIR and exits.
#include "document/ZipWrapper.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

using namespace orvane;
using platform::FileWrapper;
using platform::FileWrapperMap;

namespace {

// Deterministic words, so that every run (and the Python side) sees the same bytes.
class Words {
public:
    QByteArray next()
    {
        static const char *const words[] = {"the", "voice", "reads", "aloud", "every", "sentence", "of", "a",
                                            "document", "with", "tags", "rate", "volume", "silence", "chapter",
                                            "language", "quickly", "slowly", "and", "then", "pauses"};
        // A 64-bit multiply-add step whose unsigned arithmetic wraps modulo 2^64; starting from 42
        // each time a Words is made, every entry builder replays the same word sequence from its
        // start.
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        // Only the high bits from 33 up pick the word, taken modulo the 21 entries, because the
        // low bits of this kind of generator repeat with short periods.
        return words[(m_state >> 33) % (sizeof(words) / sizeof(*words))];
    }

private:
    uint64_t m_state = 42;
};

QByteArray textEntry(qsizetype size)
{
    Words words;
    QByteArray text;
    // The loop may overshoot the target by one word and its separator, at most "document" plus
    // ".\n", so 64 spare bytes avoid a reallocation before the truncate.
    text.reserve(size + 64);
    int count = 0;
    while (text.size() < size) {
        text += words.next();
        // Every fourteenth word ends a sentence: count 14, 28, … adds ".\n", the others a space.
        text += (++count % 14 == 0) ? ".\n" : " ";
    }
    // Cuts the overshoot so the entry is exactly size bytes, possibly mid-word.
    text.truncate(size);
    return text;
}

QByteArray plistEntry(int keys)
{
    Words words;
    QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (int key = 0; key < keys; ++key) {
        // The key number is appended so that repeated words still give distinct keys within one
        // dictionary.
        plist += "\t<key>" + words.next() + QByteArray::number(key) + "</key>\n";
        plist += "\t<string>" + words.next() + " " + words.next() + "</string>\n";
    }
    plist += "</dict>\n</plist>\n";
    return plist;
}

const std::map<QString, QByteArray> &entries()
{
    // Built once, on the first call, and shared by every benchmark; std::map orders the entries by
    // name, which is also the order the plain-file baseline writes them in.
    static const std::map<QString, QByteArray> all = {
        {QStringLiteral("contents.plist"), plistEntry(5)},
        {QStringLiteral("documentSettings.plist"), plistEntry(40)},
        {QStringLiteral("tagTemplates.plist"), plistEntry(1500)},
        {QStringLiteral("tagInstances.plist"), plistEntry(6000)},
        {QStringLiteral("text.plist"), textEntry(9800000)},
    };
    return all;
}

class DeflateDelegate : public ZipWrapperDelegate {
public:
    // Asks level 6 for every entry; only the deflated variant gets this delegate.
    std::optional<uint32_t> compressLevelForFileWrapper(const FileWrapper &, ZipWrapper &) override { return 6; }
};

std::shared_ptr<ZipWrapper> packageTree(bool deflate)
{
    FileWrapperMap children;
    for (const auto &[name, contents] : entries())
        children.emplace(name, FileWrapper::regularFileWithContents(contents));
    return std::make_shared<ZipWrapper>(children, deflate ? std::make_shared<DeflateDelegate>() : nullptr);
}

QTemporaryDir &temporaryDir()
{
    // One folder for the whole run, so the read benchmarks find what the writes left there.
    static QTemporaryDir dir;
    return dir;
}

QString archivePath(bool deflate)
{
    return temporaryDir().filePath(deflate ? QStringLiteral("deflated.zip") : QStringLiteral("stored.zip"));
}

qint64 totalBytes()
{
    qint64 total = 0;
    for (const auto &[name, contents] : entries())
        total += contents.size();
    return total;
}

void BM_ZipWrite(benchmark::State &state)
{
    const bool deflate = state.range(0) != 0;
    // The tree is built outside the timed loop, so only the archive writing is measured; each
    // iteration overwrites the same path.
    const std::shared_ptr<ZipWrapper> tree = packageTree(deflate);
    for (auto _ : state) {
        if (!tree->writeToFile(archivePath(deflate), false, false))
            state.SkipWithError("write failed");
    }
    // Uncompressed bytes for both variants, so the throughput compares directly with the
    // plain-file baseline.
    state.SetBytesProcessed(state.iterations() * totalBytes());
}

void BM_ZipRead(benchmark::State &state)
{
    const bool deflate = state.range(0) != 0;
    // The archive is written once before timing, so each iteration measures only opening and
    // reading it.
    if (!packageTree(deflate)->writeToFile(archivePath(deflate), false, false))
        state.SkipWithError("write failed");
    for (auto _ : state) {
        const std::shared_ptr<ZipWrapper> tree = ZipWrapper::fromPath(archivePath(deflate));
        qint64 bytes = 0;
        for (const auto &[key, child] : tree->fileWrappers())
            bytes += child->regularFileContents()->size();
        // Summing every child's contents forces each entry to be read and, when deflated,
        // inflated; a wrong total marks the run as failed.
        if (bytes != totalBytes())
            state.SkipWithError("read back the wrong size");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * totalBytes());
}

// The same bytes as one plain file: what writing and reading cost without the archive.
void BM_BaselinePlainFileWrite(benchmark::State &state)
{
    for (auto _ : state) {
        QFile file(temporaryDir().filePath(QStringLiteral("plain.bin")));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const auto &[name, contents] : entries())
            file.write(contents);
    }
    state.SetBytesProcessed(state.iterations() * totalBytes());
}

// Reads the plain.bin left by the write baseline, which is registered before it and so runs first.
void BM_BaselinePlainFileRead(benchmark::State &state)
{
    for (auto _ : state) {
        QFile file(temporaryDir().filePath(QStringLiteral("plain.bin")));
        file.open(QIODevice::ReadOnly);
        QByteArray all = file.readAll();
        benchmark::DoNotOptimize(all.data());
    }
    state.SetBytesProcessed(state.iterations() * totalBytes());
}

BENCHMARK(BM_ZipWrite)->ArgName("deflate")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZipRead)->ArgName("deflate")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselinePlainFileWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselinePlainFileRead)->Unit(benchmark::kMillisecond)->UseRealTime();

bool writeEntries(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const auto &[name, contents] : entries()) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const char *const option = "--write-entries=";
    for (int index = 1; index < argc; ++index) {
        // Checked before benchmark::Initialize so the benchmark flag parser never sees this
        // option; the first match exits, with 1 when the folder cannot be made or any entry is
        // written short.
        if (std::strncmp(argv[index], option, std::strlen(option)) == 0)
            return writeEntries(QString::fromLocal8Bit(argv[index] + std::strlen(option))) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    // Any argument left over after Initialize is unknown to the library, and the run stops instead
    // of ignoring it.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
