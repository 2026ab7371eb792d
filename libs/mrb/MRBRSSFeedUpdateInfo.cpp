/*
 * Builds the update record, with its date defaulting to the current time, and writes and reads its
 * three fields plus the record version through the keyed archive.
 */
#include "MRBRSSFeedUpdateInfo.h"

#include "MRBRSSCoding.h"
#include "MRBRecordVersion.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace orvane {

// The default time is taken in UTC, at construction rather than at encoding.
MRBRSSFeedUpdateInfo::MRBRSSFeedUpdateInfo(std::optional<QDateTime> date, qint64 state, const QString &languageCode)
    : m_date(date ? *date : QDateTime::currentDateTimeUtc()), m_state(state), m_languageCode(languageCode)
{
}

void MRBRSSFeedUpdateInfo::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    MRBRSSCoding::encodeDate(coder, m_date, DateKey);
    coder.encodeString(m_languageCode, LanguageCodeKey);
    coder.encodeInteger(m_state, StateKey);
    MRBRecordVersion::encode(coder, ClassName);
}

bool MRBRSSFeedUpdateInfo::initWithCoder(platform::KeyedUnarchiver &coder)
{
    if (!MRBRecordVersion::isCompatible(coder, ClassName, MRBRecordVersion::Comparison::Unsigned))
        return true;
    m_date = MRBRSSCoding::decodeDate(coder, DateKey);
    // The state is read as any 64-bit integer; nothing limits it to Failed or Succeeded.
    m_state = coder.decodeInteger(StateKey);
    m_languageCode = coder.decodeString(LanguageCodeKey);
    return true;
}

} // namespace orvane
