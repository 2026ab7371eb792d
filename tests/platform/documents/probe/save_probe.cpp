// Saves one target again and again until it is killed, so that a test can kill
// it at random moments and look at what the interrupted saves left. Every
// version is made of one repeated byte, so a torn version shows.
//   save_probe bundle <target>    a folder of 8 files through SafeFileWriter
//   save_probe file <target>      one file through SafeFileWriter
//   save_probe atomic <target>    one file through AtomicFile
//   save_probe defaults <domain>  a settings domain (under $XDG_CONFIG_HOME)
#include "platform/documents/SafeFileWriter.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>

using namespace orvane::platform;

namespace {

constexpr int BundleParts = 8;
constexpr qsizetype PartSize = 512 * 1024;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QByteArray mode = argv[1];
    const QString target = QString::fromLocal8Bit(argv[2]);
    // Tells the test that saving begins, so that its kills fall inside saves.
    std::printf("saving\n");
    std::fflush(stdout);
    for (unsigned version = 0;; ++version) {
        const char fill = char('a' + version % 26);
        bool ok = false;
        if (mode == "bundle") {
            ok = SafeFileWriter::replace(
                target,
                [fill](const QString &path, Error *) {
                    if (!QDir().mkdir(path))
                        return false;
                    for (int part = 0; part < BundleParts; ++part) {
                        if (!writeFile(path + QStringLiteral("/part%1").arg(part), QByteArray(PartSize, fill)))
                            return false;
                    }
                    return true;
                },
                nullptr);
        } else if (mode == "file") {
            ok = SafeFileWriter::replace(
                target,
                [fill](const QString &path, Error *) { return writeFile(path, QByteArray(BundleParts * PartSize, fill)); },
                nullptr);
        } else if (mode == "atomic") {
            ok = AtomicFile::write(target, QByteArray(BundleParts * PartSize, fill));
        } else if (mode == "defaults") {
            static UserDefaults defaults(target);
            ok = defaults.setObject(QStringLiteral("payload"), QByteArray(PartSize, fill));
        } else {
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "save %u failed\n", version);
            return 1;
        }
    }
}
