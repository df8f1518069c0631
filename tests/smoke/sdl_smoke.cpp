// Opens the window, sets mode 0x101 through the video BIOS, draws eight vertical bars through
// the banked window and gives them their colours through the DAC ports. Prints "ready" once
// the frame is on screen, then reads commands on stdin (for 20 s at most): "flip" redraws only
// the middle rows (232 to 247) with the bars in reverse order and prints "ready" again once
// that is shown; "done" (or the end of input) closes the window.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/machine.h"
#include "platform/devices/video_card.h"
#include "smoke_pattern.h"

using namespace platform;

static bool vbe(RealModeRegs& r) { return simulateRealModeInterrupt(0x10, r) && r.ax() == 0x004F; }

// Rows [first, end) of the 640 x 480 page, bank by bank: bar k is colour index SmokeBarIndex[k],
// or the bars in reverse order.
static bool drawBars(uint32_t firstRow, uint32_t endRow, bool reversed) {
    const uint32_t bankBytes = 65536;
    for (uint32_t offset = firstRow * 640; offset < endRow * 640;) {
        const uint32_t bank = offset / bankBytes;
        RealModeRegs w;
        w.setAx(0x4F05);
        w.setBx(0);
        w.setDx(uint16_t(bank));
        if (!vbe(w)) return false;
        const uint32_t end = std::min(endRow * 640, (bank + 1) * bankBytes);
        uint8_t* window = mapLinear(0xA0000 + offset % bankBytes, end - offset, true);
        if (!window) return false;
        for (uint32_t at = offset; at < end; ++at) {
            const int bar = int((at % 640) / 80);
            window[at - offset] = SmokeBarIndex[reversed ? SmokeBars - 1 - bar : bar];
        }
        offset = end;
    }
    return true;
}

static void showFor(uint64_t micros) {
    const uint64_t start = nowMicros();
    while (nowMicros() - start < micros) yield();
}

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
    if (!drawBars(0, 480, false)) return 1;
    for (int k = 0; k < SmokeBars; ++k) {
        outPort(0x3C8, SmokeBarIndex[k]);
        for (int c = 0; c < 3; ++c) outPort(0x3C9, uint8_t(SmokeBarRgb[k][c] >> 2));
    }
    showFor(300000);
    printf("ready\n");
    fflush(stdout);
    const uint64_t start = nowMicros();
    std::string line;
    pollfd in{0, POLLIN, 0};
    while (nowMicros() - start < 20000000) {
        yield();
        if (poll(&in, 1, 0) <= 0) continue;
        char c;
        if (read(0, &c, 1) != 1) break;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line != "flip") break;
        line.clear();
        if (!drawBars(232, 248, true)) return 1;
        showFor(300000);
        printf("ready\n");
        fflush(stdout);
    }
    shutdown();
    return 0;
}
