// The raw map bitmap "art\maps\mapzoom.bm": the whole map at full scale, far too large to hold
// in memory. An 8-byte header (4 bytes not read, width and height as 16-bit numbers), then
// width x height palette indices row by row from the top. The map view reads just the window
// it shows, straight from the file.
#pragma once

#include <memory>

#include "framework/graphics/image.h"

constexpr const char* MapBitmapFile = "art\\maps\\mapzoom.bm";

namespace platform {
class MappedFile;
}

// The bitmap opened once and kept mapped: a window read from it costs no system call.
class RawBitmap {
public:
    // "Couldn't read bitmap" when the file cannot be opened.
    explicit RawBitmap(const char* fileName);
    ~RawBitmap();
    // As readRawBitmapWindow below.
    void readWindow(Image& destination, Point origin) const;

private:
    std::unique_ptr<platform::MappedFile> file_;
};

// Fills the destination with the part of the window of its size at the origin that lies inside
// the bitmap. The part always lands at the destination's top-left corner, even for a window
// that starts left of or above the bitmap; the rest of the destination keeps what it held, all
// of it when nothing of the window is inside. A file that cannot be opened: "Couldn't read
// bitmap". Short reads are not looked at.
void readRawBitmapWindow(Image& destination, const char* fileName, Point origin);
