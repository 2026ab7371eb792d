/*
 * Formats an applied pronunciation as its range followed by its entry's description; a null entry
 * leaves the second part empty.
 */
#include "AppliedPronunciation.h"

#include "platform/foundation/Format.h"

namespace orvane {

QString AppliedPronunciation::description() const
{
    return platform::formatString(u"Range - %@  %@"_qs,
                                  {m_range, m_pronunciation ? m_pronunciation->description() : QString()});
}

} // namespace orvane
