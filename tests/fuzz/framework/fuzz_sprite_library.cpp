// Arbitrary files as sprite libraries: open, get every sprite (up to a bound), draw and
// release them, then purge.
#include <cstdint>

#include "framework/core/error.h"
#include "framework/media/sprite_library.h"
#include "tests/fuzz/fuzz_input_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterFuzzDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFuzzFile("f.spr", data, size);
    try {
        SpriteLibrary library("f");
        Image screen(64, 48);
        Viewport view(&screen, Box(4, 4, 50, 30));
        int count = library.count() < 64 ? library.count() : 64;
        for (int n = 0; n < count; ++n) {
            try {
                library.draw(view, Point(n - 10, n - 5), n);
                library.drawAtHotSpot(view, Point(20, 10), n);
                library.drawCentred(view, n);
            } catch (const Error&) {
            }
        }
        purgeUnusedSprites(library.cache());
    } catch (const Error&) {
    }
    return 0;
}
