#pragma once
// What the news manager asks of the running system: the clock and time zone,
// the interface language, the user's locale, the operating system's version
// and the machine model. Each is a function so that tests can set them.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>

namespace orvane {

struct MRBRSSAggregatorEnvironment {
    /// The current time.
    std::function<QDateTime()> now;
    /// The zone in which calendar days are counted.
    std::function<QTimeZone()> timeZone;
    /// The application's localizations in the user's order of preference.
    std::function<QStringList()> preferredLocalizations;
    /// The identifier of the user's locale ("de_CH").
    std::function<QString()> userLocaleIdentifier;
    /// The operating system's version as shown to people.
    std::function<QString()> operatingSystemVersion;
    /// The machine model; null when the system does not tell.
    std::function<QString()> hardwareModel;

    /// The values of the running system.
    static MRBRSSAggregatorEnvironment system();
    /// The languages the application has a string table for, in the order of
    /// the user's interface languages; "en" when none matches.
    static QStringList applicationPreferredLocalizations();
    /// The machine's product name from the firmware tables; null when unreadable.
    static QString machineModel();
};

} // namespace orvane
