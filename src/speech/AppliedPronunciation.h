#pragma once
// One place where a custom pronunciation applies: the range of the searched
// string where the entry's original text was found, and the entry.
#include "Pronunciation.h"
#include "platform/foundation/Range.h"

#include <QList>
#include <QString>

namespace orvane {

class AppliedPronunciation {
public:
    AppliedPronunciation(platform::Range range, PronunciationPtr pronunciation)
        : m_range(range), m_pronunciation(std::move(pronunciation))
    {
    }

    /// UTF-16 range in the string that was searched.
    platform::Range range() const { return m_range; }
    const PronunciationPtr &pronunciation() const { return m_pronunciation; }

    /// "Range - {location, length}  <the entry's description>"
    QString description() const;

    friend bool operator==(const AppliedPronunciation &a, const AppliedPronunciation &b)
    {
        return a.m_range == b.m_range && a.m_pronunciation == b.m_pronunciation;
    }

private:
    platform::Range m_range;
    PronunciationPtr m_pronunciation;
};

using AppliedPronunciationList = QList<AppliedPronunciation>;

} // namespace orvane
