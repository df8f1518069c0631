// Arbitrary files as the full-size map "art\maps\mapzoom.bm", read through windows of any size
// and origin as the map view reads them. Whatever the file holds, the part of the window that
// lies outside the bitmap the header gives is never written.
// The input: the window's origin (two signed 16-bit numbers), its width and height less one
// (a byte each), then the file.
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "campaign/files/map_bitmap.h"
#include "framework/core/error.h"
#include "framework/files/byte_order.h"
#include "tests/fuzz/fuzz_input_dir.h"

namespace {
constexpr size_t WindowBytes = 6;
constexpr uint8_t Untouched = 0xA5;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterFuzzDirectory();
    std::filesystem::create_directories("art/maps");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < WindowBytes) return 0;
    const Point origin(int16_t(bytes::le16(data)), int16_t(bytes::le16(data + 2)));
    const int w = data[4] + 1, h = data[5] + 1;
    const uint8_t* file = data + WindowBytes;
    const size_t fileSize = size - WindowBytes;
    writeFuzzFile("art/maps/mapzoom.bm", file, fileSize);

    Image image(w, h);
    std::memset(image.pixels, Untouched, size_t(w) * size_t(h));
    try {
        readRawBitmapWindow(image, MapBitmapFile, origin);
    } catch (const Error&) {
        return 0;
    }
    // The part read lands at the top-left: as wide and high as the window overlaps the bitmap.
    const int bitmapW = fileSize >= 8 ? bytes::le16(file + 4) : 0;
    const int bitmapH = fileSize >= 8 ? bytes::le16(file + 6) : 0;
    auto overlap = [](int at, int length, int limit) {
        const int from = at < 0 ? 0 : at;
        const int to = at + length < limit ? at + length : limit;
        return to > from ? to - from : 0;
    };
    const int columns = overlap(origin.x, w, bitmapW), rows = overlap(origin.y, h, bitmapH);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x >= columns || y >= rows) && image.row(y)[x] != Untouched) __builtin_trap();
    return 0;
}
