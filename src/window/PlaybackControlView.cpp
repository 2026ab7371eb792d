#include "window/PlaybackControlView.h"

#include <QKeyEvent>

namespace orvane {

PlaybackControlView::PlaybackControlView(QWidget *parent) : platform::TextView(parent) {}

PlaybackControlView::~PlaybackControlView() = default;

void PlaybackControlView::keyPressEvent(QKeyEvent *event)
{
    if (readingModeKeyPress(event)) {
        event->accept();
        return;
    }
    platform::TextView::keyPressEvent(event);
}

void PlaybackControlView::keyReleaseEvent(QKeyEvent *event)
{
    if (readingModeKeyRelease(event)) {
        event->accept();
        return;
    }
    platform::TextView::keyReleaseEvent(event);
}

bool PlaybackControlView::readingModeKeyPress(QKeyEvent *) { return false; }

bool PlaybackControlView::readingModeKeyRelease(QKeyEvent *) { return false; }

} // namespace orvane
