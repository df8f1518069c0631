#include "tools/kit/images/raw_bitmap_writer.h"

#include "framework/files/byte_order.h"

namespace kit {

std::vector<uint8_t> writeRawBitmap(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out(4, 0);
    bytes::appendLe16(out, width);
    bytes::appendLe16(out, height);
    out.insert(out.end(), pixels.begin(), pixels.end());
    out.resize(8 + size_t(width) * height, 0);
    return out;
}

} // namespace kit
