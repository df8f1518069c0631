// Arbitrary files through the picture loader: into a fresh image, a pre-sized one, and for
// the palette alone.
#include <cstdint>

#include "framework/core/error.h"
#include "framework/media/lbm.h"
#include "tests/fuzz/fuzz_input_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterFuzzDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFuzzFile("f.lbm", data, size);
    uint8_t palette[768];
    BitmapHeader header;
    try {
        Image image;
        loadLbm("f", &image, palette, &header);
    } catch (const Error&) {
    }
    try {
        Image sized(16, 8);
        loadLbm("f", &sized, nullptr, nullptr);
    } catch (const Error&) {
    }
    try {
        loadLbm("f", nullptr, palette, nullptr);
    } catch (const Error&) {
    }
    return 0;
}
