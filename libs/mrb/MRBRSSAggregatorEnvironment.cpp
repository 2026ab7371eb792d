/*
 * Fills the environment's functions from Qt and the running system: the clock, zone, locale and
 * product name are read again on each call, while the localizations and the model come from the
 * static helpers below.
 */
#include "MRBRSSAggregatorEnvironment.h"

#include <QFile>
#include <QLocale>
#include <QSysInfo>

namespace orvane {

MRBRSSAggregatorEnvironment MRBRSSAggregatorEnvironment::system()
{
    MRBRSSAggregatorEnvironment environment;
    environment.now = [] { return QDateTime::currentDateTime(); };
    environment.timeZone = [] { return QTimeZone::systemTimeZone(); };
    environment.preferredLocalizations = &applicationPreferredLocalizations;
    environment.userLocaleIdentifier = [] { return QLocale::system().name(); };
    environment.operatingSystemVersion = [] { return QSysInfo::prettyProductName(); };
    environment.hardwareModel = &machineModel;
    return environment;
}

QStringList MRBRSSAggregatorEnvironment::applicationPreferredLocalizations()
{
    QStringList languages;
    for (const QString &tag : QLocale::system().uiLanguages()) {
        // Only the language part of a tag is kept: "de-CH" and "pt_BR" give "de" and "pt",
        // compared in lower case.
        const QString language = tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        // The string tables are named by language: "en.plist", "de.plist", …
        if (!languages.contains(language) && QFile::exists(QStringLiteral(":/strings/%1.plist").arg(language)))
            languages.append(language);
    }
    if (languages.isEmpty())
        languages.append(QStringLiteral("en"));
    return languages;
}

QString MRBRSSAggregatorEnvironment::machineModel()
{
    QFile file(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 256 bytes are read; trimmed text that comes out empty becomes null.
    const QString model = QString::fromUtf8(file.read(256)).trimmed();
    return model.isEmpty() ? QString() : model;
}

} // namespace orvane
