#pragma once
// A range of a string with the language it is written in.
#include "platform/foundation/Range.h"

#include <QString>

#include <optional>

namespace orvane {

class LanguageSegment
{
public:
    LanguageSegment() = default;
    LanguageSegment(platform::Range range, std::optional<QString> languageCode)
        : m_range(range), m_languageCode(std::move(languageCode))
    {
    }

    platform::Range range() const { return m_range; }
    void setRange(platform::Range range) { m_range = range; }

    /// The language code; "und" while detection could not decide; none when unset.
    const std::optional<QString> &languageCode() const { return m_languageCode; }
    void setLanguageCode(std::optional<QString> code) { m_languageCode = std::move(code); }

    /// "Class = 'LanguageSegment', Range = {5, 10}, LanguageCode = en"; a missing code reads "(null)".
    QString description() const;

    friend bool operator==(const LanguageSegment &, const LanguageSegment &) = default;

private:
    platform::Range m_range;
    std::optional<QString> m_languageCode;
};

} // namespace orvane
