// The update of MRBRSSAggregatorManager: the policy, the step on the worker
// thread and the finishing and failure steps on the main thread.
#include "MRBRSSAggregatorManager.h"

#include "MRBRSSAggregatorManagerDelegate.h"
#include "MRBRSSFeed.h"
#include "MRBRSSFeedUpdateInfo.h"
#include "MRBRSSParser.h"
#include "MRBRSSCoding.h"

#include "platform/foundation/Log.h"
#include "platform/network/HttpClient.h"

#include <QSemaphore>
#include <QThread>

namespace orvane {

namespace {

constexpr qint64 maxStyleSheetSize = 1024 * 1024;
constexpr int waitPollMilliseconds = 50;

} // namespace

MRBRSSAggregatorManager::~MRBRSSAggregatorManager()
{
    m_updateState->cancelled = true;
    m_operationQueue.clear();
    unsubscribeFromSettings();
    unsubscribeFromNotifications();
    // A running operation sees the flag within a poll interval; what it queued
    // for this object is dropped with it.
    m_operationQueue.waitForDone();
}

void MRBRSSAggregatorManager::applicationBecomesActive()
{
    updateRSSIfNeeded();
}

void MRBRSSAggregatorManager::updateRSSIfNeeded()
{
    if (shouldUpdateRSS())
        updateRSS();
}

bool MRBRSSAggregatorManager::shouldUpdateRSS() const
{
    const std::shared_ptr<MRBRSSFeedUpdateInfo> record = lastUpdateInfo();
    if (!record || !record->date().isValid())
        return true;
    const QTimeZone zone = m_environment.timeZone();
    const QString format = QStringLiteral("yyyyMMdd");
    const bool sameDay =
        m_environment.now().toTimeZone(zone).toString(format) == record->date().toTimeZone(zone).toString(format);
    return !(sameDay && record->state() != MRBRSSFeedUpdateInfo::Failed &&
             record->languageCode() == currentLanguageCode());
}

void MRBRSSAggregatorManager::updateRSS()
{
    m_operationQueue.clear();
    const QList<QUrl> candidates = priotitizedFeedURLs();
    const std::shared_ptr<UpdateState> state = m_updateState;
    m_operationQueue.start([this, candidates, state] { runUpdateStep(candidates, state); });
}

QList<QUrl> MRBRSSAggregatorManager::priotitizedFeedURLs() const
{
    QList<QUrl> urls;
    const QStringList templates = URLStrings();
    for (const bool fallback : {false, true}) {
        for (const QString &urlTemplate : templates) {
            if (const std::optional<QUrl> url = urlForTemplate(urlTemplate, fallback))
                urls.append(*url);
        }
    }
    return urls;
}

QString MRBRSSAggregatorManager::currentLanguageCode() const
{
    const QStringList localizations = m_environment.preferredLocalizations();
    return localizations.isEmpty() || localizations.first().isEmpty() ? QStringLiteral("en") : localizations.first();
}

// ---- Worker ----------------------------------------------------------------------

void MRBRSSAggregatorManager::postOnMainThread(const QString &notification)
{
    QMetaObject::invokeMethod(this, [this, notification] { post(notification); }, Qt::QueuedConnection);
}

bool MRBRSSAggregatorManager::callOnMainThreadAndWait(const std::function<void()> &call, const UpdateState &state)
{
    // Polled rather than blocking, so that a manager being destroyed on the main
    // thread (which waits for this worker) is never waited for in turn.
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        this, [call, done] { call(); done->release(); }, Qt::QueuedConnection);
    while (!done->tryAcquire(1, waitPollMilliseconds)) {
        if (state.cancelled)
            return false;
    }
    return true;
}

void MRBRSSAggregatorManager::runUpdateStep(const QList<QUrl> &candidates, const std::shared_ptr<UpdateState> &state)
{
    if (state->cancelled)
        return;
    try {
        postOnMainThread(WillUpdateRSSFeedNotification);
        std::shared_ptr<MRBRSSFeed> feed;
        QUrl source;
        for (qsizetype i = 0; i < candidates.size() && !feed && !state->cancelled; ++i) {
            MRBRSSParser parser(candidates.at(i), nullptr);
            parser.setCancellationCheck([state] { return state->cancelled.load(); });
            if (parser.parse()) {
                feed = parser.feed();
                source = candidates.at(i);
                break;
            }
            // The address holds the news host, which is not logged.
            OV_LOG(QStringLiteral("News: feed address %1 of %2 cannot be read: %3")
                       .arg(i + 1)
                       .arg(candidates.size())
                       .arg(parser.parseError().failureReason));
            if (m_delegate) {
                const QUrl url = candidates.at(i);
                const platform::Error error = parser.parseError();
                callOnMainThreadAndWait(
                    [this, url, error] {
                        if (m_delegate)
                            m_delegate->RSSAggregatorManagerDidFailParsingFeed(*this, url, error);
                    },
                    *state);
            }
        }
        if (state->cancelled)
            return;
        if (!feed) {
            QMetaObject::invokeMethod(this, [this] { didFailUpdateRssFeed(); }, Qt::QueuedConnection);
            return;
        }
        if (!feed->styleSheetURL().isEmpty()) {
            // Only a complete http or https address is loaded; anything else stays a
            // link that the News view does not follow.
            const QUrl styleSheetURL(feed->styleSheetURL(), QUrl::StrictMode);
            platform::HttpClient::Options options;
            options.maxBodySize = maxStyleSheetSize;
            options.isCancelled = [state] { return state->cancelled.load(); };
            if (platform::HttpClient::isLoadableUrl(styleSheetURL)) {
                const platform::HttpResponse response = platform::HttpClient::get(styleSheetURL, options);
                if (response.ok)
                    feed->setStyleSheet(QString::fromUtf8(response.body));
            }
        }
        if (m_delegate) {
            callOnMainThreadAndWait(
                [this, feed, source] {
                    if (m_delegate)
                        m_delegate->RSSAggregatorManagerDidParseFeed(*this, feed, source);
                },
                *state);
        }
        QMetaObject::invokeMethod(this, [this, feed] { finishParsingFeed(feed); }, Qt::QueuedConnection);
    } catch (...) {
        QMetaObject::invokeMethod(this, [this] { didFailUpdateRssFeed(); }, Qt::QueuedConnection);
    }
}

// ---- Main thread -------------------------------------------------------------------

void MRBRSSAggregatorManager::finishParsingFeed(const std::shared_ptr<MRBRSSFeed> &feed)
{
    const quint64 unreadBefore = unreadArticlesCount();
    filterFeedByCategory(*feed);
    setRssFeed(feed);
    writeFile(rssCacheFilePath(), MRBRSSCoding::archivedData(feed));
    post(DidUpdateRSSFeedNotification);
    setLastUpdateInfo(std::make_shared<MRBRSSFeedUpdateInfo>(m_environment.now(), MRBRSSFeedUpdateInfo::Succeeded,
                                                             currentLanguageCode()));
    if (unreadArticlesCount() != unreadBefore)
        post(DidChangeUnreadArticlesCountNotification);
}

// Runs on the main thread, like the success step, so the record is never
// written while the main thread reads it.
void MRBRSSAggregatorManager::didFailUpdateRssFeed()
{
    post(DidFailUpdateRSSFeedNotification);
    setLastUpdateInfo(std::make_shared<MRBRSSFeedUpdateInfo>(m_environment.now(), MRBRSSFeedUpdateInfo::Failed,
                                                             currentLanguageCode()));
}

} // namespace orvane
