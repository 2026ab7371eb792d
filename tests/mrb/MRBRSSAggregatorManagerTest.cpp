// The news manager against a local news server and its backup: the addresses it
// tries, the update policy with a set clock and language, the cache files, the
// read marks and unread count, and what failures leave in place.
#include "FeedServer.h"

#include "mrb/MRBRSSAggregatorManager.h"
#include "mrb/MRBRSSAggregatorManagerDelegate.h"
#include "mrb/MRBRSSAggregatorSettings.h"
#include "mrb/MRBRSSEntry.h"
#include "mrb/MRBRSSFeed.h"
#include "mrb/MRBRSSFeedUpdateInfo.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/network/HttpClient.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

namespace orvane {
namespace {

using platform::NotificationCenter;

// <<app-name>> and <<language>> are placeholders the manager fills in. serverPath shows the app
// name in lower case, as "orvanetrial".
const QString newsPath = QStringLiteral("/<<app-name>>/application-rss.<<language>>.xml");

// guid carries the article ID, categories repeat as given, and pubDate is added only when a date
// is passed.
QByteArray item(const QByteArray &id, const QByteArrayList &categories, const QByteArray &date = {})
{
    QByteArray text = "<item><title>Article " + id + "</title><guid>" + id + "</guid>";
    for (const QByteArray &category : categories)
        text += "<category>" + category + "</category>";
    if (!date.isEmpty())
        text += "<pubDate>" + date + "</pubDate>";
    return text + "<description>&lt;p&gt;Body " + id + "&lt;/p&gt;</description></item>";
}

// A non-empty styleSheet adds an xml-stylesheet instruction whose href the feed is expected to
// report as its style sheet URL.
QByteArray rss(const QByteArrayList &items, const QByteArray &styleSheet = {})
{
    QByteArray head = "<?xml version=\"1.0\"?>";
    if (!styleSheet.isEmpty())
        head += "<?xml-stylesheet type=\"text/css\" href=\"" + styleSheet + "\"?>";
    return head + "<rss version=\"2.0\"><channel><title>News</title>" + items.join() + "</channel></rss>";
}

// Four articles: two meant for a 2.1.3 build, one for 3.x, one without a category.
QByteArray standardFeed()
{
    // With the categories checked in acceptsTheCategoriesOfItsBuild, a (2.*) and b (the common
    // category) pass, while c (3.*) and d (no category) are dropped.
    return rss({item("a", {"OrvaneTrial/2.*"}, "Sat, 07 Sep 2002 09:42:31 +0000"), item("b", {"Quillfen"}),
                item("c", {"OrvaneTrial/3.*"}), item("d", {})});
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MRBRSSAggregatorManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(cache.isValid()); }
    // Every observer added in makeManager uses this fixture as its key, so this removes them all
    // before the fixture and its fields are destroyed.
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this)); }

    QString serverPath(const QString &language) const
    {
        return QStringLiteral("/orvanetrial/application-rss.%1.xml").arg(language);
    }

    // The news server comes before the backup. The appended arguments form the query the server
    // sees, which begins "?app=OrvaneTrial&app_version=2.1.3".
    QStringList templates() const
    {
        return {news.baseUrl() + newsPath + MRBRSSAggregatorManager::RSSFeedURLArgumentsStringValue,
                backup.baseUrl() + newsPath + MRBRSSAggregatorManager::RSSFeedURLArgumentsStringValue};
    }

    std::unique_ptr<MRBRSSAggregatorManager> makeManager(std::optional<QStringList> urls = {},
                                                         std::shared_ptr<MRBRSSAggregatorSettings> settings = {})
    {
        // Without urls both local servers are used. Without settings the manager keeps its own,
        // stored at settingsDefaultFilePath().
        auto manager = std::make_unique<MRBRSSAggregatorManager>(urls ? *urls : templates(), QStringLiteral("OrvaneTrial"),
                                                                 QStringLiteral("2.1.3"), cache.path(), settings);
        // The environment sets the clock, the zone (UTC+2), the language, the locale, the OS and
        // the device. Its lambdas read the fixture's fields at each call, so a test can change
        // now, language or locale between calls.
        MRBRSSAggregatorEnvironment environment;
        environment.now = [this] { return now; };
        environment.timeZone = [] { return QTimeZone(2 * 3600); };
        environment.preferredLocalizations = [this] { return QStringList{language}; };
        environment.userLocaleIdentifier = [this] { return locale; };
        environment.operatingSystemVersion = [] { return QStringLiteral("Debian GNU/Linux 12 (bookworm)"); };
        environment.hardwareModel = [] { return QStringLiteral("Model 7"); };
        manager->setEnvironment(environment);
        manager->setApplicationVersionName(QStringLiteral("OrvaneTrial"));
        manager->setCommonCategory(QStringLiteral("Quillfen"));
        // Records every notification this manager posts and checks that each one arrives on the
        // main thread. On a failure notification it takes the update info as it stands at that
        // moment.
        NotificationCenter::defaultCenter().addObserver(
            static_cast<const void *>(this), QString(), manager.get(), [this](const platform::Notification &n) {
                events.append(n.name);
                onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
                if (n.name == MRBRSSAggregatorManager::DidFailUpdateRSSFeedNotification)
                    recordAtFailure = lastManager->lastUpdateInfo();
            });
        // The failure handler reads lastManager, so with two managers it looks at the newer one.
        lastManager = manager.get();
        return manager;
    }

    // Runs events until the manager's worker is idle and what it queued has run.
    void settle(MRBRSSAggregatorManager &manager)
    {
        QElapsedTimer timer;
        timer.start();
        // Waits in 10 ms slices and drains events between them, so work queued for the main thread
        // can run. 20 seconds caps a worker that never finishes.
        while (!manager.operationQueue()->waitForDone(10) && timer.elapsed() < 20000)
            test::drainEvents();
        // Two more passes run the events posted by the ones just drained.
        test::drainEvents();
        test::drainEvents();
    }

    void update(MRBRSSAggregatorManager &manager)
    {
        // Goes through the update policy, so a call on a day that already succeeded sends no
        // request.
        manager.updateRSSIfNeeded();
        settle(manager);
    }

    // Counts the requests on both servers, since a failed attempt moves on to the backup.
    qsizetype requestCount() const { return news.requests().size() + backup.requests().size(); }

    QTemporaryDir cache;
    test::FeedServer news;
    test::FeedServer backup;
    // 09:00 UTC is 11:00 on 10 May in the environment's UTC+2 zone.
    QDateTime now = QDateTime(QDate(2024, 5, 10), QTime(9, 0), QTimeZone::utc());
    // The language is not English, so every template also gives an English fallback address.
    QString language = QStringLiteral("de");
    QString locale = QStringLiteral("de_CH");
    QStringList events;
    bool onMainThread = true;
    MRBRSSAggregatorManager *lastManager = nullptr;
    std::shared_ptr<MRBRSSFeedUpdateInfo> recordAtFailure;
};

TEST_F(MRBRSSAggregatorManagerTest, buildsTheAddressesItTriesFromTheTemplates)
{
    auto manager = makeManager(QStringList{
        QStringLiteral("https://news.example/<<app-name>>/rss.<<language>>.<<language>>.xml?app=<<app-version-name>>"
                       "&v=<<app-version>>&os=<<os-version>>&device=<<device>>&locale=<<userlocale>>"),
        QStringLiteral("https://backup.example/<<language>>"),
        QStringLiteral("no address at all"),
    });
    // Each template gives one address per language, all German ones first and then the English
    // fallbacks. The template that is no address at all is dropped, leaving four, and both
    // <<language>> in the first template are replaced.
    QList<QUrl> urls = manager->priotitizedFeedURLs();
    ASSERT_EQ(urls.size(), 4);
    // Spaces in the OS and device names are percent-encoded, while slashes and parentheses stay as
    // they are.
    EXPECT_EQ(urls[0].toString(QUrl::FullyEncoded),
              u"https://news.example/orvanetrial/rss.de.de.xml?app=OrvaneTrial&v=2.1.3"
              u"&os=Debian%20GNU/Linux%2012%20(bookworm)&device=Model%207&locale=de_CH");
    EXPECT_EQ(urls[1].toString(), u"https://backup.example/de");
    EXPECT_EQ(urls[2].toString(QUrl::FullyEncoded),
              u"https://news.example/orvanetrial/rss.en.en.xml?app=OrvaneTrial&v=2.1.3"
              u"&os=Debian%20GNU/Linux%2012%20(bookworm)&device=Model%207&locale=de_CH");
    EXPECT_EQ(urls[3].toString(), u"https://backup.example/en");

    // In English there is nothing to fall back to; an empty locale gives the language.
    language = QStringLiteral("en");
    locale.clear();
    urls = manager->priotitizedFeedURLs();
    ASSERT_EQ(urls.size(), 2);
    EXPECT_TRUE(urls[0].toString().endsWith(u"locale=en"));
}

TEST_F(MRBRSSAggregatorManagerTest, acceptsTheCategoriesOfItsBuild)
{
    auto manager = makeManager();
    // For 2.1.3 the set holds the common category, the app's wildcard, each version prefix
    // followed by .* and the exact version.
    EXPECT_EQ(manager->allowedCategoriesForArticles(),
              (QSet<QString>{QStringLiteral("Quillfen"), QStringLiteral("OrvaneTrial/*"), QStringLiteral("OrvaneTrial/2.*"),
                             QStringLiteral("OrvaneTrial/2.1.*"), QStringLiteral("OrvaneTrial/2.1.3.*"),
                             QStringLiteral("OrvaneTrial/2.1.3")}));
}

TEST_F(MRBRSSAggregatorManagerTest, storesTheFilteredFeedAndCountsItsArticles)
{
    news.setRoute(serverPath(QStringLiteral("de")), standardFeed());
    auto manager = makeManager();
    // Before any update there is no feed, and so no unread article.
    EXPECT_EQ(manager->unreadArticlesCount(), 0u);
    update(*manager);

    // The unread count going from 0 to 2 posts the third notification, after the update's own two.
    EXPECT_EQ(events, (QStringList{MRBRSSAggregatorManager::WillUpdateRSSFeedNotification,
                                   MRBRSSAggregatorManager::DidUpdateRSSFeedNotification,
                                   MRBRSSAggregatorManager::DidChangeUnreadArticlesCountNotification}));
    EXPECT_TRUE(onMainThread);
    ASSERT_EQ(news.requests().size(), 1);
    // The query starts with the application name and version. The rest of it is not pinned.
    EXPECT_TRUE(news.requests().first().startsWith(serverPath(QStringLiteral("de")) + QStringLiteral("?app=OrvaneTrial&app_version=2.1.3")));
    ASSERT_TRUE(manager->rssFeed());
    QStringList ids;
    for (const auto &article : manager->rssFeed()->articles())
        ids.append(article->ID());
    EXPECT_EQ(ids, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(manager->unreadArticlesCount(), 2u);
    ASSERT_TRUE(manager->lastUpdateInfo());
    EXPECT_EQ(manager->lastUpdateInfo()->state(), MRBRSSFeedUpdateInfo::Succeeded);
    EXPECT_EQ(manager->lastUpdateInfo()->languageCode(), u"de");

    // A new manager over the same folder reads all of it back from the files.
    for (const QString &name : {MRBRSSAggregatorManager::CacheFileName, MRBRSSAggregatorManager::UpdateInfoFileName})
        EXPECT_TRUE(QFile::exists(cache.filePath(name))) << name.toStdString();
    auto again = makeManager();
    ASSERT_TRUE(again->rssFeed());
    EXPECT_EQ(again->rssFeed()->articles().size(), 2);
    // The date parsed from a's pubDate, a time with an offset of +0000, survives the trip through
    // the cache.
    EXPECT_EQ(again->rssFeed()->articles().first()->date(),
              QDateTime(QDate(2002, 9, 7), QTime(9, 42, 31), QTimeZone::utc()));
    EXPECT_EQ(again->unreadArticlesCount(), 2u);
    // The update info file records a successful update today, so no new one is due.
    EXPECT_FALSE(again->shouldUpdateRSS());
}

TEST_F(MRBRSSAggregatorManagerTest, updatesAtMostOncePerDayAndLanguage)
{
    news.setRoute(serverPath(QStringLiteral("de")), standardFeed());
    news.setRoute(serverPath(QStringLiteral("fr")), standardFeed());
    auto manager = makeManager();
    update(*manager);
    EXPECT_EQ(requestCount(), 1);

    // Later the same day (in the user's zone, two hours ahead of UTC): nothing.
    now = now.addSecs(12 * 3600); // 23:00 there
    manager->applicationBecomesActive();
    settle(*manager);
    EXPECT_EQ(requestCount(), 1);

    // Past midnight there, although still the same UTC day.
    now = now.addSecs(3600);
    // Another hour makes 22:00 UTC, which is 00:00 on 11 May in UTC+2, so a new day has begun for
    // the user.
    manager->applicationBecomesActive();
    settle(*manager);
    EXPECT_EQ(requestCount(), 2);

    // Another interface language updates at once.
    language = QStringLiteral("fr");
    manager->applicationBecomesActive();
    settle(*manager);
    EXPECT_EQ(requestCount(), 3);
    // The update info now records French as its language.
    EXPECT_EQ(manager->lastUpdateInfo()->languageCode(), u"fr");
}

TEST_F(MRBRSSAggregatorManagerTest, retriesAtEveryActivationAfterAFailure)
{
    // A 503 counts as a failure.
    news.setRoute(serverPath(QStringLiteral("de")), {503, "text/html", "<html/>"});
    auto manager = makeManager(QStringList{templates().first()});
    update(*manager);
    ASSERT_TRUE(manager->lastUpdateInfo());
    EXPECT_EQ(manager->lastUpdateInfo()->state(), MRBRSSFeedUpdateInfo::Failed);
    const qsizetype afterFirst = requestCount(); // the language, then English
    // With one template, the German address fails and then the English one does too, which makes
    // two requests.
    EXPECT_EQ(afterFirst, 2);

    manager->applicationBecomesActive();
    settle(*manager);
    // After a failed update every activation retries both addresses, even on the same day.
    EXPECT_EQ(requestCount(), 2 * afterFirst);

    news.setRoute(serverPath(QStringLiteral("de")), standardFeed());
    manager->applicationBecomesActive();
    settle(*manager);
    EXPECT_EQ(manager->lastUpdateInfo()->state(), MRBRSSFeedUpdateInfo::Succeeded);
    manager->applicationBecomesActive();
    settle(*manager);
    // Once an update has succeeded, another activation on the same day sends nothing.
    EXPECT_EQ(requestCount(), 2 * afterFirst + 1);
}

TEST_F(MRBRSSAggregatorManagerTest, fallsBackToTheBackupServerAndToEnglish)
{
    struct Case {
        const char *name;
        bool newsGerman, backupGerman, newsEnglish, backupEnglish;
        const char *servedBy;
    };
    // Each row says which of the four addresses answer. servedBy lists the IDs of the two articles
    // the winning address serves: its server's name, then its language.
    const std::vector<Case> cases{
        {"the news server", true, true, true, true, "news de"},
        {"the backup server", false, true, true, true, "backup de"},
        {"English from the news server", false, false, true, true, "news en"},
        {"English from the backup server", false, false, false, true, "backup en"},
    };
    // Routes, logs and cache are reset, so each case starts with no stored feed and the update is
    // due.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        news.clearRoutes();
        backup.clearRoutes();
        news.clearRequests();
        backup.clearRequests();
        QDir(cache.path()).removeRecursively();
        // Both items are in the common category, so the filter keeps both. A route left off
        // answers 404.
        const auto serve = [&](test::FeedServer &server, const char *language, bool on) {
            if (on)
                server.setRoute(serverPath(QString::fromLatin1(language)),
                                rss({item(&server == &news ? "news" : "backup", {"Quillfen"}),
                                     item(language, {"Quillfen"})}));
        };
        serve(news, "de", c.newsGerman);
        serve(backup, "de", c.backupGerman);
        serve(news, "en", c.newsEnglish);
        serve(backup, "en", c.backupEnglish);
        auto manager = makeManager();
        update(*manager);
        ASSERT_TRUE(manager->rssFeed());
        const auto &articles = manager->rssFeed()->articles();
        ASSERT_EQ(articles.size(), 2);
        // The first address that answers decides the feed, in the order news de, backup de, news
        // en, backup en.
        EXPECT_EQ(articles[0]->ID() + QLatin1Char(' ') + articles[1]->ID(), QString::fromLatin1(c.servedBy));
    }
}

TEST_F(MRBRSSAggregatorManagerTest, aFailedUpdateLeavesTheCacheAndReadMarks)
{
    news.setRoute(serverPath(QStringLiteral("de")), standardFeed());
    auto manager = makeManager(QStringList{templates().first()});
    update(*manager);
    // Marks a as read, so the unread count is 1 and the settings file has content to compare.
    manager->settings()->setReadArticleIDs(QSet<QString>{QStringLiteral("a")});
    const QByteArray cacheBefore = fileBytes(manager->rssCacheFilePath());
    const QByteArray settingsBefore = fileBytes(manager->settingsDefaultFilePath());
    ASSERT_FALSE(cacheBefore.isEmpty());
    ASSERT_FALSE(settingsBefore.isEmpty());

    // Nested entities: a is 16 characters, and each of b through j repeats the one before it four
    // times, so &j; would expand to 16 × 4^9 = 4,194,304 characters.
    QByteArray laughs = "<!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaaaaaaaa\">";
    for (char c = 'b'; c <= 'j'; ++c)
        laughs += QByteArray("<!ENTITY ") + c + " \"" + QByteArray("&") + char(c - 1) + ";" + QByteArray("&") +
                  char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";\">";
    laughs += "]><rss><channel><title>&j;</title></channel></rss>";
    // The cases are an error status with a valid body, a 404, broken XML, the expanding entities
    // and 9 MiB of '<'. Each is served for both German and English, so no fallback can succeed.
    const std::vector<std::pair<const char *, test::FeedServer::Response>> cases{
        {"an error page that is well-formed", {500, "application/xml", "<rss><channel/></rss>"}},
        {"a not-found page", {404, "text/html", "<html><body>Not here</body></html>"}},
        {"malformed XML", {200, "application/xml", "<rss><channel><item></channel>"}},
        {"entity expansion", {200, "application/xml", laughs}},
        {"a huge document", {200, "application/xml", QByteArray(9 * 1024 * 1024, '<')}},
    };
    for (const auto &[name, response] : cases) {
        SCOPED_TRACE(name);
        news.setRoute(serverPath(QStringLiteral("de")), response);
        news.setRoute(serverPath(QStringLiteral("en")), response);
        // Moves the clock on a day, so each case's failure date can be told apart from the last
        // one.
        now = now.addDays(1);
        events.clear();
        recordAtFailure.reset();
        update(*manager);
        EXPECT_EQ(events, (QStringList{MRBRSSAggregatorManager::WillUpdateRSSFeedNotification,
                                       MRBRSSAggregatorManager::DidFailUpdateRSSFeedNotification}));
        EXPECT_EQ(manager->lastUpdateInfo()->state(), MRBRSSFeedUpdateInfo::Failed);
        EXPECT_EQ(manager->lastUpdateInfo()->date(), now);
        // The cache and settings files must be byte for byte what they were, and the feed in
        // memory keeps a and b with a still read.
        EXPECT_EQ(fileBytes(manager->rssCacheFilePath()), cacheBefore);
        EXPECT_EQ(fileBytes(manager->settingsDefaultFilePath()), settingsBefore);
        EXPECT_EQ(manager->rssFeed()->articles().size(), 2);
        EXPECT_EQ(manager->unreadArticlesCount(), 1u);
    }
    // Failures are recorded on the main thread, after the notification.
    EXPECT_TRUE(onMainThread);
}

TEST_F(MRBRSSAggregatorManagerTest, loadsOnlyHttpStyleSheets)
{
    // The style sheet is served as plain CSS under a separate path.
    news.setRoute(QStringLiteral("/news.css"), "p { color: #336; }", "text/css");
    // Only the absolute http address that answers 200 gives text. A 404, a relative name, a local
    // file and ftp each give a null style sheet.
    const std::vector<std::pair<QString, QString>> cases{
        {news.baseUrl() + QStringLiteral("/news.css"), QStringLiteral("p { color: #336; }")},
        {news.baseUrl() + QStringLiteral("/missing.css"), QString()},
        {QStringLiteral("news.css"), QString()},
        {QStringLiteral("file:///etc/hostname"), QString()},
        {QStringLiteral("ftp://127.0.0.1/news.css"), QString()},
    };
    for (const auto &[address, expected] : cases) {
        SCOPED_TRACE(address.toStdString());
        // Removing the cache makes every case update and keeps an earlier case's style sheet from
        // being read back.
        QDir(cache.path()).removeRecursively();
        news.setRoute(serverPath(QStringLiteral("de")), rss({item("a", {"Quillfen"})}, address.toUtf8()));
        auto manager = makeManager();
        update(*manager);
        ASSERT_TRUE(manager->rssFeed());
        // The URL is kept as written, even when nothing is loaded from it.
        EXPECT_EQ(manager->rssFeed()->styleSheetURL(), address);
        EXPECT_EQ(manager->rssFeed()->styleSheet(), expected);
        // The null check tells a style sheet that was never loaded apart from an empty one.
        EXPECT_EQ(manager->rssFeed()->styleSheet().isNull(), expected.isNull());
    }
}

TEST_F(MRBRSSAggregatorManagerTest, keepsReadMarksAndTheUnreadCount)
{
    news.setRoute(serverPath(QStringLiteral("de")), standardFeed());
    auto manager = makeManager();
    update(*manager);
    events.clear();
    const auto &settings = manager->settings();
    // No marks have been set yet, which is not the same as an empty set.
    EXPECT_FALSE(settings->readArticleIDs().has_value());

    settings->setReadArticleIDs(QSet<QString>{QStringLiteral("a")});
    EXPECT_EQ(events, QStringList{MRBRSSAggregatorManager::DidChangeUnreadArticlesCountNotification});
    EXPECT_EQ(manager->unreadArticlesCount(), 1u);
    const auto stored = platform::PropertyList::readFile(manager->settingsDefaultFilePath());
    ASSERT_TRUE(stored);
    // The stored marks are written as a list of IDs.
    EXPECT_EQ(stored->value(MRBRSSAggregatorSettings::ReadArticleIDsKey).toVariant(),
              QVariantList{QStringLiteral("a")});

    // The same set again: the file is written, but the count did not change.
    events.clear();
    settings->setReadArticleIDs(QSet<QString>{QStringLiteral("a")});
    EXPECT_TRUE(events.isEmpty());

    // A new feed without "a" drops its mark from the file.
    news.setRoute(serverPath(QStringLiteral("de")), rss({item("b", {"Quillfen"}), item("e", {"Quillfen"})}));
    now = now.addDays(1);
    update(*manager);
    // The read set becomes empty rather than absent, and b and e are both unread.
    EXPECT_EQ(manager->settings()->readArticleIDs(), QSet<QString>{});
    const auto pruned = platform::PropertyList::readFile(manager->settingsDefaultFilePath());
    ASSERT_TRUE(pruned);
    EXPECT_EQ(pruned->value(MRBRSSAggregatorSettings::ReadArticleIDsKey).toVariant(), QVariantList{});
    EXPECT_EQ(manager->unreadArticlesCount(), 2u);
}

TEST_F(MRBRSSAggregatorManagerTest, countsNoUnreadArticlesWithoutAFeed)
{
    // Read IDs x and y are given, but with no feed there is nothing to count.
    auto settings = std::make_shared<MRBRSSAggregatorSettings>(QSet<QString>{QStringLiteral("x"), QStringLiteral("y")});
    auto manager = makeManager(std::nullopt, settings);
    EXPECT_EQ(manager->articlesCount(), 0u);
    EXPECT_EQ(manager->unreadArticlesCount(), 0u);
    // Given settings are the caller's to keep: nothing is written.
    settings->setReadArticleIDs(QSet<QString>{QStringLiteral("z")});
    EXPECT_FALSE(QFile::exists(manager->settingsDefaultFilePath()));
}

TEST_F(MRBRSSAggregatorManagerTest, tellsItsDelegateOfEveryCandidate)
{
    struct Recorder : MRBRSSAggregatorManagerDelegate {
        QStringList calls;
        bool onMainThread = true;
        void RSSAggregatorManagerDidParseFeed(MRBRSSAggregatorManager &, const std::shared_ptr<MRBRSSFeed> &feed,
                                              const QUrl &url) override
        {
            calls.append(QStringLiteral("parsed %1 %2").arg(url.path()).arg(feed->articles().size()));
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        }
        void RSSAggregatorManagerDidFailParsingFeed(MRBRSSAggregatorManager &, const QUrl &url,
                                                    const platform::Error &error) override
        {
            calls.append(QStringLiteral("failed %1").arg(url.path()));
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        }
    } recorder;
    // Only the backup serves German, so the news address fails first and the backup's feed is
    // parsed.
    backup.setRoute(serverPath(QStringLiteral("de")), standardFeed());
    auto manager = makeManager();
    manager->setDelegate(&recorder);
    update(*manager);
    // The delegate sees the feed before filtering, with 4 articles, while the stored feed keeps 2.
    // Both servers use the same path, so only the order tells them apart.
    EXPECT_EQ(recorder.calls, (QStringList{QStringLiteral("failed ") + serverPath(QStringLiteral("de")),
                                           QStringLiteral("parsed ") + serverPath(QStringLiteral("de")) + QStringLiteral(" 4")}));
    EXPECT_TRUE(recorder.onMainThread);
}

TEST_F(MRBRSSAggregatorManagerTest, goesAwayWhileAnUpdateRuns)
{
    test::FeedServer::Response slow{200, "application/xml", standardFeed()};
    // 3000 ms is longer than the 2000 ms allowed for destruction below, so the manager cannot wait
    // for this answer.
    slow.delayMilliseconds = 3000;
    news.setRoute(serverPath(QStringLiteral("de")), slow);
    auto manager = makeManager();
    manager->updateRSS();
    QElapsedTimer timer;
    timer.start();
    // Waits until the server has logged the request, so the transfer is in flight when the manager
    // goes away.
    while (news.requests().isEmpty() && timer.elapsed() < 5000)
        QThread::msleep(5);
    timer.restart();
    manager.reset();
    EXPECT_LT(timer.elapsed(), 2000);
    test::drainEvents();
    // Nothing from the abandoned update may be delivered after the manager is gone.
    EXPECT_FALSE(events.contains(MRBRSSAggregatorManager::DidUpdateRSSFeedNotification));
}

TEST_F(MRBRSSAggregatorManagerTest, loadsFromTheApplicationServersOverVerifiedTLS)
{
    test::FeedServer secure(true);
    secure.setRoute(serverPath(QStringLiteral("de")), standardFeed());
    // The plain http backup is no application server.
    const QStringList templates = MRBRSSAggregatorManager::applicationURLTemplates(secure.baseUrl() + u'/', news.baseUrl());
    ASSERT_EQ(templates.size(), 1);
    // The trailing slash on the secure base is not doubled with the path's leading slash, as the
    // expected template shows.
    EXPECT_EQ(templates.first(), secure.baseUrl() + newsPath + MRBRSSAggregatorManager::RSSFeedURLArgumentsStringValue);

    // Without the test CA the server is not trusted: verification is never off.
    struct Trust {
        // Resets the trusted path at scope exit, including when an ASSERT returns early, so later
        // tests do not trust the test CA.
        ~Trust() { platform::HttpClient::setAdditionalTrustedCertificatesPath(QString()); }
    } restore;
    auto manager = makeManager(templates);
    update(*manager);
    // The test certificate is not trusted yet, so the TLS connection fails and no feed is stored.
    EXPECT_EQ(manager->lastUpdateInfo()->state(), MRBRSSFeedUpdateInfo::Failed);
    EXPECT_FALSE(manager->rssFeed());

    platform::HttpClient::setAdditionalTrustedCertificatesPath(test::FeedServer::testCAPath());
    // With the CA added, the earlier failure makes this activation retry, and this time it
    // succeeds.
    manager->applicationBecomesActive();
    settle(*manager);
    EXPECT_EQ(manager->lastUpdateInfo()->state(), MRBRSSFeedUpdateInfo::Succeeded);
    ASSERT_TRUE(manager->rssFeed());
    EXPECT_EQ(manager->rssFeed()->articles().size(), 2);
}

} // namespace
} // namespace orvane
