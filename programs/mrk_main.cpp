// The game program. Until the game shell is built, this placeholder only shows that the
// machine works: a 640 x 480 colour chart through the palette, until a key or a click.
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/video_card.h"

namespace {

bool clicked = false;
void onMouse(uint16_t conditions, uint16_t, int16_t, int16_t) {
    if (conditions & (platform::MouseLeftDown | platform::MouseRightDown)) clicked = true;
}

void placeholderColourChart() {
    using namespace platform;
    RealModeRegs r;
    r.setAx(0x4F02);
    r.setBx(0x101);
    simulateRealModeInterrupt(0x10, r);
    // 16 x 16 squares of the 256 colours, drawn through the 64 KB window bank by bank.
    for (uint32_t bank = 0; bank * 65536 < 640 * 480; ++bank) {
        RealModeRegs w;
        w.setAx(0x4F05);
        w.setDx(uint16_t(bank));
        simulateRealModeInterrupt(0x10, w);
        uint8_t* window = mapLinear(0xA0000, 65536, true);
        for (uint32_t i = 0; i < 65536 && bank * 65536 + i < 640 * 480; ++i) {
            uint32_t offset = bank * 65536 + i, x = offset % 640, y = offset / 640;
            window[i] = uint8_t((y * 16 / 480) * 16 + x * 16 / 640);
        }
    }
    outPort(0x3C8, 0);
    for (int i = 0; i < 256; ++i) {
        outPort(0x3C9, uint8_t((i & 15) * 4));
        outPort(0x3C9, uint8_t((i >> 4) * 4));
        outPort(0x3C9, uint8_t(63 - (i & 15) * 2 - (i >> 4) * 2));
    }
    RealModeRegs m;
    m.setAx(0);
    simulateRealModeInterrupt(0x33, m);
    mouseSetUserRoutine(0x1F, onMouse);
    while (!clicked && !keyAvailable()) yield();
    r.setAx(0x0003);
    simulateRealModeInterrupt(0x10, r);
}

} // namespace

int main() {
    platform::init();
    placeholderColourChart();
    platform::shutdown();
    return 0;
}
