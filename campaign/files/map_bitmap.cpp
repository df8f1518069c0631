#include "campaign/files/map_bitmap.h"

#include <algorithm>
#include <cstring>

#include "framework/core/error.h"
#include "framework/files/byte_order.h"
#include "framework/files/language.h"
#include "platform/mapped_file.h"

namespace {
constexpr int HeaderBytes = 8;
}

RawBitmap::RawBitmap(const char* fileName)
    : file_(std::make_unique<platform::MappedFile>(resolveDataFile(fileName))) {
    if (!file_->isOpen()) throw Error::format("Couldn't read bitmap");
}

RawBitmap::~RawBitmap() = default;

void RawBitmap::readWindow(Image& destination, Point origin) const {
    const uint8_t* data = file_->data();
    const size_t size = file_->size();
    uint8_t header[HeaderBytes] = {};
    // A short header leaves a size of 0, and nothing is read.
    if (size) std::memcpy(header, data, std::min<size_t>(size, HeaderBytes));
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
    if (w <= 0 || h <= 0 || !destination.pixels) return;
    // Rows are copied until the file runs short, the last one as far as it goes.
    for (int32_t r = 0; r < h; ++r) {
        const size_t at = HeaderBytes + (size_t(y) + size_t(r)) * size_t(bitmapWidth) + size_t(x);
        if (at >= size) break;
        const size_t n = std::min(size_t(w), size - at);
        std::memcpy(destination.row(r), data + at, n);
        if (n < size_t(w)) break;
    }
}

void readRawBitmapWindow(Image& destination, const char* fileName, Point origin) {
    RawBitmap(fileName).readWindow(destination, origin);
}
