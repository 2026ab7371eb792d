#include "MRBRSSCloudService.h"

#include "MRBRecordVersion.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace orvane {

void MRBRSSCloudService::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeString(m_domain, DomainKey);
    coder.encodeString(m_path, PathKey);
    coder.encodeString(m_procedure, ProcedureKey);
    coder.encodeString(m_protocol, ProtocolKey);
    coder.encodeInteger(m_port, PortKey);
    MRBRecordVersion::encode(coder, ClassName);
}

bool MRBRSSCloudService::initWithCoder(platform::KeyedUnarchiver &coder)
{
    if (!MRBRecordVersion::isCompatible(coder, ClassName, MRBRecordVersion::Comparison::Unsigned))
        return true;
    m_domain = coder.decodeString(DomainKey);
    m_port = coder.decodeInteger(PortKey);
    m_path = coder.decodeString(PathKey);
    m_procedure = coder.decodeString(ProcedureKey);
    m_protocol = coder.decodeString(ProtocolKey);
    return true;
}

} // namespace orvane
