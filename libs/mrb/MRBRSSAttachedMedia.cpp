#include "MRBRSSAttachedMedia.h"

#include "MRBRecordVersion.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace orvane {

void MRBRSSAttachedMedia::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeString(m_URL, URLKey);
    coder.encodeString(m_type, TypeKey);
    coder.encodeInteger(m_length, LengthKey);
    MRBRecordVersion::encode(coder, ClassName);
}

bool MRBRSSAttachedMedia::initWithCoder(platform::KeyedUnarchiver &coder)
{
    if (!MRBRecordVersion::isCompatible(coder, ClassName, MRBRecordVersion::Comparison::Unsigned))
        return true;
    m_URL = coder.decodeString(URLKey);
    m_length = coder.decodeInteger(LengthKey);
    m_type = coder.decodeString(TypeKey);
    return true;
}

} // namespace orvane
