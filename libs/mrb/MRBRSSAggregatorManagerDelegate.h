#pragma once
// Told of each candidate address an update tries, on the main thread while the
// update worker waits. Both calls are optional.
#include "platform/foundation/Error.h"

#include <QUrl>

#include <memory>

namespace orvane {

class MRBRSSAggregatorManager;
class MRBRSSFeed;

class MRBRSSAggregatorManagerDelegate
{
public:
    virtual ~MRBRSSAggregatorManagerDelegate() = default;
    /// A candidate gave a feed (before its articles are filtered).
    virtual void RSSAggregatorManagerDidParseFeed(MRBRSSAggregatorManager &manager,
                                                  const std::shared_ptr<MRBRSSFeed> &feed, const QUrl &url)
    {
    }
    /// A candidate gave no feed; error is null when there is no reason.
    virtual void RSSAggregatorManagerDidFailParsingFeed(MRBRSSAggregatorManager &manager, const QUrl &url,
                                                        const platform::Error &error)
    {
    }
};

} // namespace orvane
