#pragma once
// One line per event to stderr/the journal. No levels, no log file; never log secrets.
#include <QString>

namespace orvane::platform {

/// Writes one line. Line breaks in the message are folded into spaces so that
/// each event stays one line.
void logLine(const QString &message);

} // namespace orvane::platform

/// Convenience: OV_LOG(QStringLiteral("Failed to … Error = %1.").arg(x))
#define OV_LOG(message) ::orvane::platform::logLine(message)
