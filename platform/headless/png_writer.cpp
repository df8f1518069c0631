/*
 * Builds the whole PNG in memory and then writes it in one go. Each RGB row gets a leading filter
 * byte, all rows are deflated together with zlib, and the eight-byte signature is followed by the
 * IHDR, IDAT and IEND chunks, each framed by chunk with its length and CRC. If the write or the
 * close fails, the partly written file is removed.
 */
#include "platform/headless/png_writer.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

#include "platform/host_paths.h"

namespace platform {
namespace {

void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The CRC covers the four type bytes and the data but not the length, so it is taken from `start`,
// just after the length was put.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBig32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
    putBig32(out, uint32_t(crc));
}

} // namespace

bool writePng(const std::string& path, int width, int height, const uint8_t* rgb) {
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> raw;
    // Each row is one filter byte plus three bytes a pixel: a 2 x 1 image needs 1 + 6 = 7 bytes.
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);   // filter: none
        const uint8_t* row = rgb + size_t(y) * width * 3;
        raw.insert(raw.end(), row, row + size_t(width) * 3);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) return false;
    packed.resize(packedSize);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, uint32_t(width));
    putBig32(header, uint32_t(height));
    header.push_back(8);   // bits per channel
    header.push_back(2);   // RGB
    // Compression, filter and interlace methods are all 0: deflate, adaptive filtering, no
    // interlacing.
    header.push_back(0);
    header.push_back(0);
    header.push_back(0);
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", {});

    FILE* f = openHostStream(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(file.data(), 1, file.size(), f) == file.size();
    ok = (fclose(f) == 0) && ok;
    if (!ok) remove(path.c_str());
    return ok;
}

} // namespace platform
