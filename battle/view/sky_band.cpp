/*
 * Draws the battlefield's backdrop: drawSky tiles a sky sprite over the viewport, and drawFace
 * fills the terrain block's front face below the polyline of points given through reset and
 * addPoint, down to baseLine. Both sprites are fetched from the library on first use, checked, and
 * released in the destructor. makeFace draws the face once into faceImage_ and records the rows it
 * covers as runs. Later drawFace calls only copy those runs, until a new point, a different
 * baseLine or another viewport size forces a rebuild.
 */
#include "battle/view/sky_band.h"

#include <algorithm>
#include <cstring>

#include "framework/core/error.h"
#include "framework/media/sprite_library.h"

SkyBand::~SkyBand() {
    if (face_) face_->release();
    if (sky_) sky_->release();
}

// A slot already filled is returned as is. On a bad sprite the sprite is released and an Error
// thrown, leaving the slot empty.
Sprite* SkyBand::fetch(Sprite*& slot, int number) {
    if (slot) return slot;
    Sprite* s = sprites_.get(number);
    const bool face = number == FaceSprite;
    // The face walks 32 texture columns; the sky is copied row by row across the view.
    if (!s->pixels || s->height <= 0 || s->width < (face ? FaceColumns : 1)) {
        // The size is read before the release, so the message never touches the sprite afterwards.
        const int w = s->width, h = s->height;
        s->release();
        throw Error::format("Sprite %d of %s (the %s) is %d x %d pixels; it must be at least %d wide", number,
                            sprites_.fileName(), face ? "front face" : "sky", w, h, face ? FaceColumns : 1);
    }
    slot = s;
    return s;
}

void SkyBand::addPoint(ScreenPoint p) {
    // A point past the 18th is dropped, but the cached face is still marked stale.
    if (count_ < MaxPoints) points_[size_t(count_++)] = p;
    faceKnown_ = false;
}

void SkyBand::drawSky(Viewport& target) {
    if (target.w <= 0 || target.h <= 0 || !target.image || !target.image->pixels) return;
    const Sprite& sky = *fetch(sky_, SkySprite);
    for (int r = 0; r < target.h; ++r) {
        // Rows below a short sky repeat its last row.
        const uint8_t* source = sky.row(std::min(r, sky.height - 1));
        uint8_t* out = target.image->row(target.y + r) + target.x;
        // The sprite is copied side by side; the last copy is cut at the viewport's right edge.
        for (int x = 0; x < target.w; x += sky.width)
            std::memcpy(out + x, source, size_t(std::min<int>(sky.width, target.w - x)));
    }
}

static_assert((SkyBand::FaceColumns & (SkyBand::FaceColumns - 1)) == 0, "the face's columns wrap by a mask");

void SkyBand::drawColumn(Viewport& target, const Sprite& face, int32_t x, int32_t top) const {
    if (x < 0 || x >= target.w) return;
    // stretch is the column's full length to the base line, so the texture's height rows are
    // spread over it even when the viewport cuts the column short.
    const int32_t stretch = baseLine - top;
    const int32_t length = std::min<int32_t>(target.h - top, stretch);
    if (length <= 0 || top < 0) return;
    const int32_t height = face.height;
    // The face's fields in locals: a byte store may alias them, and the loop is per pixel.
    const uint8_t* const pixels = face.pixels;
    const int32_t width = face.width, lastRow = height - 1;
    uint32_t column = uint32_t(x) & (FaceColumns - 1);
    // The accumulator adds stretch once per texture row stepped and drops height once per pixel.
    // With height 64 and stretch 128, starting at 32, the row advances every second pixel, so 64
    // rows cover 128 pixels.
    int32_t row = 0, accumulator = height / 2;
    uint8_t* out = target.image->row(target.y + top) + target.x + x;
    const int stride = target.image->width;
    for (int32_t k = 0; k < length; ++k, out += stride) {
        if (k > 0) {
            while (accumulator < height) {
                accumulator += stretch;
                ++row;
            }
            accumulator -= height;
            // Each pixel down shifts the texture column by 11, wrapped to 0..31 by the mask.
            column = (column + 11) & (FaceColumns - 1);
        }
        // A long column would step one row past the texture.
        *out = pixels[std::min(row, lastRow) * width + int32_t(column)];
    }
}

template <class Column>
void SkyBand::walkFace(int32_t height, int32_t width, Column&& column) const {
    for (int i = 0; i + 1 < count_; ++i) {
        const ScreenPoint p = points_[size_t(i)], q = points_[size_t(i + 1)];
        if (p.y >= height && q.y >= height) continue;
        int32_t x = p.x, y = p.y;
        const int64_t dx = std::abs(int64_t(q.x) - p.x), dy = std::abs(int64_t(q.y) - p.y);
        const int32_t stepY = q.y > p.y ? 1 : -1;
        // A line walk from p to q, one column per x step. y moves by stepY while the error is
        // below dy, and each move adds dx to the error.
        int64_t e = dy / 2;
        column(x, y);
        // Columns right of the view are never drawn, so the walk can end there.
        while (x < q.x && x < width) {
            while (e < dy) {
                e += dx;
                y += stepY;
            }
            ++x;
            e -= dy;
            if (y < height) column(x, y);
        }
    }
}

void SkyBand::makeFace(int32_t width, int32_t height) {
    const Sprite& face = *fetch(face_, FaceSprite);
    faceImage_.resize(Point(width, height));
    faceRuns_.clear();
    faceKnown_ = true;
    faceBase_ = baseLine;
    faceWidth_ = width;
    faceHeight_ = height;
    // Every column drawn runs from its top to the same bottom: the base line or the view's.
    const int32_t bottom = std::min(height, baseLine);
    std::vector<int32_t> top(size_t(width), INT32_MAX);
    int32_t highest = INT32_MAX, lowest = INT32_MIN, left = width, right = -1;
    walkFace(height, width, [&](int32_t x, int32_t y) {
        drawColumn(faceImage_, face, x, y);
        // Columns outside the view or starting at or below the bottom add no runs.
        if (x < 0 || x >= width || y < 0 || y >= bottom) return;
        top[size_t(x)] = std::min(top[size_t(x)], y);
        highest = std::min(highest, y);
        left = std::min(left, x);
        right = std::max(right, x);
    });
    // Nothing was drawn inside the view: runs stay empty, yet faceKnown_ stays set.
    if (right < left) return;
    for (int32_t x = left; x <= right; ++x)
        if (top[size_t(x)] != INT32_MAX) lowest = std::max(lowest, top[size_t(x)]);
    // Below the lowest top every drawn column covers the row: those rows share their runs.
    std::vector<FaceRun> full;
    for (int32_t y = highest; y < bottom; ++y) {
        if (y > lowest && !full.empty()) {
            for (FaceRun r : full) {
                r.y = int16_t(y);
                faceRuns_.push_back(r);
            }
            continue;
        }
        const size_t first = faceRuns_.size();
        for (int32_t x = left; x <= right;) {
            if (top[size_t(x)] > y) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x <= right && top[size_t(x)] <= y) ++x;
            faceRuns_.push_back({int16_t(y), int16_t(start), int16_t(x)});
        }
        // From the lowest top on, every drawn column covers the row, so this row's runs are reused
        // for all rows below it.
        if (y >= lowest) full.assign(faceRuns_.begin() + long(first), faceRuns_.end());
    }
}

void SkyBand::drawFace(Viewport& target) {
    if (count_ < 2 || target.w <= 0 || target.h <= 0 || !target.image || !target.image->pixels) return;
    // addPoint and reset clear faceKnown_; a changed baseLine or viewport size also forces a
    // rebuild.
    if (!faceKnown_ || faceBase_ != baseLine || faceWidth_ != target.w || faceHeight_ != target.h) makeFace(target.w, target.h);
    const Image& face = *faceImage_.image;
    for (const FaceRun& r : faceRuns_)
        std::memcpy(target.image->row(target.y + r.y) + target.x + r.x0, face.row(r.y) + r.x0, size_t(r.x1 - r.x0));
}
