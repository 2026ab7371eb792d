#pragma once
// Where the playback engine gets its timers: Qt timers on the main thread in the
// program, a fake driven by a test's own clock in tests (so tests never sleep).
#include <functional>
#include <memory>

namespace orvane {

class SpeechTimerSource {
public:
    /// A running timer; destroying it invalidates it.
    class Timer {
    public:
        virtual ~Timer() = default;
        /// Stops the timer for good: its action is not called again. Safe to call
        /// from inside the action.
        virtual void invalidate() = 0;
        virtual bool isValid() const = 0;
    };

    virtual ~SpeechTimerSource() = default;

    /// A timer that calls `action` on the main thread `interval` seconds from now
    /// and, when `repeats`, every `interval` seconds after that; null when no timer
    /// could be made. The timer may be destroyed from inside its own action.
    virtual std::unique_ptr<Timer> scheduledTimer(double interval, bool repeats, std::function<void()> action) = 0;

    /// The program's source: Qt timers of the main thread's event loop. They also
    /// fire while a menu is tracked or a button is held, since Qt runs those
    /// loops through the same event dispatcher.
    static SpeechTimerSource &qtTimers();
};

} // namespace orvane
