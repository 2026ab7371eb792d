#pragma once
// Reads the dates of news documents: the RFC 822 form of RSS ("Mon, 2 Jan 2006
// 15:04:05 +0000", with a numeric zone, a zone name such as GMT or EST, or no
// zone) and the ISO 8601 form of Atom ("2006-01-02T15:04:05Z", with or without
// fractions and zone). A text without a zone is read as UTC. Month and day names
// are English, whatever the user's locale.
#include <QDateTime>
#include <QStringView>

namespace orvane {

class MRBRSSDateFormatter
{
public:
    /// The instant the text names; invalid when it is no date of either form
    /// or names an impossible day or time.
    static QDateTime dateFromString(QStringView text);

private:
    static QDateTime fromRFC822(QStringView text);
    static QDateTime fromISO8601(QStringView text);
};

} // namespace orvane
