#include "framework/core/tick_timer.h"

#include <vector>

#include <gtest/gtest.h>

#include "framework/sound/kit_timer.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"

namespace {

constexpr uint64_t Second = 1000000;
// One tick is four calls at PIT divisor 3728: 12,497 us.
constexpr uint64_t TickMicros = 4ull * 3728 * Second / 1193182;

class TickTimerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::resetHeadless(); }
};

TEST_F(TickTimerTest, CountsEightyTicksASecondUnlessFrozen) {
    TickTimer timer;
    EXPECT_EQ(tickTimer, &timer);
    EXPECT_TRUE(platform::timerActive());
    platform::advanceVirtualTime(Second);
    EXPECT_EQ(timer.rawCount, 320);
    EXPECT_EQ(timer.tick, 80);

    timer.frozen = 1;
    platform::advanceVirtualTime(Second);
    EXPECT_EQ(timer.rawCount, 640);
    EXPECT_EQ(timer.tick, 80);

    timer.frozen = 0;
    platform::advanceVirtualTime(Second / 2);
    EXPECT_EQ(timer.tick, 120);
}

// The time to the next tick, from any point inside a tick: the tick moves exactly then.
TEST_F(TickTimerTest, TheNextTickComesWhenItsTimeSays) {
    TickTimer timer;
    for (uint64_t into : {uint64_t(0), uint64_t(1000), uint64_t(3200), uint64_t(6000), uint64_t(11000), uint64_t(12496)}) {
        SCOPED_TRACE(into);
        platform::advanceVirtualTime(into);
        const int32_t tick = timer.tick;
        const uint64_t wait = timer.microsUntilNextTick();
        ASSERT_LE(wait, TickMicros + 1);
        const uint64_t due = platform::nowMicros() + wait;
        while (platform::nowMicros() < due) {
            EXPECT_EQ(timer.tick, tick) << platform::nowMicros();
            platform::yield();
        }
        platform::yield();
        EXPECT_EQ(timer.tick, tick + 1);
    }
    EXPECT_EQ(platform::timerMicrosUntilCall(&TickTimer::onTimer, 0), UINT64_MAX);
}

TEST_F(TickTimerTest, DestroyingTheTimerGivesTheTimerServiceBack) {
    {
        TickTimer timer;
    }
    EXPECT_EQ(tickTimer, nullptr);
    EXPECT_FALSE(platform::timerActive());
}

TEST_F(TickTimerTest, WaitTicksCountsEvenWhileFrozenAndRestoresTheFlag) {
    TickTimer timer;
    for (uint8_t frozen : {uint8_t(0), uint8_t(1)}) {
        timer.frozen = frozen;
        int32_t startTick = timer.tick;
        uint64_t start = platform::nowMicros();
        timer.waitTicks(TicksPerSecond);
        uint64_t waited = platform::nowMicros() - start;
        EXPECT_EQ(timer.tick - startTick, TicksPerSecond);
        EXPECT_GE(waited, Second - TickMicros);
        EXPECT_LE(waited, Second + TickMicros);
        EXPECT_EQ(timer.frozen, frozen);
    }
    int32_t before = timer.tick;
    timer.waitTicks(0);
    EXPECT_EQ(timer.tick, before);
}

TEST_F(TickTimerTest, PaceFrameReturnsOnceEveryNTicks) {
    TickTimer timer;
    platform::advanceVirtualTime(Second / 10);  // somewhere inside a tick
    int32_t atCall = timer.tick;
    timer.frozen = 1;
    timer.paceFrame(4);
    EXPECT_EQ(timer.tick, atCall + 4);
    EXPECT_EQ(timer.lastPacedTick, timer.tick);
    EXPECT_EQ(timer.frozen, 1);

    std::vector<int32_t> paced;
    for (int i = 0; i < 5; ++i) {
        timer.paceFrame(4);
        paced.push_back(timer.tick);
    }
    EXPECT_EQ(paced, (std::vector<int32_t>{atCall + 8, atCall + 12, atCall + 16, atCall + 20, atCall + 24}));

    // A frame that took longer than its time is shown at the next change of the tick.
    timer.frozen = 0;
    platform::advanceVirtualTime(10 * TickMicros);
    int32_t late = timer.tick;
    timer.paceFrame(4);
    EXPECT_EQ(timer.tick, late + 1);
}

// The kit's service over the platform timer.
int routineCalls = 0;
void countingRoutine() { ++routineCalls; }

TEST_F(TickTimerTest, KitTimerServiceTakesUpToSixteenRoutines) {
    EXPECT_FALSE(timerAddRoutine(countingRoutine, 11931));  // not started yet
    timerInit();
    routineCalls = 0;
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(timerAddRoutine(countingRoutine, 11931)) << i;
    EXPECT_FALSE(timerAddRoutine(countingRoutine, 11931));
    platform::advanceVirtualTime(Second);
    EXPECT_EQ(routineCalls, 16 * 100);  // 1,193,182 / 11931 = 100 a second each
    timerClose();
    platform::advanceVirtualTime(Second);
    EXPECT_EQ(routineCalls, 16 * 100);
}

} // namespace
