/*
 * Checks NTIMERSEGS against a fixed clock installed with setClock. The counter starts from the
 * wall clock's seconds since midnight and then moves only with the monotonic clock, so passing
 * midnight or turning the wall clock back or forward does not disturb it. It also checks
 * CSEGSPARATXT and NHMSPARASEGS.
 */
#include "support/timeutil.h"

#include <gtest/gtest.h>

using namespace vorlap;

namespace {
class FixedClock final : public Clock {
public:
    double wall = 0;
    double mono = 1000;
    double secondsSinceMidnight() override { return wall; }
    double monotonicSeconds() override { return mono; }
};

// Installs the fixed clock for one test and restores the system clock with setClock(nullptr) when
// the test ends, so later tests never see the fake one.
struct ClockGuard {
    FixedClock clock;
    ClockGuard() { setClock(&clock); }
    ~ClockGuard() { setClock(nullptr); }
};
} // namespace

TEST(SecondsCounter, GoesOnPastMidnight) {
    ClockGuard g;
    g.clock.wall = 23 * 3600 + 59 * 60 + 59;
    EXPECT_DOUBLE_EQ(NTIMERSEGS(), 86399);
    g.clock.wall = 1;
    g.clock.mono += 2;
    EXPECT_DOUBLE_EQ(NTIMERSEGS(), 86401);
}

TEST(SecondsCounter, IgnoresChangesOfTheWallClock) {
    ClockGuard g;
    g.clock.wall = 10 * 3600;
    EXPECT_DOUBLE_EQ(NTIMERSEGS(), 36000);
    g.clock.wall -= 3600; // the clock goes back an hour
    g.clock.mono += 60.257;
    // The 60.257 second step is expected to count as 60.25, so the counter does not add the step
    // in full.
    EXPECT_DOUBLE_EQ(NTIMERSEGS(), 36060.25);
    g.clock.wall += 7200; // and forward two
    g.clock.mono += 1;
    EXPECT_DOUBLE_EQ(NTIMERSEGS(), 36061.25);
}

TEST(SecondsCounter, SystemClockNeverGoesBack) {
    setClock(nullptr);
    const double a = NTIMERSEGS();
    EXPECT_GE(NTIMERSEGS(), a);
}

TEST(SecondsText, BothWays) {
    EXPECT_EQ(CSEGSPARATXT(0), "0s");
    EXPECT_EQ(CSEGSPARATXT(3725), "1h 2min 5s");
    EXPECT_EQ(CSEGSPARATXT(3600), "1h ");
    EXPECT_EQ(CSEGSPARATXT(60), "1min ");
    EXPECT_EQ(CSEGSPARATXT(59), "59s");
    // An hour count too wide to print comes out as five asterisks.
    EXPECT_EQ(CSEGSPARATXT(100000 * 3600.0), "*****h ");
    EXPECT_EQ(NHMSPARASEGS("10:30"), 37800);
    // A single number is taken as hours, so 5 gives 18000.
    EXPECT_EQ(NHMSPARASEGS("5"), 18000);
    EXPECT_EQ(NHMSPARASEGS("1:2:3"), 3723);
    EXPECT_EQ(NHMSPARASEGS(""), 0);
}
