#include "campaign/world/terrain_grid.h"

#include <cstdio>
#include <memory>

#include "framework/core/error.h"
#include "framework/files/byte_order.h"
#include "framework/files/language.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

std::vector<uint8_t> readWholeFile(FILE* f) {
    std::vector<uint8_t> data;
    uint8_t block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0) data.insert(data.end(), block, block + n);
    return data;
}

[[noreturn]] void damaged(const char* fileName, const char* what, long row = -1) {
    if (row >= 0) throw Error::format("Campaign Terrain file %.200s is damaged: row %ld %s", fileName, row, what);
    throw Error::format("Campaign Terrain file %.200s is damaged: %s", fileName, what);
}

// Walks a row's packets from its offset: true when they decode to at least `need` bytes
// without leaving the coded data.
bool rowFits(const std::vector<uint8_t>& coded, uint32_t offset, size_t need) {
    size_t at = offset, decoded = 0;
    while (decoded < need) {
        if (at >= coded.size()) return false;
        const uint8_t control = coded[at++];
        const size_t payload = control < 128 ? size_t(control) + 1 : 1;
        if (payload > coded.size() - at) return false;
        at += payload;
        decoded += control < 128 ? size_t(control) + 1 : 257 - size_t(control);
    }
    return true;
}

} // namespace

void TerrainGrid::load(const char* fileName) {
    std::unique_ptr<FILE, FileCloser> file(fopenDataFile(fileName, "rb"));
    if (!file) throw Error::format("Couldn't load Campaign Terrain file");
    const std::vector<uint8_t> data = readWholeFile(file.get());
    file.reset();

    bytes::ByteReader reader(data);
    const uint16_t width = reader.le16();
    const uint16_t height = reader.le16();
    const uint32_t length = reader.le32();
    if (!reader.ok()) damaged(fileName, "no header");
    if (reader.remaining() / 4 < height) damaged(fileName, "row offsets missing");
    std::vector<uint32_t> offsets(height);
    for (uint32_t& offset : offsets) offset = reader.le32();
    if (reader.remaining() < length) damaged(fileName, "coded rows cut short");
    std::vector<uint8_t> coded(data.begin() + ptrdiff_t(reader.position()),
                               data.begin() + ptrdiff_t(reader.position() + length));

    const size_t need = (size_t(width) + 1) / 2;
    for (size_t y = 0; y < height; ++y) {
        if (offsets[y] > coded.size()) damaged(fileName, "starts outside the coded rows", long(y));
        if (!rowFits(coded, offsets[y], need)) damaged(fileName, "runs past the coded rows", long(y));
    }

    width_ = width;
    height_ = height;
    coded_ = std::move(coded);
    rowOffsets_ = std::move(offsets);
}

uint8_t TerrainGrid::codeOfCell(int64_t column, int64_t row) const {
    if (column < 0 || column >= width_ || row < 0 || row >= height_) return TerrainOutside;
    // load made sure the row's packets hold every byte of the row inside the coded data.
    const uint8_t* p = coded_.data() + rowOffsets_[size_t(row)];
    size_t k = size_t(column) / 2;
    uint8_t pair;
    for (;;) {
        const uint8_t control = *p++;
        if (control < 128) {
            const size_t n = size_t(control) + 1;
            if (k < n) {
                pair = p[k];
                break;
            }
            k -= n;
            p += n;
        } else {
            const size_t n = 257 - size_t(control);
            if (k < n) {
                pair = *p;
                break;
            }
            k -= n;
            ++p;
        }
    }
    return column % 2 ? pair & 0x0F : pair >> 4;
}

uint8_t TerrainGrid::codeAt(const MapPoint& position) const {
    return codeOfCell(position.x / TerrainCellSize, position.y / TerrainCellSize);
}

void terrainWindow(const TerrainGrid* grid, uint8_t* out, const MapPoint& centre, int32_t len) {
    if (len <= 0) return;
    const int64_t left = centre.x / TerrainCellSize - len / 2;
    const int64_t top = centre.y / TerrainCellSize - len / 2;
    for (int64_t y = top; y < top + len; ++y)
        for (int64_t x = left; x < left + len; ++x) *out++ = grid ? grid->codeOfCell(x, y) : TerrainOutside;
}
