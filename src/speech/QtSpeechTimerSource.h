#pragma once
// Timers of the playback engine over QTimer, on the main thread's event loop.
#include "SpeechTimerSource.h"

namespace orvane {

class QtSpeechTimerSource final : public SpeechTimerSource {
public:
    std::unique_ptr<Timer> scheduledTimer(double interval, bool repeats, std::function<void()> action) override;
};

} // namespace orvane
