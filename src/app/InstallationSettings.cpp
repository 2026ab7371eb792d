/*
 * Looks up keys in a list of property-list files, in list order. `value` reads each existing file
 * afresh and returns the first dictionary entry for the key, skipping files that are missing,
 * unreadable or not dictionaries. `stringValue` narrows the result to non-empty strings.
 */
#include "InstallationSettings.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

namespace orvane {

InstallationSettings::InstallationSettings()
    : InstallationSettings({QDir(SystemDirectory).filePath(FileName),
                            QDir(platform::UserDefaults::configDirectory()).filePath(FileName)})
{
}

InstallationSettings::InstallationSettings(QStringList filePaths) : m_filePaths(std::move(filePaths)) {}

QVariant InstallationSettings::value(const QString &key) const
{
    for (const QString &path : m_filePaths) {
        // A missing file is normal and passes silently; only a file that exists but cannot be read
        // is logged.
        if (!QFileInfo::exists(path))
            continue;
        const std::optional<platform::PropertyList> plist = platform::PropertyList::readFile(path);
        if (!plist || !plist->isDictionary()) {
            // The path only: the file may hold secrets.
            OV_LOG(QStringLiteral("The installation settings file '%1' is not a readable property list.").arg(path));
            continue;
        }
        if (plist->contains(key))
            return plist->value(key).toVariant();
    }
    return {};
}

QString InstallationSettings::stringValue(const QString &key) const
{
    const QVariant stored = value(key);
    // Only a stored string counts: a number under the key gives a null string rather than being
    // converted.
    if (stored.metaType().id() != QMetaType::QString)
        return {};
    const QString text = stored.toString();
    // An empty string becomes null, so callers see an absent value and an empty one alike.
    return text.isEmpty() ? QString() : text;
}

} // namespace orvane
