// Reads one document package in a process of its own, so that a test can
// measure the time and peak memory of that read alone. Prints "read" or
// "refused: <error>", how many files the read left in its temporary folder, the
// read's time and the process's peak resident memory (VmHWM; the rusage of a
// child would count its parent's pages from before the exec). Exit code 0 when
// read, 1 when refused, 2 on a usage error.
#include "document/DocumentPackageReader.h"
#include "document/ZipWrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>

using namespace orvane;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <package>\n", argv[0]);
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    platform::Error error;
    const bool read = DocumentPackageReader::decode(QString::fromLocal8Bit(argv[1]), nullptr, &error).has_value();
    if (read)
        std::printf("read\n");
    else
        std::printf("refused: %s\n", qPrintable(error.toString()));
    qsizetype left = 0;
    if (const std::optional<QString> folder = ZipWrapper::tempFolderPath())
        left = QDir(*folder).entryList(QDir::Files | QDir::Hidden).size();
    std::printf("temporary files: %lld\n", static_cast<long long>(left));
    std::printf("read time: %lld ms\n", static_cast<long long>(timer.elapsed()));
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const QRegularExpressionMatch peak =
        QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    std::printf("peak memory: %s kB\n", qPrintable(peak.captured(1)));
    return read ? 0 : 1;
}
