// Opens the window, sets mode 0x101 through the video BIOS, draws eight vertical bars through
// the banked window and gives them their colours through the DAC ports. Prints "ready" once
// the frame is on screen, then waits for a line on stdin (or 20 s) before it closes.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/machine.h"
#include "platform/devices/video_card.h"
#include "smoke_pattern.h"

using namespace platform;

static bool vbe(RealModeRegs& r) { return simulateRealModeInterrupt(0x10, r) && r.ax() == 0x004F; }

int main() {
    init();
    if (backend() != BackendKind::Sdl) {
        fprintf(stderr, "sdl_smoke: no window could be opened\n");
        return 1;
    }
    RealModeRegs r;
    r.setAx(0x4F02);
    r.setBx(0x101);
    if (!vbe(r)) return 1;
    // Fill 640 x 480 bank by bank: bar k is colour index SmokeBarIndex[k].
    const uint32_t total = 640 * 480, bankBytes = 65536;
    for (uint32_t bank = 0; bank * bankBytes < total; ++bank) {
        RealModeRegs w;
        w.setAx(0x4F05);
        w.setBx(0);
        w.setDx(uint16_t(bank));
        if (!vbe(w)) return 1;
        uint32_t n = total - bank * bankBytes < bankBytes ? total - bank * bankBytes : bankBytes;
        uint8_t* window = mapLinear(0xA0000, n, true);
        if (!window) return 1;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t offset = bank * bankBytes + i;
            window[i] = SmokeBarIndex[(offset % 640) / 80];
        }
    }
    for (int k = 0; k < SmokeBars; ++k) {
        outPort(0x3C8, SmokeBarIndex[k]);
        for (int c = 0; c < 3; ++c) outPort(0x3C9, uint8_t(SmokeBarRgb[k][c] >> 2));
    }
    uint64_t start = nowMicros();
    while (nowMicros() - start < 300000) yield();
    printf("ready\n");
    fflush(stdout);
    pollfd in{0, POLLIN, 0};
    while (nowMicros() - start < 20000000) {
        yield();
        if (poll(&in, 1, 0) > 0) break;
    }
    shutdown();
    return 0;
}
