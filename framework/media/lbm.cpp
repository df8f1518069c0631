#include "framework/media/lbm.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/files/byte_order.h"
#include "framework/core/error.h"
#include "framework/files/language.h"

namespace {

constexpr size_t NameBufferSize = 260;
constexpr uint32_t BmhdSize = 20;
constexpr uint32_t PaletteSize = 768;

struct LbmFileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
using LbmFile = std::unique_ptr<FILE, LbmFileCloser>;

using bytes::be16;
using bytes::be32;

bool readChunkHeader(FILE* f, char id[4], uint32_t& length) {
    uint8_t raw[8];
    if (fread(raw, 1, 8, f) != 8) return false;
    memcpy(id, raw, 4);
    length = be32(raw + 4);
    return true;
}

BitmapHeader parseBmhd(const uint8_t* b) {
    BitmapHeader h;
    h.width = be16(b);
    h.height = be16(b + 2);
    h.x = int16_t(be16(b + 4));
    h.y = int16_t(be16(b + 6));
    h.planes = b[8];
    h.masking = b[9];
    h.compression = b[10];
    h.pad = b[11];
    h.transparentColour = be16(b + 12);
    h.xAspect = b[14];
    h.yAspect = b[15];
    h.pageWidth = int16_t(be16(b + 16));
    h.pageHeight = int16_t(be16(b + 18));
    return h;
}

// The fewest body bytes that can hold the picture: a file promising more pixels than its
// body could describe is refused before anything is allocated for it.
uint64_t leastBodyBytes(const BitmapHeader& h) {
    uint64_t padded = uint64_t(h.width) + (h.width & 1);
    if (h.compression == 0) return padded * h.height;
    // ByteRun1: at best one repeat (two bytes) for every 128 bytes of a row.
    return (padded + 127) / 128 * 2 * h.height;
}

// Every error names the file: its name as asked for and where it is on this machine.
[[noreturn]] void pictureError(const char* text, const char* name) {
    throw Error::format("%s in %s", text, dataFileLabel(name).c_str());
}

void decodeBody(FILE* f, uint32_t chunkLength, const BitmapHeader& h, Image& image, const char* name) {
    auto bodyError = [name] { pictureError("Error reading Body", name); };
    if (h.compression > 1) bodyError();
    if (h.width > 0x7FFF || h.height > 0x7FFF || leastBodyBytes(h) > chunkLength) bodyError();
    if (image.width == 0) {
        image.resize(h.width, h.height);
    } else if (image.width != h.width || image.height != h.height) {
        // A pre-sized image must match: anything else would write past its pixels.
        throw Error::format("Picture size %ux%u differs from image %dx%d in %s", unsigned(h.width),
                            unsigned(h.height), int(image.width), int(image.height), dataFileLabel(name).c_str());
    }
    const size_t padded = size_t(h.width) + (h.width & 1);
    std::vector<uint8_t> row(padded ? padded : 1);
    uint32_t left = chunkLength;   // a row never reads into the next chunk
    auto take = [&](uint8_t* out, size_t n) {
        if (n > left || fread(out, 1, n, f) != n) bodyError();
        left -= uint32_t(n);
    };
    for (int y = 0; y < h.height; ++y) {
        if (h.compression == 0) {
            take(row.data(), padded);
        } else {
            size_t filled = 0;
            while (filled < padded) {
                uint8_t control;
                take(&control, 1);
                if (control < 128) {
                    size_t n = size_t(control) + 1;
                    if (n > padded - filled) {
                        // Read the whole literal, keep what fits the row.
                        std::vector<uint8_t> spill(n);
                        take(spill.data(), n);
                        memcpy(row.data() + filled, spill.data(), padded - filled);
                        filled = padded;
                    } else {
                        take(row.data() + filled, n);
                        filled += n;
                    }
                } else if (control > 128) {
                    uint8_t value;
                    take(&value, 1);
                    size_t n = 257 - size_t(control);
                    if (n > padded - filled) n = padded - filled;
                    memset(row.data() + filled, value, n);
                    filled += n;
                }
            }
        }
        if (h.width) memcpy(image.row(y), row.data(), h.width);
    }
}

} // namespace

int loadLbm(const char* name, Image* image, uint8_t* palette, BitmapHeader* headerCopy) {
    char fileName[NameBufferSize];
    if (strlen(name) + 5 >= sizeof fileName) throw Error::format("%.200s does not exist", name);
    setDefaultExtension(fileName, name, ".LBM", false);

    LbmFile file(fopenDataFile(fileName, "rb"));
    if (!file) throw Error::format("%s does not exist", dataFileLabel(fileName).c_str());
    FILE* f = file.get();

    char id[4];
    uint32_t length;
    // Not a picture at all: said, or the screen would silently keep its last picture.
    if (!readChunkHeader(f, id, length) || memcmp(id, "FORM", 4) != 0)
        throw Error::format("%s is not an IFF picture", dataFileLabel(fileName).c_str());
    char formType[4];
    if (fread(formType, 1, 4, f) != 4 || memcmp(formType, "PBM ", 4) != 0)
        pictureError("Picture is not PBM", fileName);

    BitmapHeader header;
    bool headerSeen = false;
    bool bodySeen = false;
    while (readChunkHeader(f, id, length)) {
        long dataPosition = ftell(f);
        if (dataPosition < 0) break;
        if (memcmp(id, "BMHD", 4) == 0) {
            uint8_t raw[BmhdSize];
            if (length < BmhdSize || fread(raw, 1, BmhdSize, f) != BmhdSize)
                pictureError("Error reading BMHD", fileName);
            header = parseBmhd(raw);
            headerSeen = true;
            if (headerCopy) *headerCopy = header;
        } else if (memcmp(id, "CMAP", 4) == 0) {
            if (palette) {
                // A short map fills what it holds and never reads into the next chunk.
                uint32_t n = length < PaletteSize ? length : PaletteSize;
                if (fread(palette, 1, n, f) != n) pictureError("Error reading CMAP", fileName);
                memset(palette + n, 0, PaletteSize - n);
            }
        } else if (memcmp(id, "BODY", 4) == 0) {
            if (image) {
                if (!headerSeen) pictureError("BMHD Missing", fileName);
                decodeBody(f, length, header, *image, fileName);
            }
            bodySeen = true;
        }
        uint64_t next = uint64_t(dataPosition) + length + (length & 1);
        if (next > 0x7FFFFFFF || fseek(f, long(next), SEEK_SET) != 0) break;
    }
    if (!headerSeen || !bodySeen) pictureError("Error reading Picture", fileName);
    return 0;
}
