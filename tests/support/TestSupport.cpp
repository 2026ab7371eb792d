/*
 * File and event-loop helpers for tests. dataPath joins onto a directory fixed at build time, and
 * runUntil turns the event loop in 10 ms slices with 1 ms sleeps.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>

namespace orvane::test {

QString dataPath(const QString &relative)
{
    return QStringLiteral(ORVANE_TEST_DATA_DIR "/") + relative;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void drainEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool runUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    // The condition is tested once more after the loop, so one that becomes true on the last turn
    // still counts.
    return condition();
}

} // namespace orvane::test
