#include "platform/machine.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/timer_service.h"

using namespace platform;

namespace {

int routineCalls[2];
void routineA() { ++routineCalls[0]; }
void routineB() { ++routineCalls[1]; }

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetHeadless();
        routineCalls[0] = routineCalls[1] = 0;
    }
};

TEST_F(MachineTest, VirtualClockMovesOnlyInYield) {
    EXPECT_EQ(nowMicros(), 0u);
    EXPECT_EQ(nowMicros(), 0u);
    yield();
    uint64_t t = nowMicros();
    EXPECT_GT(t, 0u);
    EXPECT_LE(t, 1000u);   // never more than a millisecond without timers
    advanceVirtualTime(2000000);
    EXPECT_GE(nowMicros(), t + 2000000);
}

TEST_F(MachineTest, TimerRoutinesRunAtTheirRates) {
    timerInit();
    ASSERT_TRUE(timerAddRoutine(routineA, 3728));    // about 320 a second
    ASSERT_TRUE(timerAddRoutine(routineB, 11931));   // about 100 a second
    advanceVirtualTime(1000000);
    EXPECT_NEAR(routineCalls[0], 320, 1);
    EXPECT_NEAR(routineCalls[1], 100, 1);
    // Ten seconds keep the exact long-run rate: 1,193,182 / 3728 = 320.06 a second.
    advanceVirtualTime(9000000);
    EXPECT_NEAR(routineCalls[0], 3200, 2);
}

TEST_F(MachineTest, ABatchOfRoutinesEndsOnADueTimeWithinTheSlack) {
    EXPECT_EQ(timerMicrosUntilBatchDue(10000), UINT64_MAX);
    timerInit();
    ASSERT_TRUE(timerAddRoutine(routineA, 3728));    // due every 3,124.4 us
    ASSERT_TRUE(timerAddRoutine(routineB, 11931));   // every 9,999.3 us
    struct Case {
        uint64_t slack, micros;
    } cases[] = {
        {0, 3125},       // the next routine itself
        {5000, 6249},    // A's second call; B's first lies beyond
        {10000, 12498},  // A's fourth call, after B's first
    };
    for (const Case& c : cases) EXPECT_EQ(timerMicrosUntilBatchDue(c.slack), c.micros) << c.slack;
    EXPECT_EQ(timerMicrosUntilBatchDue(0), timerMicrosUntilDue());
    // A routine due already: no wait.
    disableInterrupts();
    advanceVirtualTime(4000);
    EXPECT_EQ(timerMicrosUntilBatchDue(10000), 0u);
}

TEST_F(MachineTest, InterruptFlagDefersRoutinesButNotTime) {
    timerInit();
    ASSERT_TRUE(timerAddRoutine(routineA, 3728));
    disableInterrupts();
    advanceVirtualTime(100000);
    EXPECT_EQ(routineCalls[0], 0);
    enableInterrupts();
    yield();
    EXPECT_NEAR(routineCalls[0], 32, 1);   // the routines catch up once the flag is set
}

TEST_F(MachineTest, TimerServiceLimitsAndClose) {
    EXPECT_FALSE(timerAddRoutine(routineA, 100));   // not started
    timerInit();
    for (int i = 0; i < MaxTimerRoutines; ++i) EXPECT_TRUE(timerAddRoutine(routineA, 60000));
    EXPECT_FALSE(timerAddRoutine(routineB, 60000));
    timerClose();
    advanceVirtualTime(200000);
    EXPECT_EQ(routineCalls[0], 0);
}

TEST_F(MachineTest, ConventionalMemoryFirstFitAndMapping) {
    uint16_t segA, selA, segB, selB, segC, selC;
    ASSERT_TRUE(allocateDosMemory(16, segA, selA));
    ASSERT_TRUE(allocateDosMemory(51, segB, selB));   // 809 bytes of an IPX block
    EXPECT_EQ(segB, segA + 16);
    EXPECT_NE(selA, selB);
    ASSERT_TRUE(freeDosMemory(selA));
    EXPECT_FALSE(freeDosMemory(selA));
    ASSERT_TRUE(allocateDosMemory(10, segC, selC));
    EXPECT_EQ(segC, segA);   // the freed hole is used again
    uint8_t* p = mapLinear(uint32_t(segB) * 16, 809, true);
    ASSERT_NE(p, nullptr);
    p[808] = 0x5A;
    EXPECT_EQ(mapLinear(uint32_t(segB) * 16 + 808, 1, false)[0], 0x5A);
    uint16_t seg, sel;
    EXPECT_FALSE(allocateDosMemory(0xF000, seg, sel));   // more than 640 KB holds
    EXPECT_EQ(sel, 0);
    EXPECT_EQ(mapLinear(0x9FFFF, 2, false), nullptr);     // runs off conventional memory
    EXPECT_EQ(mapLinear(0xA0000, 16, true), nullptr);     // text mode: no window
}

TEST_F(MachineTest, FreeMemoryFigureIsSettable) {
    EXPECT_EQ(largestFreeBlock(), 16u << 20);
    setLargestFreeBlock(2000000);
    EXPECT_EQ(largestFreeBlock(), 2000000u);
}

TEST_F(MachineTest, UnservedInterruptFailsTheDpmiCall) {
    RealModeRegs r;
    EXPECT_FALSE(simulateRealModeInterrupt(0x21, r));
}

} // namespace
