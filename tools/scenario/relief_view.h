// How well a battlefield's relief reads in the 3-D view: the view drawn as the battle opens (or
// from any camera) in the light of an hour, and the spread of the grass's brightness in it.
#pragma once
#include <cstdint>
#include <memory>

#include "battle/view/battle_scene.h"
#include "framework/core/memory.h"
#include "framework/graphics/viewport.h"
#include "framework/media/sprite_library.h"

class Image;
class Terrain;
class TextureSet;

namespace kit::battle {

struct HistoricalBattle;

// Pixels a side of the blocks the grass's brightness is averaged over.
constexpr int ReliefBlock = 8;

// The relief's figure of a frame of the view: the luminance (0-255) of the pixels shaded on one
// terrain ramp, averaged over each 8 x 8 block at least half of which is that ramp's, and the
// 90th percentile of those means less the 10th. 0 when fewer than ten blocks qualify.
double rampLuminanceSpread(const Image& frame, const TextureSet& textures, int ramp);

// The ramp the field's grass is shaded on.
int grassRamp();

// Pixels a side of the blocks the ground's darkest patch is looked for in.
constexpr int DarkBlock = 16;

// The darkest patch of ground in a picture of the terrain alone (no sprites): of the 16 x 16
// blocks on an 8-pixel grid at least three quarters of whose pixels are ground (any terrain
// ramp but water's), the one whose ground pixels' mean luminance is lowest, as a share of the
// luminance of the picture's median ground pixel. 1 when no block qualifies.
struct DarkestGround {
    double share = 1;
    int x = 0, y = 0;  // the block's top-left pixel
};
DarkestGround darkestGround(const Image& terrain, const TextureSet& textures);

// A scene of the view over the game's data tree (the current directory holds "art\battle" and
// "art\texture.spr"), drawing one terrain and its field objects.
class ReliefView {
public:
    ReliefView();
    ~ReliefView();
    ReliefView(const ReliefView&) = delete;
    ReliefView& operator=(const ReliefView&) = delete;

    // Draws the view in the daylight of the hour (hundredths of a second since midnight) and
    // month (1-12): zoom step, yaw and focus as the battle's camera takes them.
    const Image& paint(const Terrain& terrain, int zoom, uint16_t yaw, int32_t x, int32_t z, uint32_t timeOfDay,
                       int month);
    // The battle's opening view, with its field objects: the camera a new battle starts with
    // (the whole field from the south), at the battle's hour and month.
    const Image& paintOpening(const HistoricalBattle& battle);
    const TextureSet& textures() const { return scene_->textures; }
    // The terrain as the last paint drew it, before any sprite.
    const Image& ground() const { return *scene_->background.image; }
    // The screen's colours with the terrain's ramps as the last paint left them.
    void colours(uint8_t (&rgb)[768]) const;

private:
    SpriteLibrary sprites_;
    Arena arena_;
    std::unique_ptr<BattleScene> scene_;
    OwnedViewport frame_;
    uint8_t palette_[768] = {};
};

} // namespace kit::battle
