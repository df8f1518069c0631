// Arbitrary files through the animation player, in both palette modes, for a few loops.
#include <cstdint>

#include "framework/media/flic_player.h"
#include "tests/fuzz/fuzz_input_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterFuzzDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFuzzFile("f.flc", data, size);
    for (uint8_t mode = 0; mode < 2; ++mode) {
        FlicPlayer player("f.flc", mode);
        for (int i = 0; i < 24 && player.status == FlicPlayer::Playing; ++i) player.nextFrame();
    }
    return 0;
}
