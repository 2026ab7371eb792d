/*
 * Implements the engine's timer source over QTimer. scheduledTimer refuses unusable input and
 * otherwise returns a QtTimer that starts at once. Each QtTimer shares a flag with its timeout
 * handler; invalidate, destruction or a one-shot firing clears the flag, so a timeout delivered
 * after that runs nothing. qtTimers hands out one source shared by the whole process.
 */
#include "QtSpeechTimerSource.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace orvane {

namespace {

class QtTimer final : public SpeechTimerSource::Timer {
public:
    QtTimer(double interval, bool repeats, std::function<void()> action)
        : m_timer(new QTimer), m_valid(std::make_shared<bool>(true))
    {
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setSingleShot(!repeats);
        // Seconds become milliseconds, rounded: 0.0004 s gives 0 ms and 0.25 s gives 250 ms.
        m_timer->setInterval(std::chrono::milliseconds(std::llround(interval * 1000)));
        // The handler captures the shared flag, not this, so it stays harmless while the QTimer
        // outlives its QtTimer until deleteLater runs.
        QObject::connect(m_timer.data(), &QTimer::timeout, m_timer.data(), [valid = m_valid, repeats, action] {
            if (!*valid)
                return;
            // A one-shot timer is spent before its action runs.
            if (!repeats)
                *valid = false;
            action();
        });
        m_timer->start();
    }
    ~QtTimer() override
    {
        invalidate();
        // The timer may be inside its own timeout: delete it later.
        if (m_timer)
            m_timer->deleteLater();
    }
    void invalidate() override
    {
        *m_valid = false;
        if (m_timer)
            m_timer->stop();
    }
    bool isValid() const override { return *m_valid; }

private:
    QPointer<QTimer> m_timer;
    std::shared_ptr<bool> m_valid;
};

} // namespace

std::unique_ptr<SpeechTimerSource::Timer> QtSpeechTimerSource::scheduledTimer(double interval, bool repeats,
                                                                             std::function<void()> action)
{
    // Without an application object no event loop would fire the timer; NaN, infinite or negative
    // intervals and an empty action are also refused, and the caller gets null.
    if (!QCoreApplication::instance() || !action || !std::isfinite(interval) || interval < 0)
        return nullptr;
    return std::make_unique<QtTimer>(interval, repeats, std::move(action));
}

SpeechTimerSource &SpeechTimerSource::qtTimers()
{
    static QtSpeechTimerSource source;
    return source;
}

} // namespace orvane
