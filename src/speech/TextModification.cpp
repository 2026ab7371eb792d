/*
 * Formats both ranges through the platform's %@ placeholder and the type as its unsigned number,
 * for logging.
 */
#include "TextModification.h"

#include "platform/foundation/Format.h"

namespace orvane {

QString TextModification::description() const
{
    return platform::formatString(QStringLiteral("originalRange - %@  processedStringRange - %@ modificationType - %lu"),
                                  {originalRange, processedStringRange, static_cast<uint64_t>(modificationType)});
}

} // namespace orvane
