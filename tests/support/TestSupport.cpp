#include "TestSupport.h"

#include <QCoreApplication>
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

} // namespace orvane::test
