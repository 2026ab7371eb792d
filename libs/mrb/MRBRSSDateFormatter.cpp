/*
 * Turns the date texts of feeds into UTC QDateTime values. dateFromString picks the form by the
 * shape of the text, and each form's regular expression splits the text into fields. monthFromName
 * and zoneOffset turn the month and the zone into numbers, and makeDate checks the calendar values
 * and applies the offset. Any step that cannot read its part yields an invalid QDateTime.
 */
#include "MRBRSSDateFormatter.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <array>
#include <optional>

namespace orvane {

namespace {

struct NamedZone {
    const char16_t *name;
    int hours;
};
// Zone names with fixed whole-hour offsets; a name outside this table, such as CET, makes the
// whole date invalid.
constexpr std::array<NamedZone, 12> namedZones{{{u"UT", 0}, {u"UTC", 0}, {u"GMT", 0}, {u"Z", 0},
                                                {u"EST", -5}, {u"EDT", -4}, {u"CST", -6}, {u"CDT", -5},
                                                {u"MST", -7}, {u"MDT", -6}, {u"PST", -8}, {u"PDT", -7}}};

constexpr std::array<const char16_t *, 12> monthNames{u"january", u"february", u"march",     u"april",
                                                      u"may",     u"june",     u"july",      u"august",
                                                      u"september", u"october", u"november", u"december"};

// 1 to 12 for an English month name or its first three letters, else 0.
int monthFromName(QStringView name)
{
    if (name.size() < 3)
        return 0;
    for (int i = 0; i < int(monthNames.size()); ++i) {
        const QStringView full(monthNames[size_t(i)]);
        // Only the full name or exactly its first three letters matches, case-insensitively: "Sep"
        // and "SEPTEMBER" give 9, while "Sept" gives 0.
        if (name.compare(full, Qt::CaseInsensitive) == 0 || name.compare(full.left(3), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

// Offset from UTC in seconds of "+hhmm", "-hh:mm", "+hh" or a zone name.
std::optional<int> zoneOffset(QStringView zone)
{
    if (zone.isEmpty())
        return 0;
    for (const NamedZone &named : namedZones) {
        if (zone.compare(QStringView(named.name), Qt::CaseInsensitive) == 0)
            return named.hours * 3600;
    }
    // The minutes group is optional, so "+05" reads as five hours; "+0530" gives 5*3600+30*60 =
    // 19800, and "-08:00" gives -28800.
    static const QRegularExpression numeric(QStringLiteral("^([+-])(\\d{2}):?(\\d{2})?$"));
    const QRegularExpressionMatch match = numeric.match(zone.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const int hours = match.capturedView(2).toInt();
    const int minutes = match.capturedView(3).toInt();
    // Hours above 23 or minutes above 59, as in "+2400", make the offset unreadable rather than
    // wrapping.
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    const int offset = hours * 3600 + minutes * 60;
    return match.capturedView(1) == u"-" ? -offset : offset;
}

QDateTime makeDate(int year, int month, int day, int hour, int minute, int second, int milliseconds,
                   std::optional<int> offset)
{
    // An unreadable zone makes the whole date invalid instead of falling back to UTC.
    if (!offset)
        return {};
    const QDate date(year, month, day);
    // A leap second is kept as the last second of its minute.
    const QTime time(hour, minute, second == 60 ? 59 : second, milliseconds);
    // QDate and QTime reject impossible values such as 30 February or hour 24; years below 1000
    // are refused as well.
    if (!date.isValid() || !time.isValid() || year < 1000)
        return {};
    // The fields are read in the fixed offset and then converted, so "10:00 +0200" becomes 08:00
    // UTC.
    return QDateTime(date, time, QTimeZone(*offset)).toUTC();
}

} // namespace

QDateTime MRBRSSDateFormatter::dateFromString(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return {};
    // The ISO form is recognised by a leading digit and a hyphen at index 4, as in "2006-01-02";
    // "2 Jan 2006" has 'n' there and goes to the RFC 822 reader.
    if (text.front().isDigit() && text.size() >= 10 && text.at(4) == u'-')
        return fromISO8601(text);
    return fromRFC822(text);
}

QDateTime MRBRSSDateFormatter::fromRFC822(QStringView text)
{
    // [weekday ","] day month year hh:mm[:ss] [zone]
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:[A-Za-z]{3,9}\\s*,\\s*)?(\\d{1,2})\\s+([A-Za-z]{3,9})\\s+(\\d{4}|\\d{2})\\s+"
        "(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\s+([A-Za-z]{1,5}|[+-]\\d{2}:?\\d{2}))?$"));
    // The optional weekday is matched only as three to nine letters and is never checked against
    // real day names.
    const QRegularExpressionMatch match = pattern.match(text.toString());
    if (!match.hasMatch())
        return {};
    const int month = monthFromName(match.capturedView(2));
    if (month == 0)
        return {};
    int year = match.capturedView(3).toInt();
    // Two-digit years are windowed: "49" becomes 2049 and "50" becomes 1950.
    if (match.capturedView(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    return makeDate(year, month, match.capturedView(1).toInt(), match.capturedView(4).toInt(),
                    match.capturedView(5).toInt(), match.capturedView(6).toInt(), 0,
                    zoneOffset(match.capturedView(7)));
}

QDateTime MRBRSSDateFormatter::fromISO8601(QStringView text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[Tt ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?"
                       "\\s*(Z|z|[+-]\\d{2}(?::?\\d{2})?)?)?$"));
    const QRegularExpressionMatch match = pattern.match(text.toString());
    if (!match.hasMatch())
        return {};
    // The fraction is padded and cut to three digits: "5" gives 500, "12" gives 120 and "123456"
    // gives 123, so digits beyond milliseconds are dropped, not rounded.
    const int milliseconds = match.capturedView(7).isEmpty()
                                 ? 0
                                 : match.captured(7).append(QStringLiteral("00")).left(3).toInt();
    return makeDate(match.capturedView(1).toInt(), match.capturedView(2).toInt(), match.capturedView(3).toInt(),
                    match.capturedView(4).toInt(), match.capturedView(5).toInt(), match.capturedView(6).toInt(),
                    milliseconds, zoneOffset(match.capturedView(8)));
}

} // namespace orvane
