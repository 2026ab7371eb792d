/*
 * Gives one log line: "Disk full (io 28): no space", or "Unknown error (io 0)" without a
 * description.
 */
#include "Error.h"

namespace orvane::platform {

QString Error::toString() const
{
    QString text = description.isEmpty() ? QStringLiteral("Unknown error") : description;
    text += QStringLiteral(" (%1 %2)").arg(domain).arg(code);
    if (!failureReason.isEmpty())
        text += QStringLiteral(": ") + failureReason;
    return text;
}

} // namespace orvane::platform
