#include "campaign/files/map_bitmap.h"

#include <cstdio>

#include "framework/core/error.h"
#include "framework/files/byte_order.h"
#include "framework/files/language.h"
#include "platform/host_paths.h"

namespace {
constexpr int HeaderBytes = 8;
}

void readRawBitmapWindow(Image& destination, const char* fileName, Point origin) {
    FILE* file = platform::openFile(resolveDataFile(fileName), "rb");
    if (!file) throw Error::format("Couldn't read bitmap");
    uint8_t header[HeaderBytes] = {};
    const size_t got = fread(header, 1, HeaderBytes, file);
    (void)got;  // a short header leaves a size of 0, and nothing is read
    const int32_t bitmapWidth = bytes::le16(header + 4);
    const int32_t bitmapHeight = bytes::le16(header + 6);
    int32_t w = destination.width, h = destination.height;
    int32_t x = origin.x, y = origin.y;
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (x + w > bitmapWidth) w = bitmapWidth - x;
    if (y + h > bitmapHeight) h = bitmapHeight - y;
    if (w <= 0 || h <= 0 || !destination.pixels) {
        fclose(file);
        return;
    }
    if (fseek(file, long(y) * bitmapWidth + x, SEEK_CUR) == 0) {
        for (int32_t r = 0; r < h; ++r) {
            if (fread(destination.row(r), 1, size_t(w), file) != size_t(w)) break;
            if (r + 1 < h && fseek(file, long(bitmapWidth - w), SEEK_CUR) != 0) break;
        }
    }
    fclose(file);
}
