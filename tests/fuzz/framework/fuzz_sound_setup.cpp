// Arbitrary "sndsetup.dat" files: every value is taken within its range, and the DMA buffer
// sized from them always fits the card's 64 KB.
#include <cstdint>
#include <cstdlib>

#include "framework/sound/sound_system.h"
#include "tests/fuzz/fuzz_input_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (enterFuzzDirectory(), true);
    (void)ready;
    writeFuzzFile("sndsetup.dat", data, size);
    soundSystem.rate = 0;
    soundSystem.mixerOptions.options = 0;
    soundSystem.readSetup();
    uint32_t total = 0;
    uint16_t bufferSize = 0;
    soundSystem.sizeDmaBuffer(total, bufferSize);
    if (total > 65500 || bufferSize > total) abort();
    return 0;
}
