#pragma once
// The enclosure of an RSS item: a media file's address, size and MIME type.
#include "platform/foundation/Coding.h"

#include <QString>

namespace orvane {

class MRBRSSAttachedMedia final : public platform::Coding
{
public:
    static inline const QString ClassName = QStringLiteral("MRBRSSAttachedMedia");
    static inline const QString URLKey = QStringLiteral("MRBRSSAttachedMediaURLKey");
    static inline const QString LengthKey = QStringLiteral("MRBRSSAttachedMediaLengthKey");
    static inline const QString TypeKey = QStringLiteral("MRBRSSAttachedMediaTypeKey");

    const QString &URL() const { return m_URL; }
    void setURL(const QString &value) { m_URL = value; }
    qint64 length() const { return m_length; }
    void setLength(qint64 value) { m_length = value; }
    /// The MIME type.
    const QString &type() const { return m_type; }
    void setType(const QString &value) { m_type = value; }

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver &coder) override;

private:
    QString m_URL;
    qint64 m_length = 0;
    QString m_type;
};

} // namespace orvane
