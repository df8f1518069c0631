/*
 * Tests the INT 33h mouse driver through simulated real-mode interrupts. The fixture resets the
 * driver, sets a 640 by 480 range, a ratio of eight mickeys per eight pixels and a start at (320,
 * 240), then installs routine for all five condition bits. Host moves and button changes are
 * queued and reach the routine only at a yield. routine records each call together with the motion
 * counters it reads back through function 0Bh.
 */
#include "platform/devices/mouse_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine.h"

using namespace platform;

namespace {

struct Call {
    uint16_t conditions, buttons;
    int16_t x, y;
    int16_t mickeysX, mickeysY;
};
std::vector<Call> calls;

void routine(uint16_t conditions, uint16_t buttons, int16_t x, int16_t y) {
    RealModeRegs r;
    r.setAx(0x0B);
    simulateRealModeInterrupt(0x33, r);
    // Function 0Bh returns the counters in the unsigned CX and DX registers; the casts recover
    // their signs, which the -5 below needs.
    calls.push_back(Call{conditions, buttons, x, y, int16_t(r.cx()), int16_t(r.dx())});
}

void int33(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
    RealModeRegs r;
    r.setAx(ax);
    r.setCx(cx);
    r.setDx(dx);
    simulateRealModeInterrupt(0x33, r);
}

class MouseDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetHeadless();
        calls.clear();
        RealModeRegs r;
        r.setAx(0);
        simulateRealModeInterrupt(0x33, r);
        // 0xFFFF in AX is the reset's report that a mouse is present.
        ASSERT_EQ(r.ax(), 0xFFFF);
        int33(0x07, 0, 639);
        int33(0x08, 0, 479);
        int33(0x0F, 8, 8);   // one mickey a pixel
        int33(0x04, 320, 240);
        mouseSetUserRoutine(0x1F, routine);
    }
};

TEST_F(MouseDriverTest, MovementCallsTheRoutineWithMickeys) {
    mouseHostMove(330, 235);
    yield();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].conditions, MouseMoved);
    EXPECT_EQ(calls[0].x, 330);
    EXPECT_EQ(calls[0].y, 235);
    // Moving from (320, 240) to (330, 235) at one mickey a pixel gives +10 across and -5 up.
    EXPECT_EQ(calls[0].mickeysX, 10);
    EXPECT_EQ(calls[0].mickeysY, -5);
    // Out of range: clamped, and only the motion that happened is counted.
    mouseHostMove(900, 235);
    yield();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].x, 639);
    // 900 is clamped to 639, so only 639 - 330 = 309 mickeys count.
    EXPECT_EQ(calls[1].mickeysX, 309);
}

TEST_F(MouseDriverTest, ButtonChangesInOrderWithTheirMasks) {
    mouseHostButtons(1);
    mouseHostButtons(3);   // right pressed while left is held
    mouseHostButtons(0);
    yield();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].conditions, MouseLeftDown);
    EXPECT_EQ(calls[0].buttons, 1);
    EXPECT_EQ(calls[1].conditions, MouseRightDown);
    EXPECT_EQ(calls[1].buttons, 3);
    // Both buttons released in one host change give one call carrying both up bits.
    EXPECT_EQ(calls[2].conditions, MouseLeftUp | MouseRightUp);
    EXPECT_EQ(calls[2].buttons, 0);
}

TEST_F(MouseDriverTest, EventMaskFiltersAndInterruptsDefer) {
    mouseSetUserRoutine(MouseLeftDown, routine);
    mouseHostMove(100, 100);
    mouseHostButtons(1);
    disableInterrupts();
    yield();
    // The move is masked out, and the press is held back while interrupts are off.
    EXPECT_TRUE(calls.empty());
    enableInterrupts();
    yield();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].conditions, MouseLeftDown);
    EXPECT_EQ(calls[0].x, 100);
}

TEST_F(MouseDriverTest, RatioScalesMickeys) {
    int33(0x0F, 16, 32);   // two and four mickeys a pixel
    mouseHostMove(330, 250);
    yield();
    ASSERT_EQ(calls.size(), 1u);
    // Ten pixels across at 16 per 8 give 20; ten down at 32 per 8 give 40.
    EXPECT_EQ(calls[0].mickeysX, 20);
    EXPECT_EQ(calls[0].mickeysY, 40);
}

TEST(MouseDriverAbsentTest, ResetReportsNoMouse) {
    resetHeadless();
    mouseSetPresent(false);
    RealModeRegs r;
    r.setAx(0);
    simulateRealModeInterrupt(0x33, r);
    EXPECT_EQ(r.ax(), 0);
    mouseSetPresent(true);
    mouseSetIrq(4);
    r.setAx(0x24);
    simulateRealModeInterrupt(0x33, r);
    // Function 24h reports the IRQ in CL.
    EXPECT_EQ(r.cx() & 0xFF, 4);
}

} // namespace
