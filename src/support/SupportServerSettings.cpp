/*
 * Reads the support server settings from the installation and checks each value. The base address
 * must parse strictly as an https URL with a host and no user information, query or fragment. Each
 * ticket key part must be exactly TicketKeyPartLength ASCII letters or digits. A value that is
 * present but malformed is logged by its key and left empty; an absent value is not logged.
 */
#include "SupportServerSettings.h"

#include "platform/foundation/Log.h"

namespace orvane {

namespace {

void logMalformed(const QString &key)
{
    OV_LOG(QStringLiteral("The installation setting %1 is not valid; it is ignored.").arg(key));
}

} // namespace

QUrl SupportServerSettings::parseBaseURL(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (!trimmed.endsWith(u'/'))
        trimmed += u'/';
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        return {};
    return url;
}

QString SupportServerSettings::checkedTicketKeyPart(const QString &text)
{
    if (text.size() != TicketKeyPartLength)
        return {};
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')))
            return {};
    }
    return text;
}

SupportServerSettings SupportServerSettings::fromInstallation(const InstallationSettings &installation)
{
    SupportServerSettings settings;
    // A null text means the key is absent, which is not logged. A blank text is present, parses to
    // an invalid URL and is logged.
    if (const QString text = installation.stringValue(BaseURLKey); !text.isNull()) {
        settings.baseURL = parseBaseURL(text);
        if (!settings.baseURL.isValid())
            logMalformed(BaseURLKey);
    }
    settings.emailAddress = installation.stringValue(EmailAddressKey);
    const auto keyPart = [&](const QString &key) {
        const QString text = installation.stringValue(key);
        const QString part = checkedTicketKeyPart(text);
        if (!text.isNull() && part.isNull())
            logMalformed(key);
        return part;
    };
    settings.ticketKeyPrefix = keyPart(TicketKeyPrefixKey);
    settings.ticketKeySuffix = keyPart(TicketKeySuffixKey);
    return settings;
}

QUrl SupportServerSettings::requestURL(const QString &path) const
{
    if (!baseURL.isValid())
        return {};
    // The path is appended to the escaped form of the base. StrictMode makes a bad path give an
    // invalid URL rather than a corrected one.
    return QUrl(baseURL.toString(QUrl::FullyEncoded) + path, QUrl::StrictMode);
}

} // namespace orvane
