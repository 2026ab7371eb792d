#pragma once
// What the status bar tells its owner (the document window). Both are optional:
// the defaults do nothing.
#include <cstdint>

namespace orvane {

class StatusBarViewController;

class StatusBarViewControllerDelegate {
public:
    virtual ~StatusBarViewControllerDelegate() = default;

    /// The user chose a zoom (in percent) in the zoom pop-up.
    virtual void statusBarViewControllerDidChangeScaleFactor(StatusBarViewController &, uint64_t) {}
    /// The user clicked the unread-news badge.
    virtual void statusBarViewControllerDidClickedUnreadArticlesBadgeButton(StatusBarViewController &) {}
};

} // namespace orvane
