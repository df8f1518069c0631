// 8-bit pictures: palette indices, row by row from the top, rows without gaps.
#pragma once
#include <cstdint>

#include "framework/graphics/rect.h"

class KeyedImage;

class Image {
public:
    int16_t width = 0;
    int16_t height = 0;
    uint8_t* pixels = nullptr;   // null when the image is empty

    Image() = default;
    // w x h bytes, contents undefined; a size of 0 or less in either direction gives no pixels.
    Image(int w, int h);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    // Keeps the pixels when the size is unchanged (the popups' save-under buffers rely on it);
    // otherwise frees them and allocates w x h new bytes, none when w or h is 0. The size is
    // stored either way.
    uint8_t* resize(int w, int h);

    uint8_t* row(int y) { return pixels + y * width; }
    const uint8_t* row(int y) const { return pixels + y * width; }
    bool empty() const { return pixels == nullptr; }

    // Opaque copy of part b of s (all of s when b.w is 0) to p in d, clipped on both sides.
    static void blit(Image& d, const Image& s, Point p, Box b);
    // The same, leaving the destination unchanged where the source holds the key colour.
    static void blitKeyed(Image& d, const KeyedImage& k, Point p, Box b);
};

// n pixels from src to dst, leaving dst unchanged where src holds the key colour.
void copyKeyedRow(uint8_t* dst, const uint8_t* src, int n, uint8_t key);

class KeyedImage : public Image {
public:
    uint8_t keyColour = 0;

    KeyedImage() = default;
    KeyedImage(int w, int h, uint8_t key = 0) : Image(w, h), keyColour(key) {}
};
