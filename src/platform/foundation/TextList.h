#pragma once
// One list of a paragraph style: a marker format such as "{decimal}." or "{disc}".
// Lists are compared by identity: the paragraphs of one list share one object
// (std::shared_ptr<TextList>), and two lists with equal formats stay two lists.
// An archive keeps that sharing: a list is written once and decodes as one object.
#include "Coding.h"

#include <QString>
#include <cstdint>

namespace orvane::platform {

class TextList : public Coding {
public:
    /// Option bit: the marker of a nested item includes the enclosing list's marker.
    static constexpr uint64_t PrependEnclosingMarker = 1;

    explicit TextList(QString markerFormat = QStringLiteral("{disc}"), uint64_t options = 0,
                      int64_t startingItemNumber = 1);

    const QString &markerFormat() const { return m_markerFormat; }
    uint64_t listOptions() const { return m_options; }
    int64_t startingItemNumber() const { return m_startingItemNumber; }
    void setStartingItemNumber(int64_t number) { m_startingItemNumber = number; }

    /// The marker of item `itemNumber`: each "{token}" of the format replaced by the
    /// item's marker ("{decimal}." for 3 gives "3."; "{disc}" gives "•"). Unknown tokens
    /// stay as written.
    QString markerForItemNumber(int64_t itemNumber) const;
    /// True when the format numbers its items (decimal, roman, alpha, …).
    bool isOrdered() const;

    /// Archived as "NSTextList": "NSMarkerFormat", "NSOptions" (when not 0) and
    /// "NSStart" (when not 1).
    QString className() const override;
    void encodeWithCoder(KeyedArchiver &coder) const override;
    bool initWithCoder(KeyedUnarchiver &coder) override;

private:
    QString m_markerFormat;
    uint64_t m_options = 0;
    int64_t m_startingItemNumber = 1;
};

} // namespace orvane::platform
