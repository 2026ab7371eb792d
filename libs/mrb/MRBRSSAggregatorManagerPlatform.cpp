// The platform part of MRBRSSAggregatorManager: feed addresses from templates,
// the application's activation, the machine model.
#include "MRBRSSAggregatorManager.h"

#include "platform/foundation/Log.h"

#include <QCoreApplication>
#include <QMetaMethod>

#include <array>
#include <utility>

namespace orvane {

const QString MRBRSSAggregatorManager::RSSFeedURLArgumentsStringValue =
    QStringLiteral("?app=<<app-version-name>>&app_version=<<app-version>>&os_version=<<os-version>>"
                   "&device=<<device>>&language=<<userlocale>>");
const QString MRBRSSAggregatorManager::NewsServerSettingKey = QStringLiteral("NewsServerBaseURL");
const QString MRBRSSAggregatorManager::BackupNewsServerSettingKey = QStringLiteral("BackupNewsServerBaseURL");

namespace {

// Replaced in this order, each occurrence, case-sensitively.
constexpr std::array<const char16_t *, 7> placeholders{u"<<app-name>>",   u"<<app-version-name>>", u"<<app-version>>",
                                                       u"<<os-version>>", u"<<device>>",           u"<<language>>",
                                                       u"<<userlocale>>"};

// The characters that may stand in a URL besides letters, digits and "-._~".
const QByteArray legalURLCharacters = QByteArrayLiteral("!#$&'()*+,/:;=?@[]");

} // namespace

QStringList MRBRSSAggregatorManager::applicationURLTemplates(const QString &newsServerBaseURL,
                                                             const QString &backupNewsServerBaseURL)
{
    QStringList templates;
    for (const QString &setting : {newsServerBaseURL, backupNewsServerBaseURL}) {
        QString base = setting.trimmed();
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        if (base.isEmpty())
            continue;
        if (!base.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
            OV_LOG(QStringLiteral("News: a news server setting is no https address; it is not used."));
            continue;
        }
        templates.append(base + QStringLiteral("/<<app-name>>/application-rss.<<language>>.xml") +
                         RSSFeedURLArgumentsStringValue);
    }
    return templates;
}

QString MRBRSSAggregatorManager::placeholderValue(const QString &placeholder, bool fallbackLanguage) const
{
    if (placeholder == u"<<app-name>>")
        return applicationName().toLower();
    if (placeholder == u"<<app-version-name>>")
        return m_applicationVersionName;
    if (placeholder == u"<<app-version>>")
        return applicationVersion();
    if (placeholder == u"<<os-version>>")
        return m_environment.operatingSystemVersion();
    if (placeholder == u"<<device>>")
        return m_environment.hardwareModel();
    if (placeholder == u"<<language>>")
        return fallbackLanguage ? QStringLiteral("en") : currentLanguageCode();
    const QString locale = m_environment.userLocaleIdentifier();
    return locale.isEmpty() ? currentLanguageCode() : locale;
}

std::optional<QUrl> MRBRSSAggregatorManager::urlForTemplate(const QString &urlTemplate, bool fallbackLanguage) const
{
    if (fallbackLanguage && currentLanguageCode() == u"en")
        return std::nullopt;
    QString text = urlTemplate;
    for (const char16_t *placeholder : placeholders) {
        const QString name = QString::fromUtf16(placeholder);
        if (text.contains(name))
            text.replace(name, placeholderValue(name, fallbackLanguage));
    }
    // The whole text is escaped once: values are not escaped one by one.
    const QString escaped = QString::fromLatin1(QUrl::toPercentEncoding(text, legalURLCharacters));
    const QUrl url(escaped, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString MRBRSSAggregatorManager::getHWModelString()
{
    return MRBRSSAggregatorEnvironment::machineModel();
}

void MRBRSSAggregatorManager::subscribeToNotifications()
{
    // The activation signal belongs to the GUI application; a console
    // application has none and never becomes active.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    const int index = application->metaObject()->indexOfSignal("applicationStateChanged(Qt::ApplicationState)");
    if (index < 0)
        return;
    connect(application, SIGNAL(applicationStateChanged(Qt::ApplicationState)), this,
            SLOT(applicationStateDidChange(Qt::ApplicationState)));
}

void MRBRSSAggregatorManager::unsubscribeFromNotifications()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        disconnect(application, nullptr, this, nullptr);
}

void MRBRSSAggregatorManager::applicationStateDidChange(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        applicationBecomesActive();
}

} // namespace orvane
