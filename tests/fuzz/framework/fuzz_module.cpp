// Arbitrary bytes through the module loader; what loads is played for a while and mixed.
#include <cstdint>
#include <vector>

#include "framework/sound/sound_kit.h"
#include "platform/machine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::resetHeadless();
    chanReset();
    chanInit(KitDevice::Silent, 0, 31);
    chanOpen(0, 32, 0);
    ampInit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > AmfMaxFileSize) return 0;
    AmfModule* m = amfLoadFromMemory(data, uint32_t(size));
    if (!m) return 0;
    ampPlay(m, size % 2 ? AmpLoop : 0);
    std::vector<int16_t> out(2 * 256);
    for (int tick = 0; tick < 300 && ampStatus(); ++tick) {
        ampTick();
        kitMixer().mix(out.data(), 256);
    }
    amfFree(m);
    return 0;
}
