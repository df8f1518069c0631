// IFF "PBM " pictures (".LBM"): full-screen backgrounds, maps and pictures. Numbers inside
// these files are big-endian, unlike every other file of the game.
#pragma once
#include <cstdint>

#include "framework/graphics/image.h"

// The "BMHD" chunk, in host byte order.
struct BitmapHeader {
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint8_t planes = 0;
    uint8_t masking = 0;
    uint8_t compression = 0;   // 0 none, 1 ByteRun1
    uint8_t pad = 0;
    uint16_t transparentColour = 0;
    uint8_t xAspect = 0;
    uint8_t yAspect = 0;
    int16_t pageWidth = 0;
    int16_t pageHeight = 0;
};

// Reads the picture into the image (sized to the picture when its width is 0, otherwise it
// must already have exactly the picture's size), the 768-byte palette and the header, each
// only when asked for. ".LBM" is added when the name has no extension. 0 on success; every
// failure, a file that is no IFF FORM at all included, throws an Error that names the file.
int loadLbm(const char* name, Image* image, uint8_t* palette, BitmapHeader* header);
