/*
 * Looks up installation settings by reading the system file and then the user's file at each call,
 * and returns the value from the first one that holds the key.
 */
#include "InstallationSettings.h"

#include "PropertyList.h"
#include "UserDefaults.h"

namespace orvane::platform {

const QString InstallationSettings::FileName = QStringLiteral("installation.plist");

QString InstallationSettings::systemFilePath()
{
    return QStringLiteral("/etc/orvane/") + FileName;
}

QString InstallationSettings::userFilePath()
{
    return UserDefaults::configDirectory() + QLatin1Char('/') + FileName;
}

QVariant InstallationSettings::value(const QString &key)
{
    // A file that is missing, cannot be read or is not a dictionary is skipped. The system file
    // comes first, so its value wins.
    for (const QString &path : {systemFilePath(), userFilePath()}) {
        const std::optional<PropertyList> settings = PropertyList::readFile(path);
        if (settings && settings->isDictionary() && settings->contains(key))
            return settings->value(key).toVariant();
    }
    return {};
}

QString InstallationSettings::stringValue(const QString &key)
{
    const QVariant found = value(key);
    // A value that is not a string, such as a number, gives a null string rather than converted
    // text.
    return found.typeId() == QMetaType::QString ? found.toString() : QString();
}

} // namespace orvane::platform
