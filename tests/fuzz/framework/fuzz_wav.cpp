// Arbitrary files through the WAV reader.
#include <cstdint>

#include "framework/sound/effect_player.h"
#include "framework/core/error.h"
#include "tests/fuzz/fuzz_input_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterFuzzDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFuzzFile("f.wav", data, size);
    KitSample sample;
    try {
        // The samples are read only on a 0 result. The volatile sum keeps each read up to
        // sample.length from being dropped.
        if (loadWav("f.wav", &sample) == 0) {
            volatile uint32_t sum = 0;
            for (uint32_t i = 0; i < sample.length; ++i) sum = sum + sample.data[i];
        }
    } catch (const Error&) {
    }
    // This runs after the try, whether or not the load threw.
    delete[] sample.data;
    return 0;
}
