// module_render MODULE OUTPUT.wav [SECONDS]: plays a module through the kit's mixer on the
// virtual clock and writes what a card would have sounded, 16-bit stereo at 22050 Hz, so a
// song can be listened to without running the game.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "framework/sound/kit_timer.h"
#include "framework/sound/sound_kit.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/devices/sound_device.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/files/wav_writer.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: module_render MODULE OUTPUT.wav [SECONDS]\n";
        return 2;
    }
    const double limit = argc > 3 ? atof(argv[3]) : 300.0;
    platform::resetHeadless();
    timerInit();
    AmfModule* module = amfLoad(argv[1], 0);
    if (!module) {
        std::cerr << "module_render: " << argv[1] << " is not a module we can play\n";
        return 1;
    }
    McpOptions options;
    options.rate = 22050;
    mcpSelect(sdiDriverFor(6), nullptr);
    chanReset();
    if (mcpInit(&options) != 0 || chanInit(KitDevice::Mixer, 0, 31) != 0 || ampInit(0) != 0) {
        std::cerr << "module_render: the kit did not start\n";
        return 1;
    }
    timerAddRoutine(ampTick, AmpTickDivisor);
    mcpStart();
    chanOpen(0, 32, 0);
    platform::takeCapturedAudio();
    ampPlay(module, 0);
    std::vector<int16_t> audio;
    for (double t = 0; t < limit && (ampStatus() & 1); t += 1.0) {
        platform::advanceVirtualTime(1000000);
        std::vector<int16_t> part = platform::takeCapturedAudio();
        audio.insert(audio.end(), part.begin(), part.end());
    }
    platform::advanceVirtualTime(500000);   // the last notes fade
    std::vector<int16_t> tail = platform::takeCapturedAudio();
    audio.insert(audio.end(), tail.begin(), tail.end());
    amfFree(module);
    kitResetForTest();
    if (!writeHostFile(argv[2], kit::writeWav16(platform::audioRate(), 2, audio))) {
        std::cerr << "module_render: cannot write " << argv[2] << "\n";
        return 1;
    }
    printf("%s: %.1f seconds\n", argv[2], double(audio.size()) / 2 / 22050);
    return 0;
}
