/*
 * Declares the update record as a small Coding subclass with three fields, their archive keys and
 * two constructors. The default constructor leaves the date invalid, and the other fills it from
 * its optional argument.
 */
#pragma once
// The record of the news manager's last update attempt: when, whether it
// succeeded, and for which interface language.
#include "platform/foundation/Coding.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvane {

class MRBRSSFeedUpdateInfo final : public platform::Coding
{
public:
    // The state field is a plain qint64, so these two names are the expected values, not a limit.
    enum State : qint64 { Failed = 0, Succeeded = 1 };

    static inline const QString ClassName = QStringLiteral("MRBRSSFeedUpdateInfo");
    static inline const QString DateKey = QStringLiteral("MRBRSSFeedUpdateInfoDateKey");
    static inline const QString StateKey = QStringLiteral("MRBRSSFeedUpdateInfoStateKey");
    static inline const QString LanguageCodeKey = QStringLiteral("MRBRSSFeedUpdateInfoLanguageCodeKey");

    MRBRSSFeedUpdateInfo() = default;
    /// No date means the current time.
    MRBRSSFeedUpdateInfo(std::optional<QDateTime> date, qint64 state, const QString &languageCode);

    const QDateTime &date() const { return m_date; }
    void setDate(const QDateTime &value) { m_date = value; }
    qint64 state() const { return m_state; }
    void setState(qint64 value) { m_state = value; }
    const QString &languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString &value) { m_languageCode = value; }

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver &coder) override;

private:
    QDateTime m_date;
    // A default-constructed record reads as a failed attempt, with an invalid date and a null
    // language code.
    qint64 m_state = Failed;
    QString m_languageCode;
};

} // namespace orvane
