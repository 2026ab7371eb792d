#pragma once
// Values that belong to one installation rather than to the program or the user's
// preferences: server addresses, the recovery code, extra trusted certificates.
// They live in "installation.plist", an XML or binary property list holding one
// dictionary, first in /etc/orvane/ (set by the administrator), then in the
// user's config folder ($XDG_CONFIG_HOME/orvane/). A key found in the system file
// wins over the same key in the user's file. Nothing here is built into the code.
//
// The files are read at each call (they are small and read rarely), so changes
// take effect without a restart. Thread-safe. Values are never logged.
#include <QString>
#include <QVariant>

namespace orvane::platform {

class InstallationSettings
{
public:
    /// The file name looked up in both folders.
    static const QString FileName;

    /// "/etc/orvane/installation.plist".
    static QString systemFilePath();
    /// "installation.plist" in the user's config folder.
    static QString userFilePath();

    /// The value of key (a property-list value as QVariant); invalid when neither
    /// file holds it or no file can be read as a dictionary.
    static QVariant value(const QString &key);
    /// A string value; null when absent or not a string.
    static QString stringValue(const QString &key);
};

} // namespace orvane::platform
