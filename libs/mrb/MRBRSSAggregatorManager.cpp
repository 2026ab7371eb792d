/*
 * Keeps a cached news feed, its last update record and the user's read marks, loading each lazily
 * from files in the cache folder and writing them back through QSaveFile. Settings either come
 * from the caller or are loaded from the folder's settings file, and m_shouldSaveSettings decides
 * whether they are saved after each change. A settings observer turns each change in the read
 * marks into an optional save and, when the number of marks changes, an unread-count notification.
 * Articles are kept only when one of their categories is in a set built from the application's
 * name and version.
 */
#include "MRBRSSAggregatorManager.h"

#include "MRBLogger.h"
#include "MRBRSSAggregatorSettings.h"
#include "MRBRSSCoding.h"
#include "MRBRSSEntry.h"
#include "MRBRSSFeed.h"
#include "MRBRSSFeedUpdateInfo.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace orvane {

using platform::PropertyList;

const QString MRBRSSAggregatorManager::WillUpdateRSSFeedNotification =
    QStringLiteral("MRBRSSAggregatorWillUpdateRSSFeedNotification");
const QString MRBRSSAggregatorManager::DidUpdateRSSFeedNotification =
    QStringLiteral("MRBRSSAggregatorDidUpdateRSSFeedNotification");
const QString MRBRSSAggregatorManager::DidFailUpdateRSSFeedNotification =
    QStringLiteral("MRBRSSAggregatorDidFailUpdateRSSFeedNotification");
const QString MRBRSSAggregatorManager::DidChangeUnreadArticlesCountNotification =
    QStringLiteral("MRBRSSAggregatorDidChangeUnreadArticlesCountNotification");

const QString MRBRSSAggregatorManager::SettingsFileName = QStringLiteral("MRBRSSAggregatorSettings.plist");
const QString MRBRSSAggregatorManager::CacheFileName = QStringLiteral("MRBRSSAggregatorCache.plist");
const QString MRBRSSAggregatorManager::UpdateInfoFileName = QStringLiteral("MRBRSSUpdateInfo.plist");
const QString MRBRSSAggregatorManager::DefaultCacheFolderName = QStringLiteral("com.marrowby.MRBRSSAggregator");

namespace {

// The cache archive is ours, but a damaged or foreign file must not make us read without bound.
constexpr qint64 maxCacheFileSize = 64 * 1024 * 1024;

// Gives empty data for a missing, unreadable or oversized file; the read is capped as well, in
// case the file grows after its size was checked.
QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxCacheFileSize)
        return {};
    return file.read(maxCacheFileSize);
}

} // namespace

MRBRSSAggregatorManager::MRBRSSAggregatorManager(const std::optional<QStringList> &URLStrings,
                                                 const QString &applicationName, const QString &applicationVersion,
                                                 const QString &RSSCacheFolderPath,
                                                 std::shared_ptr<MRBRSSAggregatorSettings> settings, QObject *parent)
    : QObject(parent), m_URLStrings(URLStrings), m_applicationName(applicationName),
      m_applicationVersion(applicationVersion), m_rssCacheFolderPath(RSSCacheFolderPath),
      m_settings(std::move(settings)), m_shouldSaveSettings(!m_settings),
      m_updateState(std::make_shared<UpdateState>())
{
    // Record classes are registered before rssFeed or lastUpdateInfo decodes any cache archive.
    MRBRSSCoding::registerClasses();
    // With one thread, the pool runs queued operations one at a time.
    m_operationQueue.setMaxThreadCount(1);
    createRSSDictionaryIfNeeded();
    // subscribeToSettings loads settings from file first when none were given, so the observer
    // always attaches to an existing object.
    subscribeToSettings();
    subscribeToNotifications();
}

// Passes a null version, so applicationVersion falls back to the application object's.
MRBRSSAggregatorManager::MRBRSSAggregatorManager(const std::optional<QStringList> &URLStrings,
                                                 const QString &applicationName, const QString &RSSCacheFolderPath,
                                                 std::shared_ptr<MRBRSSAggregatorSettings> settings, QObject *parent)
    : MRBRSSAggregatorManager(URLStrings, applicationName, QString(), RSSCacheFolderPath, std::move(settings), parent)
{
}

MRBRSSAggregatorManager::MRBRSSAggregatorManager(QObject *parent)
    : MRBRSSAggregatorManager(std::nullopt, QString(), QString(), QString(), nullptr, parent)
{
}

// ---- Defaults and paths -------------------------------------------------------

namespace {

QMutex defaultHostsLock;
QStringList defaultHosts;

} // namespace

void MRBRSSAggregatorManager::setDefaultServerHosts(const QStringList &hosts)
{
    // The host list is shared by every manager in the process, so it is read and written under its
    // own lock.
    QMutexLocker lock(&defaultHostsLock);
    defaultHosts = hosts;
}

QStringList MRBRSSAggregatorManager::URLStrings() const
{
    // An explicit list, even an empty one, replaces the default templates.
    if (m_URLStrings)
        return *m_URLStrings;
    QMutexLocker lock(&defaultHostsLock);
    QStringList templates;
    for (const QString &entry : defaultHosts) {
        // Hosts are trimmed and blank ones skipped; each remaining host gives one template with
        // its placeholders left in it.
        const QString host = entry.trimmed();
        if (!host.isEmpty())
            templates.append(QStringLiteral("http://") + host +
                             QStringLiteral("/<<app-name>>/application-rss.<<language>>.xml") +
                             RSSFeedURLArgumentsStringValue);
    }
    return templates;
}

QString MRBRSSAggregatorManager::rssCacheFolderPath() const
{
    // A non-null path is used even when it is empty; otherwise the default folder lies in the
    // library folder, and the result is null when there is no library folder.
    if (!m_rssCacheFolderPath.isNull())
        return m_rssCacheFolderPath;
    const QString library = MRBLogger::libraryDirectoryPath();
    return library.isNull() ? QString() : library + QLatin1Char('/') + DefaultCacheFolderName;
}

QString MRBRSSAggregatorManager::applicationName() const
{
    return m_applicationName.isNull() ? QCoreApplication::applicationName() : m_applicationName;
}

QString MRBRSSAggregatorManager::applicationVersion() const
{
    return m_applicationVersion.isNull() ? QCoreApplication::applicationVersion() : m_applicationVersion;
}

QString MRBRSSAggregatorManager::settingsDefaultFilePath() const
{
    return rssCacheFolderPath() + QLatin1Char('/') + SettingsFileName;
}

QString MRBRSSAggregatorManager::rssCacheFilePath() const
{
    return rssCacheFolderPath() + QLatin1Char('/') + CacheFileName;
}

QString MRBRSSAggregatorManager::rssUpdateInfoFilePath() const
{
    return rssCacheFolderPath() + QLatin1Char('/') + UpdateInfoFileName;
}

void MRBRSSAggregatorManager::setCommonCategory(const QString &category)
{
    m_commonCategory = category;
    // Dropping the cached set makes allowedCategoriesForArticles rebuild it with the new category.
    m_allowedCategories.reset();
}

QVariant MRBRSSAggregatorManager::reserved() const
{
    QMutexLocker lock(&m_reservedLock);
    return m_reserved;
}

void MRBRSSAggregatorManager::setReserved(const QVariant &value)
{
    QMutexLocker lock(&m_reservedLock);
    m_reserved = value;
}

void MRBRSSAggregatorManager::didReceiveMemoryWarning()
{
    // Cached records are dropped and marked unloaded, so the next access reads them from disk
    // again; clearing the version makes applicationVersion answer from the application object.
    m_rssFeed.reset();
    m_rssFeedLoaded = false;
    m_allowedCategories.reset();
    m_lastUpdateInfo.reset();
    m_lastUpdateInfoLoaded = false;
    m_applicationVersion = QString();
}

// ---- Files ---------------------------------------------------------------------

void MRBRSSAggregatorManager::createRSSDictionaryIfNeeded() const
{
    const QString folder = rssCacheFolderPath();
    if (!folder.isEmpty())
        QDir().mkpath(folder);
}

bool MRBRSSAggregatorManager::writeFile(const QString &path, const QByteArray &bytes) const
{
    createRSSDictionaryIfNeeded();
    QSaveFile file(path);
    // Empty data is refused; QSaveFile writes to a temporary file and replaces path only on
    // commit, so a failed write leaves the old file as it was.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        OV_LOG(QStringLiteral("News: the file %1 could not be written.").arg(QFileInfo(path).fileName()));
        return false;
    }
    return true;
}

void MRBRSSAggregatorManager::loadSettings()
{
    m_settings = std::make_shared<MRBRSSAggregatorSettings>();
    // The dictionary stays empty when the file is missing, unreadable or not a dictionary, and the
    // settings object then chooses its own state.
    std::optional<QVariantMap> dictionary;
    if (const std::optional<PropertyList> stored = PropertyList::readFile(settingsDefaultFilePath());
        stored && stored->isDictionary())
        dictionary = stored->toVariant().toMap();
    m_settings->initWithDictionaryRepresentation(dictionary);
}

void MRBRSSAggregatorManager::saveSettings()
{
    const std::optional<PropertyList> plist = PropertyList::fromVariant(m_settings->dictionaryRepresentation());
    // Nothing is written when the dictionary cannot be turned into a property list or into XML.
    if (const std::optional<QByteArray> bytes = plist ? plist->toXml() : std::nullopt)
        writeFile(settingsDefaultFilePath(), *bytes);
}

const std::shared_ptr<MRBRSSAggregatorSettings> &MRBRSSAggregatorManager::settings()
{
    if (!m_settings)
        loadSettings();
    return m_settings;
}

std::shared_ptr<MRBRSSFeed> MRBRSSAggregatorManager::rssFeed()
{
    if (!m_rssFeedLoaded) {
        // The flag is set before reading, so whatever the cache yields, even null, is kept, and
        // the file is not reread on each call.
        m_rssFeedLoaded = true;
        m_rssFeed = MRBRSSCoding::unarchivedRecord<MRBRSSFeed>(readSmallFile(rssCacheFilePath()), MRBRSSFeed::ClassName);
    }
    return m_rssFeed;
}

void MRBRSSAggregatorManager::setRssFeed(std::shared_ptr<MRBRSSFeed> feed)
{
    m_rssFeedLoaded = true;
    // Passing the same pointer does nothing; a new feed is not written to the cache file here, but
    // read marks for articles missing from it are dropped.
    if (feed == m_rssFeed)
        return;
    m_rssFeed = std::move(feed);
    clearSettingsFromAbsentArticles();
}

std::shared_ptr<MRBRSSFeedUpdateInfo> MRBRSSAggregatorManager::lastUpdateInfo() const
{
    if (!m_lastUpdateInfoLoaded) {
        m_lastUpdateInfoLoaded = true;
        m_lastUpdateInfo = MRBRSSCoding::unarchivedRecord<MRBRSSFeedUpdateInfo>(readSmallFile(rssUpdateInfoFilePath()),
                                                                                MRBRSSFeedUpdateInfo::ClassName);
    }
    return m_lastUpdateInfo;
}

void MRBRSSAggregatorManager::setLastUpdateInfo(std::shared_ptr<MRBRSSFeedUpdateInfo> record)
{
    m_lastUpdateInfoLoaded = true;
    if (record == m_lastUpdateInfo)
        return;
    m_lastUpdateInfo = std::move(record);
    // A null record clears only the copy in memory; the file on disk stays.
    if (m_lastUpdateInfo)
        writeFile(rssUpdateInfoFilePath(), MRBRSSCoding::archivedData(m_lastUpdateInfo));
}

// ---- Read marks and counting -----------------------------------------------------

void MRBRSSAggregatorManager::subscribeToSettings()
{
    settings();
    m_settingsObserver = m_settings->addObserver([this](const std::optional<QSet<QString>> &old) {
        // The observer receives the previous set, and a missing set counts as zero marks.
        settingsDidChangeReadArticleIDs(old ? old->size() : 0);
    });
}

void MRBRSSAggregatorManager::unsubscribeFromSettings()
{
    if (m_settings && m_settingsObserver)
        m_settings->removeObserver(m_settingsObserver);
    m_settingsObserver = 0;
}

void MRBRSSAggregatorManager::settingsDidChangeReadArticleIDs(qsizetype oldCount)
{
    if (m_shouldSaveSettings)
        saveSettings();
    const auto &ids = m_settings->readArticleIDs();
    // A notification is posted only when the number of marks changed: replacing one ID with
    // another keeps the count and posts nothing.
    if (oldCount != (ids ? ids->size() : 0))
        post(DidChangeUnreadArticlesCountNotification);
}

quint64 MRBRSSAggregatorManager::articlesCount()
{
    const std::shared_ptr<MRBRSSFeed> feed = rssFeed();
    return feed ? quint64(feed->articles().size()) : 0;
}

quint64 MRBRSSAggregatorManager::unreadArticlesCount()
{
    const quint64 articles = articlesCount();
    const auto &ids = settings()->readArticleIDs();
    const quint64 read = ids ? quint64(ids->size()) : 0;
    // Marks are counted without matching them to the feed, so they can outnumber the articles;
    // with 5 articles and 7 marks the result is 0 rather than an unsigned wrap.
    return read >= articles ? 0 : articles - read;
}

void MRBRSSAggregatorManager::clearSettingsFromAbsentArticles()
{
    const auto &ids = settings()->readArticleIDs();
    if (!ids || ids->isEmpty())
        return;
    QSet<QString> present;
    // Uses m_rssFeed without loading it; with no feed nothing counts as present and every mark is
    // removed. Articles with a null ID are skipped.
    if (m_rssFeed) {
        for (const auto &article : m_rssFeed->articles()) {
            if (!article->ID().isNull())
                present.insert(article->ID());
        }
    }
    const QSet<QString> kept = QSet<QString>(*ids).intersect(present);
    // The marks are replaced only when something was removed, so the observer does not fire for an
    // unchanged set.
    if (kept.size() != ids->size())
        m_settings->setReadArticleIDs(kept);
}

const QSet<QString> &MRBRSSAggregatorManager::allowedCategoriesForArticles()
{
    if (!m_allowedCategories) {
        QSet<QString> categories{m_commonCategory};
        const QString name = applicationName();
        const QString version = applicationVersion();
        QString prefix;
        const QStringList components = QStringList{QString()} + version.split(QLatin1Char('.'));
        for (const QString &component : components) {
            if (prefix.isEmpty())
                prefix = component;
            else
                prefix += QLatin1Char('.') + component;
            categories.insert(prefix.isEmpty() ? name + QStringLiteral("/*")
                                               : name + QLatin1Char('/') + prefix + QStringLiteral(".*"));
        }
        categories.insert(name + QLatin1Char('/') + version);
        m_allowedCategories = std::move(categories);
    }
    return *m_allowedCategories;
}

void MRBRSSAggregatorManager::filterFeedByCategory(MRBRSSFeed &feed)
{
    const QSet<QString> &allowed = allowedCategoriesForArticles();
    // An article is removed unless one of its categories is allowed, so an article with no
    // categories is always removed.
    feed.articles().removeIf([&allowed](const std::shared_ptr<MRBRSSEntry> &article) {
        for (const QString &category : article->categories()) {
            if (allowed.contains(category))
                return false;
        }
        return true;
    });
}

void MRBRSSAggregatorManager::post(const QString &notification)
{
    // Posts with this manager as the sender.
    platform::NotificationCenter::defaultCenter().post(notification, this);
}

} // namespace orvane
