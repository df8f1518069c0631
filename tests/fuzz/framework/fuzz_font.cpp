// Arbitrary files as fonts: load, measure, and draw text with every flag into a small window.
#include <cstdint>

#include "framework/core/error.h"
#include "framework/graphics/font.h"
#include "framework/graphics/viewport.h"
#include "tests/fuzz/fuzz_input_dir.h"

// Runs once per process; the scratch directory it enters is where each input is written as f.fnt.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterFuzzDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFuzzFile("f.fnt", data, size);
    try {
        Font font("f.fnt");
        const char* text = "Fort Sumter\r\1April 12, 1861 \x7f\xff|end of the line that wraps";
        font.textWidth(text);
        font.textExtent(text);
        Image screen(64, 48);
        Viewport view(&screen, Box(4, 4, 50, 30));
        TextStyle style(&view, 0);
        style.font = &font;
        // Flags take ten values, 0, 7, ..., 63, which set each of the low six bits in some pass.
        // The pen ranges over -5..5 and -2..2 (flags 14 gives -2, 2), so some draws start outside
        // the window.
        for (int flags = 0; flags < 64; flags += 7) {
            style.flags = uint8_t(flags);
            style.setPen(Point(flags % 11 - 5, flags % 5 - 2));
            style.drawText(text);
            for (int c = 0; c < 256; c += 17) style.drawChar(c);
        }
    } catch (const Error&) {
    }
    return 0;
}
