// The sky behind the terrain and the front face of the terrain block: the near edge of the
// drawn window is kept as screen points, the face is drawn from them down to the base line
// (the block's bottom, 480 units below sea level) with an earth texture.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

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

    void reset() { count_ = 0; }
    // Kept only while fewer than 18 are held.
    void addPoint(ScreenPoint p);
    // The whole viewport: the sky's rows across it, each copied repeatedly, and below a short
    // sky its last row, so no earlier picture survives a rebuild.
    void drawSky(Viewport& target);
    // The face below the near edge, down to the base line or the viewport's bottom.
    void drawFace(Viewport& target);

    int count() const { return count_; }
    const ScreenPoint& point(int i) const { return points_[size_t(i)]; }
    int32_t baseLine = 500;

private:
    Sprite* fetch(Sprite*& slot, int number);
    void drawColumn(Viewport& target, const Sprite& face, int32_t x, int32_t top) const;

    SpriteLibrary& sprites_;
    Sprite* face_ = nullptr;
    Sprite* sky_ = nullptr;
    std::array<ScreenPoint, MaxPoints> points_{};
    int count_ = 0;
};
