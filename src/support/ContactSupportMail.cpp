/*
 * Builds the body and the mailto URL of the mail fallback; the address is checked rather than
 * encoded, so it cannot add its own query.
 */
#include "ContactSupportMail.h"

namespace orvane {

QString ContactSupportMail::mailBody(const QString &message, const QString &diagnosticsReport)
{
    return message + DiagnosticsBanner + diagnosticsReport;
}

QByteArray ContactSupportMail::percentEncoded(const QString &text)
{
    // Empty include and exclude lists with '%' as the escape keep only unreserved characters, so
    // "a b&c" becomes "a%20b%26c".
    return text.toUtf8().toPercentEncoding(QByteArray(), QByteArray(), '%');
}

QUrl ContactSupportMail::mailtoURL(const QString &address, const QString &subject, const QString &body)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {};
    for (QChar c : trimmed) {
        if (c.isSpace() || c == u'?' || c == u'#' || c == u'%' || c == u'&' || c.unicode() < 0x20)
            return {};
    }
    const QByteArray encoded = "mailto:" + trimmed.toUtf8() + "?subject=" + percentEncoded(subject) +
                               "&body=" + percentEncoded(body);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

} // namespace orvane
