// A clipped window on an image. Every drawing operation works in viewport coordinates:
// (0, 0) is the window's top-left corner and nothing outside 0 <= x < w, 0 <= y < h is written.
#pragma once
#include <cstdint>

#include "framework/graphics/image.h"
#include "framework/graphics/rect.h"

class Viewport : public Rect {
public:
    Image* image = nullptr;   // not owned

    Viewport() = default;
    // On the whole image when box.w is 0, else on the box as setRect places it.
    Viewport(Image* image, Box box);
    Viewport(const Viewport&) = default;
    Viewport& operator=(const Viewport&) = default;
    ~Viewport() override = default;

    // w = 0 selects the whole image. Otherwise the position is clamped onto the image (not
    // clipped: the size is kept) and the size cut at the far edges.
    void setRect(int x, int y, int w, int h) override;

    bool contains(Point p) const { return p.x >= 0 && p.x < w && p.y >= 0 && p.y < h; }

    // The whole of k with its top-left corner at p, key-colour pixels skipped.
    void drawKeyed(const KeyedImage& k, Point p);

    // Drawing primitives (draw.cpp). Colours are palette indices.
    void hline(int x, int y, int n, uint8_t colour);
    void vline(int x, int y, int n, uint8_t colour);
    void fillRect(int x, int y, int rw, int rh, uint8_t colour);
    void clear(uint8_t colour) { fillRect(0, 0, w, h, colour); }
    void putPixel(Point p, uint8_t colour);
    void rectangle(int x, int y, int rw, int rh, uint8_t colour);
    // Top and left in light, bottom and right in dark, drawn in that order.
    void bevel(int x, int y, int rw, int rh, uint8_t light, uint8_t dark);
    void line(Point a, Point b, uint8_t colour);
    // Moves a and b onto the viewport along their line; false when none of it is visible.
    bool clipLine(Point& a, Point& b) const;
    // Covers the viewport with the pattern anchored to the image origin, so that neighbouring
    // windows tiled with the same pattern join seamlessly.
    void tile(const Image& pattern);
    // Paints two of every three pixels of the box, leaving those with (row + column) mod 3 = 0.
    void stipple(Box box, uint8_t colour);
    void remap(Box box, const uint8_t table[256]);

protected:
    uint8_t* pixelAt(int vx, int vy) { return image->pixels + (y + vy) * image->width + (x + vx); }
    // Also guards a window left larger than an image that was resized under it.
    bool drawable() const {
        return image && image->pixels && w > 0 && h > 0 && x >= 0 && y >= 0 &&
               x + w <= image->width && y + h <= image->height;
    }
};

class OwnedViewport : public Viewport {
public:
    // A new empty image and the rectangle 0, 0, 0, 0.
    OwnedViewport();
    // A new image of size.x by size.y, covered whole.
    explicit OwnedViewport(Point size);
    OwnedViewport(const OwnedViewport&) = delete;
    OwnedViewport& operator=(const OwnedViewport&) = delete;
    ~OwnedViewport() override;

    // Resizes the own image (or makes it when there is none) and covers it whole.
    void resize(Point size);
};
