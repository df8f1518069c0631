// The card as the present benchmarks use it: mode 0x101 with a pattern in every row and a
// palette of distinct colours, and the two changes they time.
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/devices/video_card.h"
#include "platform/machine.h"

inline void putPictureOnTheCard() {
    platform::RealModeRegs r;
    r.setAx(0x4F02);
    r.setBx(0x101);
    platform::simulateRealModeInterrupt(0x10, r);
    uint8_t* memory = platform::videoMemory();
    for (int i = 0; i < 640 * 480; ++i) memory[i] = uint8_t(i * 31 + i / 640);
    for (int i = 0; i < 256; ++i) {
        platform::outPort(0x3C8, uint8_t(i));
        for (int c = 0; c < 3; ++c) platform::outPort(0x3C9, uint8_t((i + c * 21) & 63));
    }
}

// Row 240 in one colour, written through the window (the row starts in bank 2).
inline void changeOneRow(uint8_t colour) {
    platform::RealModeRegs r;
    r.setAx(0x4F05);
    r.setDx(2);
    platform::simulateRealModeInterrupt(0x10, r);
    memset(platform::mapLinear(0xA0000 + 240 * 640 - 2 * 65536, 640, true), colour, 640);
}

// Palette entry 1 to a new grey: every row shows differently.
inline void changeThePalette(uint8_t level) {
    platform::outPort(0x3C8, 1);
    for (int c = 0; c < 3; ++c) platform::outPort(0x3C9, uint8_t(level & 63));
}
