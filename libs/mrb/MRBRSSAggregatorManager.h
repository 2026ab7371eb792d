#pragma once
// Keeps the application's news feed up to date. At most once a day per
// interface language it builds the feed addresses from URL templates, loads
// and parses the first that yields a feed (on a worker thread), keeps only the
// articles whose categories are meant for this build, and stores the feed, the
// read article IDs and a record of the last update in its cache folder:
//   "MRBRSSAggregatorSettings.plist"  XML property list of the read IDs
//   "MRBRSSAggregatorCache.plist"     keyed archive of the current feed
//   "MRBRSSUpdateInfo.plist"          keyed archive of the last update record
// It counts unread articles and tells the rest of the program through the
// notification centre (object: the manager), always on the main thread.
//
// A failed update (no address gave a feed: no connection, an HTTP error page,
// a document that cannot be read) leaves the feed, its file and the read marks
// as they were and is tried again at the next activation of the application.
//
// Main thread only, except what runs on its own worker.
#include "MRBRSSAggregatorEnvironment.h"

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <memory>
#include <optional>

namespace orvane {

class MRBRSSAggregatorManagerDelegate;
class MRBRSSAggregatorSettings;
class MRBRSSFeed;
class MRBRSSFeedUpdateInfo;

class MRBRSSAggregatorManager : public QObject
{
    Q_OBJECT
public:
    static const QString WillUpdateRSSFeedNotification;
    static const QString DidUpdateRSSFeedNotification;
    static const QString DidFailUpdateRSSFeedNotification;
    static const QString DidChangeUnreadArticlesCountNotification;

    static const QString SettingsFileName;
    static const QString CacheFileName;
    static const QString UpdateInfoFileName;
    /// The cache folder, inside the user's library folder, when none is given.
    static const QString DefaultCacheFolderName;
    /// The query of the feed URL templates.
    static const QString RSSFeedURLArgumentsStringValue;

    /// The installation settings the application reads for the base addresses
    /// ("https://host[:port]") of its news server and backup server.
    static const QString NewsServerSettingKey;
    static const QString BackupNewsServerSettingKey;

    /// Each argument may be absent (a null string, no list, no settings): the
    /// getters then give the defaults. Without settings the manager loads and
    /// saves its own. A null applicationVersion takes the application's version.
    MRBRSSAggregatorManager(const std::optional<QStringList> &URLStrings, const QString &applicationName,
                            const QString &applicationVersion, const QString &RSSCacheFolderPath,
                            std::shared_ptr<MRBRSSAggregatorSettings> settings, QObject *parent = nullptr);
    MRBRSSAggregatorManager(const std::optional<QStringList> &URLStrings, const QString &applicationName,
                            const QString &RSSCacheFolderPath, std::shared_ptr<MRBRSSAggregatorSettings> settings,
                            QObject *parent = nullptr);
    explicit MRBRSSAggregatorManager(QObject *parent = nullptr);
    ~MRBRSSAggregatorManager() override;

    /// The application's templates for its news server and backup server, in
    /// that order, from their base addresses; a server without an https base
    /// address is left out.
    static QStringList applicationURLTemplates(const QString &newsServerBaseURL, const QString &backupNewsServerBaseURL);
    /// The hosts of the library's own default servers, used over http when no
    /// templates are given; none are built in.
    static void setDefaultServerHosts(const QStringList &hosts);

    // Updating.
    /// Updates when shouldUpdateRSS() says so.
    void updateRSSIfNeeded();
    /// False only when today's update (in the user's time zone) for the current
    /// language has succeeded.
    bool shouldUpdateRSS() const;
    /// Starts an update on the worker (queued behind a running one; a waiting one is dropped).
    void updateRSS();
    /// The addresses an update tries, in order: every template in the current
    /// language, then every template in English (unless that is the current language).
    QList<QUrl> priotitizedFeedURLs() const;
    /// The first of the application's preferred localizations; "en" without any.
    QString currentLanguageCode() const;
    /// The article categories accepted for this build (built once).
    const QSet<QString> &allowedCategoriesForArticles();

    // Counting and data.
    quint64 articlesCount();
    /// Articles less read IDs; 0 when there are at least as many read IDs.
    quint64 unreadArticlesCount();
    /// The current feed (loaded from the cache file on first use); null without one.
    std::shared_ptr<MRBRSSFeed> rssFeed();
    void setRssFeed(std::shared_ptr<MRBRSSFeed> feed);
    /// The settings (loaded from their file on first use when none were given).
    const std::shared_ptr<MRBRSSAggregatorSettings> &settings();
    /// The last update attempt (loaded from its file on first use); null without one.
    std::shared_ptr<MRBRSSFeedUpdateInfo> lastUpdateInfo() const;
    /// Makes record the last one and writes it to its file.
    void setLastUpdateInfo(std::shared_ptr<MRBRSSFeedUpdateInfo> record);
    QThreadPool *operationQueue() { return &m_operationQueue; }
    /// The templates given, else those of the library's default servers.
    QStringList URLStrings() const;
    /// The folder given, else "com.marrowby.MRBRSSAggregator" in the user's library folder.
    QString rssCacheFolderPath() const;
    QString applicationName() const;
    QString applicationVersion() const;
    QString settingsDefaultFilePath() const;
    QString rssCacheFilePath() const;
    QString rssUpdateInfoFilePath() const;
    QString commonCategory() const { return m_commonCategory; }
    /// Also drops the allowed categories built with the previous one.
    void setCommonCategory(const QString &category);
    QString applicationVersionName() const { return m_applicationVersionName; }
    void setApplicationVersionName(const QString &name) { m_applicationVersionName = name; }
    MRBRSSAggregatorManagerDelegate *delegate() const { return m_delegate; }
    /// Not owned; set it before starting updates.
    void setDelegate(MRBRSSAggregatorManagerDelegate *delegate) { m_delegate = delegate; }
    /// A free slot for the client; the library never reads it.
    QVariant reserved() const;
    void setReserved(const QVariant &value);
    /// Drops the cached feed, categories, update record and version; each is rebuilt on next use.
    void didReceiveMemoryWarning();

    /// Replaces what the manager asks of the system (tests set clock and language).
    void setEnvironment(MRBRSSAggregatorEnvironment environment) { m_environment = std::move(environment); }
    const MRBRSSAggregatorEnvironment &environment() const { return m_environment; }

    // The platform part.
    /// The feed address for a template; null for a fallback when the language
    /// already is English, or when the text is no http(s) address.
    std::optional<QUrl> urlForTemplate(const QString &urlTemplate, bool fallbackLanguage) const;
    /// "?app=<<app-version-name>>&app_version=<<app-version>>&os_version=…".
    QString RSSFeedURLArgumentsString() const { return RSSFeedURLArgumentsStringValue; }
    /// The machine model identifier; null when unknown.
    static QString getHWModelString();

public Q_SLOTS:
    /// Answers the application's activation: updateRSSIfNeeded().
    void applicationBecomesActive();

private Q_SLOTS:
    void applicationStateDidChange(Qt::ApplicationState state);

private:
    /// Shared by the manager and its queued operations, so that an operation
    /// never waits for a manager that is going away.
    struct UpdateState {
        std::atomic<bool> cancelled = false;
    };

    void subscribeToNotifications();
    void unsubscribeFromNotifications();
    void subscribeToSettings();
    void unsubscribeFromSettings();
    void settingsDidChangeReadArticleIDs(qsizetype oldCount);
    void createRSSDictionaryIfNeeded() const;
    void saveSettings();
    void loadSettings();
    bool writeFile(const QString &path, const QByteArray &bytes) const;
    void filterFeedByCategory(MRBRSSFeed &feed);
    void clearSettingsFromAbsentArticles();
    void runUpdateStep(const QList<QUrl> &candidates, const std::shared_ptr<UpdateState> &state);
    void finishParsingFeed(const std::shared_ptr<MRBRSSFeed> &feed);
    void didFailUpdateRssFeed();
    void post(const QString &notification);
    void postOnMainThread(const QString &notification);
    bool callOnMainThreadAndWait(const std::function<void()> &call, const UpdateState &state);
    QString placeholderValue(const QString &placeholder, bool fallbackLanguage) const;

    std::optional<QStringList> m_URLStrings;
    QString m_applicationName;
    QString m_applicationVersion;
    QString m_rssCacheFolderPath;
    std::shared_ptr<MRBRSSAggregatorSettings> m_settings;
    bool m_shouldSaveSettings = true;
    int m_settingsObserver = 0;
    std::shared_ptr<MRBRSSFeed> m_rssFeed;
    bool m_rssFeedLoaded = false;
    mutable std::shared_ptr<MRBRSSFeedUpdateInfo> m_lastUpdateInfo;
    mutable bool m_lastUpdateInfoLoaded = false;
    std::optional<QSet<QString>> m_allowedCategories;
    QString m_commonCategory = QStringLiteral("Marrowby");
    QString m_applicationVersionName;
    MRBRSSAggregatorManagerDelegate *m_delegate = nullptr;
    mutable QMutex m_reservedLock;
    QVariant m_reserved;
    MRBRSSAggregatorEnvironment m_environment = MRBRSSAggregatorEnvironment::system();
    std::shared_ptr<UpdateState> m_updateState;
    QThreadPool m_operationQueue;
};

} // namespace orvane
