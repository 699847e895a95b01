// The manual clock and the DeadlineTimer that reads it.
#include "engine/CClock.h"
#include "engine/DeadlineTimer.h"

#include <gtest/gtest.h>

namespace {

// Checks DeadlineTimer and CClock on a clock that moves only when a test advances it, so deadlines
// are tested to the microsecond without sleeping. ManualClock switches that mode on for one test
// and off when the scope ends, even if the test leaves early. It is created before the timer
// starts, so that start and expiry are read from the same clock.
struct ManualClock {
    ManualClock() { CClock::setManual(true); }
    ~ManualClock() { CClock::setManual(false); }
};

} // namespace

TEST(DeadlineTimerTest, ExpiresOnlyAfterItsDeadline)
{
    ManualClock clock;
    DeadlineTimer timer;
    timer.start(2.0f);
    EXPECT_FALSE(timer.expired());
    EXPECT_NEAR(timer.remaining(), 2.0f, 1e-4f);
    EXPECT_NEAR(timer.elapsed(), 0.0f, 1e-4f);
    CClock::advanceMs(2000);
    EXPECT_FALSE(timer.expired()) << "exactly at the deadline is not past it";
    CClock::advanceMicros(1);
    EXPECT_TRUE(timer.expired());
    EXPECT_TRUE(timer.expired()) << "stays expired without repeats";
    EXPECT_LT(timer.remaining(), 0.0f);
}

TEST(DeadlineTimerTest, RepeatsRearmFromTheMomentOfExpiry)
{
    ManualClock clock;
    DeadlineTimer timer;
    timer.start(1.0f, 1);
    // The timer fires 500 ms late, so its next deadline is 1500 + 1000 = 2500 ms; the 1001 ms step
    // below reaches 2501, just past it.
    CClock::advanceMs(1500);
    EXPECT_TRUE(timer.expired());
    EXPECT_FALSE(timer.expired()) << "re-armed at now + period";
    CClock::advanceMs(1001);
    EXPECT_TRUE(timer.expired());
}

TEST(DeadlineTimerTest, PausedNegativeAndExpireNow)
{
    ManualClock clock;
    DeadlineTimer timer;
    timer.start(0.5f, 0, false);
    CClock::advanceMs(1000);
    EXPECT_FALSE(timer.expired()) << "paused";
    timer.start(-1.0f);
    // A negative period becomes a very long one instead of a deadline already past.
    EXPECT_FLOAT_EQ(timer.getPeriod(), 999999.875f);
    EXPECT_FALSE(timer.expired());
    timer.setPaused(true);
    timer.expireNow();
    EXPECT_FALSE(timer.isPaused());
    EXPECT_TRUE(timer.expired()) << "no time needs to pass after expireNow";
}

TEST(CClockTest, ManualClockMovesOnlyWhenDriven)
{
    ManualClock clock;
    const auto before = CClock::nowMicros();
    EXPECT_EQ(CClock::nowMicros(), before);
    CClock::advanceMs(40);
    EXPECT_EQ(CClock::nowMicros(), before + 40000);
    // The millisecond count is cut to 32 bits, so it wraps after about 49.7 days; the cast makes
    // the expected value wrap alike.
    EXPECT_EQ(CClock::tickCountMs(), static_cast<std::uint32_t>((before + 40000) / 1000));
}
