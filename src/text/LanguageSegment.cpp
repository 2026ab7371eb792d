/*
 * Builds the log text of a segment; only this method lives here, and the rest of the class is
 * inline.
 */
#include "LanguageSegment.h"

namespace orvane {

QString LanguageSegment::description() const
{
    return QStringLiteral("Class = '%1', Range = {%2, %3}, LanguageCode = %4")
        .arg(QStringLiteral("LanguageSegment"), QString::number(m_range.location),
             QString::number(m_range.length), m_languageCode ? *m_languageCode : QStringLiteral("(null)"));
}

} // namespace orvane
