// The sky behind the terrain and the front face of the terrain block: the near edge of the
// drawn window is kept as screen points, the face is drawn from them down to the base line
// (the block's bottom, 480 units below sea level) with an earth texture.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/graphics/viewport.h"

class Sprite;
class SpriteLibrary;

struct ScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
};

class SkyBand {
public:
    static constexpr int MaxPoints = 18;
    static constexpr int FaceSprite = 16;
    static constexpr int SkySprite = 17;
    // The columns of the face texture that a face column walks through.
    static constexpr int FaceColumns = 32;

    // The sprites come from the battle's library, fetched on first use.
    explicit SkyBand(SpriteLibrary& sprites) : sprites_(sprites) {}
    ~SkyBand();
    SkyBand(const SkyBand&) = delete;
    SkyBand& operator=(const SkyBand&) = delete;

    void reset() {
        count_ = 0;
        faceKnown_ = false;
    }
    // Kept only while fewer than 18 are held.
    void addPoint(ScreenPoint p);
    // The whole viewport: the sky's rows across it, each copied repeatedly, and below a short
    // sky its last row, so no earlier picture survives a rebuild.
    void drawSky(Viewport& target);
    // The face below the near edge, down to the base line or the viewport's bottom. It is
    // drawn once for its edge, base line and viewport size and copied from then on.
    void drawFace(Viewport& target);

    int count() const { return count_; }
    const ScreenPoint& point(int i) const { return points_[size_t(i)]; }
    int32_t baseLine = 500;

private:
    Sprite* fetch(Sprite*& slot, int number);
    void drawColumn(Viewport& target, const Sprite& face, int32_t x, int32_t top) const;
    // Calls column(x, top) for the columns of the face, left to right, as they are drawn.
    template <class Column>
    void walkFace(int32_t height, int32_t width, Column&& column) const;
    void makeFace(int32_t width, int32_t height);

    // The face as drawn for the last edge: its pixels, and the runs of pixels it covers, row
    // by row (x1 past the run's end).
    struct FaceRun {
        int16_t y, x0, x1;
    };
    OwnedViewport faceImage_;
    std::vector<FaceRun> faceRuns_;
    bool faceKnown_ = false;
    int32_t faceBase_ = 0, faceWidth_ = 0, faceHeight_ = 0;

    SpriteLibrary& sprites_;
    Sprite* face_ = nullptr;
    Sprite* sky_ = nullptr;
    std::array<ScreenPoint, MaxPoints> points_{};
    int count_ = 0;
};
