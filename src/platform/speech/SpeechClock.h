#pragma once
// Time source that paces the null audio sink: the steady clock in the program,
// a manual clock in tests. Observers hear when a manual clock is moved on.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace orvane::platform {

class SpeechClock {
public:
    virtual ~SpeechClock() = default;
    virtual int64_t nowNanoseconds() const = 0;

    /// Registers a function called (on the thread that moves the clock) after each
    /// jump of a manual clock; returns a key for removeObserver.
    int addObserver(std::function<void()> observer);
    void removeObserver(int key);

protected:
    void notifyObservers();

private:
    std::mutex m_mutex;
    std::map<int, std::function<void()>> m_observers;
    int m_nextKey = 1;
};

class SteadySpeechClock final : public SpeechClock {
public:
    int64_t nowNanoseconds() const override;
};

class ManualSpeechClock final : public SpeechClock {
public:
    int64_t nowNanoseconds() const override { return m_now; }
    /// Moves the time on and tells the observers.
    void advanceMilliseconds(int64_t milliseconds);

private:
    int64_t m_now = 0;
};

} // namespace orvane::platform
