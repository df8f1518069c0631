#include "platform/devices/video_card.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/files/byte_order.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"

using namespace platform;

namespace {

bool vbe(RealModeRegs& r) { return simulateRealModeInterrupt(0x10, r) && r.ax() == 0x004F; }

bool setBank(int window, uint16_t bank) {
    RealModeRegs r;
    r.setAx(0x4F05);
    r.setBx(uint16_t(window));
    r.setDx(bank);
    return vbe(r);
}

bool setMode(uint16_t mode) {
    RealModeRegs r;
    r.setAx(0x4F02);
    r.setBx(mode);
    return vbe(r);
}

class VideoCardTest : public ::testing::Test {
protected:
    void SetUp() override { resetHeadless(); }
};

TEST_F(VideoCardTest, ModeInformationBlock) {
    uint16_t seg, sel;
    ASSERT_TRUE(allocateDosMemory(16, seg, sel));
    RealModeRegs r;
    r.setAx(0x4F01);
    r.setCx(0x101);
    r.es = seg;
    ASSERT_TRUE(vbe(r));
    const uint8_t* p = mapLinear(uint32_t(seg) * 16, 256, false);
    EXPECT_TRUE(bytes::le16(p) & 2);      // resolution fields valid
    EXPECT_EQ(p[2], 0x07);                // window A present, readable, writable
    EXPECT_EQ(bytes::le16(p + 4), 64);    // granularity KB
    EXPECT_EQ(bytes::le16(p + 6), 64);    // window size KB
    EXPECT_EQ(bytes::le16(p + 8), 0xA000);
    EXPECT_EQ(bytes::le16(p + 16), 640);  // bytes per line
    EXPECT_EQ(bytes::le16(p + 18), 640);
    EXPECT_EQ(bytes::le16(p + 20), 480);
    r.setAx(0x4F01);
    r.setCx(0x105);
    simulateRealModeInterrupt(0x10, r);
    EXPECT_NE(r.ax(), 0x004F);      // only the modes the card has
}

TEST_F(VideoCardTest, GetModeAndTextModeRestore) {
    RealModeRegs r;
    r.setAx(0x4F03);
    ASSERT_TRUE(vbe(r));
    EXPECT_EQ(r.bx(), 0x03);
    ASSERT_TRUE(setMode(0x101));
    r.setAx(0x4F03);
    ASSERT_TRUE(vbe(r));
    EXPECT_EQ(r.bx(), 0x101);
    EXPECT_EQ(displayState().width, 640);
    r = RealModeRegs();
    r.setAx(0x0013);   // BIOS set mode 13h
    simulateRealModeInterrupt(0x10, r);
    EXPECT_EQ(displayState().width, 320);
    EXPECT_EQ(displayState().height, 200);
    // Mode 13h is linear at 0xA0000: no banks.
    uint8_t* p = mapLinear(0xA0000 + 64000 - 1, 1, true);
    ASSERT_NE(p, nullptr);
    *p = 9;
    EXPECT_EQ(videoMemory()[63999], 9);
}

TEST_F(VideoCardTest, RowCrossingTheWindowBoundaryIsSplitAcrossBanks) {
    ASSERT_TRUE(setMode(0x101));
    // Row 102 starts at 65,280: its first 256 bytes lie in bank 0, the rest in bank 1.
    std::vector<uint8_t> row(640);
    for (int i = 0; i < 640; ++i) row[i] = uint8_t(i * 7 + 3);
    uint32_t offset = 102 * 640, first = 65536 - (offset % 65536);
    ASSERT_EQ(first, 256u);
    ASSERT_TRUE(setBank(0, 0));
    memcpy(mapLinear(0xA0000 + offset, first, true), row.data(), first);
    EXPECT_EQ(mapLinear(0xA0000 + offset, first + 1, true), nullptr);   // never past the window
    ASSERT_TRUE(setBank(0, 1));
    memcpy(mapLinear(0xA0000, 640 - first, true), row.data() + first, 640 - first);
    EXPECT_EQ(memcmp(videoMemory() + offset, row.data(), 640), 0);
    EXPECT_EQ(windowBank(0), 1);
    EXPECT_EQ(bankSwitchCount(), 1u);
}

TEST_F(VideoCardTest, ReadOnlyWindowAWritesThroughWindowB) {
    VideoCardConfig config;
    config.windowAAttributes = 0x03;   // readable only
    config.windowBAttributes = 0x05;   // writable only
    config.granularityKb = 4;
    configureVideoCard(config);
    ASSERT_TRUE(setMode(0x101));
    ASSERT_TRUE(setBank(0, 2));
    ASSERT_TRUE(setBank(1, 5));
    *mapLinear(0xA0010, 1, true) = 0x77;           // window B, bank 5 of 4 KB
    EXPECT_EQ(videoMemory()[5 * 4096 + 0x10], 0x77);
    videoMemory()[2 * 4096 + 0x20] = 0x66;
    EXPECT_EQ(*mapLinear(0xA0020, 1, false), 0x66);  // reads through window A, bank 2
}

TEST_F(VideoCardTest, DacWritesReachTheScreenImage) {
    ASSERT_TRUE(setMode(0x101));
    outPort(0x3C8, 200);
    outPort(0x3C9, 63);
    outPort(0x3C9, 32);
    outPort(0x3C9, 0);
    outPort(0x3C9, 1);   // the index moves on to 201 after blue
    videoMemory()[0] = 200;
    int w, h;
    std::vector<uint8_t> rgb = screenRgb(&w, &h);
    ASSERT_EQ(w, 640);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 130);   // 32 -> 128 + 2
    EXPECT_EQ(rgb[2], 0);
    EXPECT_EQ(displayState().dac[201 * 3], 1);
    outPort(0x3C7, 200);
    EXPECT_EQ(inPort(0x3C9), 63);
    EXPECT_EQ(inPort(0x3C9), 32);
    EXPECT_TRUE(takeDisplayDirty());
    EXPECT_FALSE(takeDisplayDirty());
}

TEST_F(VideoCardTest, RetraceBitComesAndGoes) {
    int on = 0, off = 0;
    for (int i = 0; i < 200; ++i) (inPort(0x3DA) & 8) ? ++on : ++off;
    EXPECT_GT(on, 0);
    EXPECT_GT(off, 0);
    // A loop that waits for the start of the next retrace always gets one.
    while (inPort(0x3DA) & 8) {}
    uint64_t before = nowMicros();
    while (!(inPort(0x3DA) & 8)) {}
    EXPECT_LT(nowMicros() - before, 20000u);
}

} // namespace
