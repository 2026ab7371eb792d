#pragma once
// The mail fallback of the contact-support form: when a message cannot be sent
// to the support server, the same message (with the diagnostics report) is
// handed to the user's mail program as a "mailto:" address (RFC 6068).
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace orvane {

class ContactSupportMail {
public:
    /// The subject of every support message.
    static inline const QString Subject = QStringLiteral("Orvane in-app user query");
    static inline const QString DiagnosticsBanner =
        QStringLiteral("\n\n\n=================== DIAGNOSTICS REPORT ===================\n\n\n");

    /// The message followed by the banner and the report.
    static QString mailBody(const QString &message, const QString &diagnosticsReport);
    /// "mailto:<address>?subject=<subject>&body=<body>", subject and body as
    /// UTF-8 with every byte outside letters, digits and "-._~" percent-encoded,
    /// so "&", "=", "?", "#", "%" and "+" stay inside their value. Invalid for an
    /// empty address or one that is not a plain address (no "?", "#", "%" or
    /// white space).
    static QUrl mailtoURL(const QString &address, const QString &subject, const QString &body);
    /// Percent-encoding of everything but the unreserved characters.
    static QByteArray percentEncoded(const QString &text);
};

} // namespace orvane
