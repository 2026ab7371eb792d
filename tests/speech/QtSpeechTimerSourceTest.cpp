// The engine's timers over QTimer: one-shot and repeating timers, invalidation
// and destruction from inside their own action. Zero intervals: no test sleeps.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "speech/QtSpeechTimerSource.h"

using namespace orvane;

namespace {

// Runs n passes of the event loop, which is enough for zero-interval QTimers to fire without any
// sleep.
void turns(int n)
{
    for (int i = 0; i < n; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

TEST(QtSpeechTimerSource, oneShotFiresOnceAndIsSpent)
{
    int fired = 0;
    std::unique_ptr<SpeechTimerSource::Timer> timer;
    // The timer cannot fire before the event loop runs, so the variable is already set when the
    // action reads it.
    timer = SpeechTimerSource::qtTimers().scheduledTimer(0, false, [&] {
        ++fired;
        // A one-shot timer is already invalid inside its own action.
        EXPECT_FALSE(timer->isValid());
    });
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isValid());
    turns(5);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST(QtSpeechTimerSource, repeatingTimerRunsUntilInvalidatedOrDestroyedInsideItsAction)
{
    for (const bool destroy : {false, true}) {
        int fired = 0;
        std::unique_ptr<SpeechTimerSource::Timer> timer;
        timer = SpeechTimerSource::qtTimers().scheduledTimer(0, true, [&] {
            if (++fired == 3) {
                if (destroy)
                    timer.reset();
                else
                    timer->invalidate();
            }
        });
        // The bound of 50 keeps a broken timer from hanging the test.
        for (int i = 0; i < 50 && fired < 3; ++i)
            turns(1);
        // The extra turns give a fourth firing its chance; the count must still be 3 after both
        // invalidation and destruction.
        turns(5);
        EXPECT_EQ(fired, 3) << destroy;
    }
}

TEST(QtSpeechTimerSource, invalidatedTimerNeverFires)
{
    int fired = 0;
    auto timer = SpeechTimerSource::qtTimers().scheduledTimer(0, false, [&] { ++fired; });
    timer->invalidate();
    turns(5);
    EXPECT_EQ(fired, 0);
    // A negative interval gives no timer at all.
    EXPECT_FALSE(SpeechTimerSource::qtTimers().scheduledTimer(-1, false, [] {}));
}
