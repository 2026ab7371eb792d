#pragma once
// Where support messages go, as the installation configures it in
// "installation.plist" (see InstallationSettings): the support server's base
// address, the support e-mail address of the mail fallback, the two fixed parts
// of the ticket template that the server shares. None of them is built into the
// program or logged. The certificate authorities trusted for the server are the
// program's (platform::HttpClient::sslConfiguration()).
#include "app/InstallationSettings.h"

#include <QString>
#include <QUrl>

namespace orvane {

struct SupportServerSettings {
    static inline const QString BaseURLKey = QStringLiteral("ContactSupportServerBaseURL");
    static inline const QString EmailAddressKey = QStringLiteral("ContactSupportEmailAddress");
    static inline const QString TicketKeyPrefixKey = QStringLiteral("ContactSupportTicketKeyPrefix");
    static inline const QString TicketKeySuffixKey = QStringLiteral("ContactSupportTicketKeySuffix");
    /// Each fixed part of the ticket template is this many ASCII letters and digits.
    static constexpr int TicketKeyPartLength = 24;

    /// An https address ending with "/"; empty when not configured or not valid.
    QUrl baseURL;
    /// Null when not configured.
    QString emailAddress;
    /// Null when not configured or not 24 ASCII letters and digits.
    QString ticketKeyPrefix;
    QString ticketKeySuffix;

    /// Reads the settings; a value that is present but malformed is logged (by
    /// its key only) and left out.
    static SupportServerSettings fromInstallation(const InstallationSettings &installation);
    /// The base address from a configured text: https, with a host, no user
    /// information, fragment or query; "/" appended when missing.
    static QUrl parseBaseURL(const QString &text);
    /// The part when it is 24 ASCII letters and digits, else null.
    static QString checkedTicketKeyPart(const QString &text);

    /// The server and the ticket key are both configured.
    bool canSendMessages() const { return baseURL.isValid() && !ticketKeyPrefix.isNull() && !ticketKeySuffix.isNull(); }
    /// The base address followed by `path`.
    QUrl requestURL(const QString &path) const;
};

} // namespace orvane
