#pragma once
// Settings of the installation rather than of the user: values an administrator
// or packager supplies (the preferences' recovery code, server addresses, …)
// that are never built into the program. They are read from "installation.plist"
// (an XML or binary property list holding one dictionary), first in the
// system-wide folder /etc/orvane/, then in the user's configuration folder; the
// first file that holds a key wins. Files are read at each call, nothing is
// kept, and values are never logged.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orvane {

class InstallationSettings {
public:
    static inline const QString FileName = QStringLiteral("installation.plist");
    static inline const QString SystemDirectory = QStringLiteral("/etc/orvane");
    /// The preferences lock's recovery code (a string).
    static inline const QString PreferencesRecoveryCodeKey = QStringLiteral("PreferencesRecoveryCode");

    /// The files of the installation: the system-wide one, then the user's.
    InstallationSettings();
    /// The files at these paths, in this order (tests).
    explicit InstallationSettings(QStringList filePaths);

    const QStringList &filePaths() const { return m_filePaths; }

    /// The first value stored under `key`; invalid when no file holds it.
    QVariant value(const QString &key) const;
    /// A string value; null when absent, empty or not a string.
    QString stringValue(const QString &key) const;

private:
    QStringList m_filePaths;
};

} // namespace orvane
