/*
 * Builds the segment's debug text through the platform formatter, printing the object's address,
 * and writes "(null)" when the segment has no voice identifier.
 */
#include "ProcessedTextSegment.h"

#include "platform/foundation/Format.h"

namespace orvane {

QString ProcessedTextSegment::description() const
{
    return platform::formatString(QStringLiteral("%@(%p): range = %@; voiceIdentifier = %@"),
                                  {QStringLiteral("ProcessedTextSegment"), static_cast<const void *>(this), range,
                                   voiceIdentifier ? voiceIdentifier->description() : QStringLiteral("(null)")});
}

} // namespace orvane
