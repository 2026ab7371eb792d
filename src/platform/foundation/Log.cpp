/*
 * Writes each message through qInfo as a single unquoted line, with carriage returns and newlines
 * turned into spaces.
 */
#include "Log.h"

#include <QDebug>

namespace orvane::platform {

void logLine(const QString &message)
{
    QString line = message;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    qInfo().noquote() << line;
}

} // namespace orvane::platform
