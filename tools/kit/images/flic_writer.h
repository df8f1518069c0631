// FLIC animations (FLI and FLC): the chunk encoders the player decodes, our LZHUF-packed
// chunks 256-259, and a writer that lays out the header, the frames and the ring frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

enum FlicChunkType : uint16_t {
    FlicPalette256 = 4,    // 8-bit components
    FlicDeltaFlc = 7,
    FlicPalette64 = 11,    // 6-bit components
    FlicDeltaFli = 12,
    FlicBlack = 13,
    FlicByteRun = 15,
    FlicCopy = 16,
    FlicPackedDeltaFlc = 256,
    FlicPackedDeltaFli = 257,
    FlicPackedByteRun = 258,
    FlicPackedCopy = 259,
};

struct FlicChunk {
    uint16_t type = 0;
    std::vector<uint8_t> data;   // without the 6-byte chunk header
};

struct PalettePacket {
    uint8_t skip = 0;
    std::vector<uint8_t> rgb;    // 1 to 256 triples; 256 is written as count 0
};

std::vector<uint8_t> paletteData(const std::vector<PalettePacket>& packets);
// One packet of all 256 colours.
std::vector<uint8_t> fullPaletteData(const uint8_t palette[768]);

// Pixel chunks for a width x height frame; prev is the frame shown before.
std::vector<uint8_t> encodeDeltaFlc(const uint8_t* prev, const uint8_t* cur, int width, int height);
std::vector<uint8_t> encodeDeltaFli(const uint8_t* prev, const uint8_t* cur, int width, int height);
std::vector<uint8_t> encodeByteRun(const uint8_t* cur, int width, int height);
std::vector<uint8_t> encodeCopy(const uint8_t* cur, int width, int height);

// Chunk 7, 12, 15 or 16 as its packed twin: the unpacked size, then an LZHUF stream.
FlicChunk packChunk(const FlicChunk& chunk);

class FlicWriter {
public:
    // flc: magic 0xAF12 and speed in milliseconds; else FLI, 0xAF11, speed in 1/70 s.
    FlicWriter(bool flc, int width, int height, uint32_t speed);

    void addFrame(const std::vector<FlicChunk>& chunks);
    // The delta from the last frame back to the first, written after the counted frames.
    void setRingFrame(const std::vector<FlicChunk>& chunks);
    // Leave the header's second-frame offset 0 (players then find it from frame 1's size).
    void setSecondFrameOffsetZero(bool zero) { secondOffsetZero_ = zero; }

    std::vector<uint8_t> finish() const;

    static std::vector<uint8_t> frameBytes(const std::vector<FlicChunk>& chunks);

private:
    bool flc_;
    int width_;
    int height_;
    uint32_t speed_;
    bool secondOffsetZero_ = false;
    std::vector<std::vector<uint8_t>> frames_;
    std::vector<uint8_t> ring_;
};

struct FlicOptions {
    bool flc = true;
    uint32_t speed = 70;
    bool packed = false;        // pixel chunks as 256-259
    bool sixBitPalette = false; // chunk 11 (components 0-63) instead of 4
};

// A looping animation of the frames (each width x height): frame 1 carries the palette and a
// full picture, the others deltas; the ring frame leads from the last back to the first.
std::vector<uint8_t> makeAnimation(const std::vector<std::vector<uint8_t>>& frames, int width, int height,
                                   const uint8_t palette[768], const FlicOptions& options);

} // namespace kit
