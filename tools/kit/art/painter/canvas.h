// A painter's canvas: a box of an 8-bit picture (palette indices) with the palette it is painted
// in. Every brush and shape of the painter draws on one; coordinates are the box's own, and
// nothing outside the box is touched.
#pragma once
#include <cstdint>
#include <functional>

#include "framework/graphics/image.h"
#include "tools/kit/art/painter/palette.h"

namespace kit::painter {

class Canvas {
public:
    // The box of the image (clipped to it); all of it when box.w is 0.
    Canvas(Image& image, const Palette& palette, Box box = Box());
    int width() const { return w_; }
    int height() const { return h_; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    uint8_t at(int x, int y) const { return image_.row(y0_ + y)[x0_ + x]; }
    void set(int x, int y, uint8_t index) {
        if (inside(x, y)) image_.row(y0_ + y)[x0_ + x] = index;
    }
    Rgb rgbAt(int x, int y) const { return palette_.rgb(at(x, y)); }
    const Palette& palette() const { return palette_; }
    Image& image() { return image_; }
    // A canvas on a box of this one (in this one's coordinates).
    Canvas part(int x, int y, int w, int h) const;

private:
    Image& image_;
    const Palette& palette_;
    int x0_, y0_, w_, h_;
};

// What colour a shape takes at a pixel: a palette index, already dithered.
using Brush = std::function<uint8_t(int x, int y)>;
Brush solid(uint8_t index);

} // namespace kit::painter
