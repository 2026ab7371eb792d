/*
 * Keeps observers in a map ordered by key, under a mutex. notifyObservers copies them out and
 * calls them after unlocking, so an observer may add or remove observers without deadlock. Only
 * the manual clock notifies; the steady clock just reads std::chrono::steady_clock.
 */
#include "SpeechClock.h"

#include <chrono>
#include <vector>

namespace orvane::platform {

int SpeechClock::addObserver(std::function<void()> observer)
{
    std::lock_guard lock(m_mutex);
    // Keys count up from 1, so removing an observer does not free its key for reuse.
    const int key = m_nextKey++;
    m_observers.emplace(key, std::move(observer));
    return key;
}

void SpeechClock::removeObserver(int key)
{
    std::lock_guard lock(m_mutex);
    m_observers.erase(key);
}

void SpeechClock::notifyObservers()
{
    std::vector<std::function<void()>> observers;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &entry : m_observers)
            observers.push_back(entry.second);
    }
    for (const auto &observer : observers)
        observer();
}

int64_t SteadySpeechClock::nowNanoseconds() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ManualSpeechClock::advanceMilliseconds(int64_t milliseconds)
{
    m_now += milliseconds * 1000000;
    notifyObservers();
}

} // namespace orvane::platform
