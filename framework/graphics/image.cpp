#include "framework/graphics/image.h"

#include <cstring>

namespace {

size_t byteCount(int w, int h) {
    if (w <= 0 || h <= 0) return 0;
    return size_t(w) * size_t(h);
}

// The image's own rectangle, for clipping copies against it.
Rect imageRect(const Image& image) {
    Rect r;
    if (image.pixels) r.setRect(0, 0, image.width, image.height);
    return r;
}

} // namespace

Image::Image(int w, int h) : width(int16_t(w)), height(int16_t(h)) {
    size_t n = byteCount(w, h);
    if (n) pixels = new uint8_t[n];
}

Image::~Image() {
    delete[] pixels;
}

uint8_t* Image::resize(int w, int h) {
    if (w == width && h == height) return pixels;
    delete[] pixels;
    pixels = nullptr;
    width = int16_t(w);
    height = int16_t(h);
    size_t n = byteCount(w, h);
    if (n) pixels = new uint8_t[n];
    return pixels;
}

void Image::blit(Image& d, const Image& s, Point p, Box b) {
    if (!s.pixels || !d.pixels) return;
    if (b.w == 0) b = Box(0, 0, s.width, s.height);
    if (imageRect(s).clipSource(p, b) < 0) return;
    if (imageRect(d).clipTarget(p, b) < 0) return;
    for (int r = 0; r < b.h; ++r)
        memcpy(d.row(p.y + r) + p.x, s.row(b.y + r) + b.x, size_t(b.w));
}

void Image::blitKeyed(Image& d, const KeyedImage& k, Point p, Box b) {
    if (!k.pixels || !d.pixels) return;
    if (b.w == 0) b = Box(0, 0, k.width, k.height);
    // Callers keep b inside k; the source clip only guards against a box that strays out.
    if (imageRect(k).clipSource(p, b) < 0) return;
    if (imageRect(d).clipTarget(p, b) < 0) return;
    for (int r = 0; r < b.h; ++r) copyKeyedRow(d.row(p.y + r) + p.x, k.row(b.y + r) + b.x, b.w, k.keyColour);
}

void copyKeyedRow(uint8_t* dst, const uint8_t* src, int n, uint8_t key) {
    const uint64_t keys = 0x0101010101010101ull * key;
    const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    int c = 0;
    // Eight pixels at a time: a byte mask of the pixels that are not the key colour.
    for (; c + 8 <= n; c += 8) {
        uint64_t s8, d8;
        memcpy(&s8, src + c, 8);
        uint64_t x = s8 ^ keys;
        uint64_t nonKey = (((x & low7) + low7) | x) & ~low7;   // high bit of each non-key byte
        if (!nonKey) continue;
        uint64_t mask = (nonKey >> 7) * 0xFF;
        memcpy(&d8, dst + c, 8);
        d8 = (s8 & mask) | (d8 & ~mask);
        memcpy(dst + c, &d8, 8);
    }
    for (; c < n; ++c)
        if (src[c] != key) dst[c] = src[c];
}
