// What a host back-end needs from the card to show it, and the conversion it uses.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/devices/video_card.h"

namespace platform {

// 6-bit DAC entries to 0xAARRGGBB, with the pixel mask applied to the index as the card does.
void dacToArgb(const uint8_t* dac, uint8_t pixelMask, uint32_t* argb256);
// One frame of 8-bit pixels through a 256-entry table into 32-bit host pixels: with the
// processor's vector byte look-up where it has one.
void convertFrame(const uint8_t* pixels, int width, int height, uint32_t srcPitch,
                  const uint32_t* argb256, uint32_t* out, uint32_t outPitchPixels);
// The same one pixel at a time, on any processor.
void convertFramePortable(const uint8_t* pixels, int width, int height, uint32_t srcPitch,
                          const uint32_t* argb256, uint32_t* out, uint32_t outPitchPixels);

// Every pair of the 256 colours as two host pixels, so that a processor without the vector
// byte look-up converts two pixels with one look-up: 512 KB, in rows that keep the pairs of
// like colours together, rebuilt only when the colours change (a build costs less than a
// frame's conversion).
class ColourPairs {
public:
    void build(const uint32_t* argb256);
    bool built() const { return !pairs_.empty(); }
    // What convertFramePortable makes of the table last built, on any processor, by the
    // quickest loop it has.
    void convert(const uint8_t* pixels, int width, int height, uint32_t srcPitch, uint32_t* out,
                 uint32_t outPitchPixels) const;
    // The loops, so that each can be checked and measured: Avx2 where runs() says so (a loop
    // the processor lacks falls back to Portable).
    enum class Loop { Portable, Avx2 };
    static bool runs(Loop loop);
    void convert(Loop loop, const uint8_t* pixels, int width, int height, uint32_t srcPitch, uint32_t* out,
                 uint32_t outPitchPixels) const;

private:
    std::vector<uint64_t> pairs_;   // first pixel in the low half, index first | (first ^ second) << 8
    uint32_t table_[256] = {};
};

// Rows [first, first + count) of the visible page.
struct RowBand {
    int first = 0;
    int count = 0;
    bool operator==(const RowBand&) const = default;
};

// What a window shows of the card, so that a present converts and uploads only the rows that
// changed: a screen loop that rewrites the same pixels every pass costs a comparison, not a
// frame, and is not even a change to wait for.
class ShownFrame {
public:
    // Takes the card's changes in: the rows that now differ from what the window shows wait to
    // be shown; every row when the palette, the mode or the page's size changed. Only the rows
    // the writes reached are compared. True when anything waits.
    bool take(const DisplayState& d, const DisplayWrites& writes);
    bool waiting() const { return waiting_; }
    // The waiting rows, top to bottom, as bands (those closer than a few rows joined).
    const std::vector<RowBand>& bands();
    // What waited is shown now.
    void shown();
    // The table the last take found, for converting the bands.
    const uint32_t* table() const { return table_; }
    // Rows of the card through that table, by the quickest way this processor has.
    void convert(const uint8_t* pixels, int width, int height, uint32_t srcPitch, uint32_t* out,
                 uint32_t outPitchPixels);
    // The next take finds every row waiting (the window lost its picture).
    void forget() { known_ = false; }

private:
    std::vector<uint8_t> memory_;
    std::vector<uint8_t> rowWaiting_;   // one flag a row
    uint32_t table_[256] = {};
    int width_ = 0, height_ = 0;
    bool known_ = false;
    bool waiting_ = false;
    std::vector<RowBand> bands_;
    ColourPairs pairs_;   // built on the first convert after the table changed, where needed
    bool pairsStale_ = true;
};

} // namespace platform
