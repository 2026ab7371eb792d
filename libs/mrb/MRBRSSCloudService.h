#pragma once
// The cloud element of an RSS channel: where a subscriber could register for
// update pings. Kept with the feed; nothing here calls it.
#include "platform/foundation/Coding.h"

#include <QString>

namespace orvane {

class MRBRSSCloudService final : public platform::Coding
{
public:
    static inline const QString ClassName = QStringLiteral("MRBRSSCloudService");
    static inline const QString DomainKey = QStringLiteral("MRBRSSCloudServiceDomainKey");
    static inline const QString PortKey = QStringLiteral("MRBRSSCloudServicePortKey");
    static inline const QString PathKey = QStringLiteral("MRBRSSCloudServicePathKey");
    static inline const QString ProcedureKey = QStringLiteral("MRBRSSCloudServiceProcedureKey");
    static inline const QString ProtocolKey = QStringLiteral("MRBRSSCloudServiceProtocolKey");

    const QString &domain() const { return m_domain; }
    void setDomain(const QString &value) { m_domain = value; }
    qint64 port() const { return m_port; }
    void setPort(qint64 value) { m_port = value; }
    const QString &path() const { return m_path; }
    void setPath(const QString &value) { m_path = value; }
    /// From the element's "registerProcedure" attribute.
    const QString &procedure() const { return m_procedure; }
    void setProcedure(const QString &value) { m_procedure = value; }
    const QString &protocol() const { return m_protocol; }
    void setProtocol(const QString &value) { m_protocol = value; }

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver &coder) override;

private:
    QString m_domain;
    qint64 m_port = 0;
    QString m_path;
    QString m_procedure;
    QString m_protocol;
};

} // namespace orvane
