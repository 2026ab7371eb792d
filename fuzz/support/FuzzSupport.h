#pragma once
// Shared by the fuzz targets: a Qt application object for the readers that lay
// out text (offscreen, made once), and the bytes of one input as Qt data.
#include <QByteArray>
#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

/// Stops the run, naming the property that does not hold.
#define ORVANE_FUZZ_CHECK(condition)                                                                        \
    do {                                                                                                    \
        if (!(condition)) {                                                                                 \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);             \
            std::abort();                                                                                   \
        }                                                                                                   \
    } while (false)

namespace orvane::fuzz {

/// Drops Qt's log lines: a reader that logs each refused input would spend the
/// run writing them.
inline void quietLogs()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

/// Makes the process's QGuiApplication on first use (offscreen), with quiet logs.
inline void ensureApplication()
{
    quietLogs();
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QGuiApplication(argc, argv); // lives as long as the process
    }
}

/// The input without a copy; valid during the call only.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace orvane::fuzz
