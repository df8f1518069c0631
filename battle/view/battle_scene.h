// What the 3-D battle view holds: camera, light, terrain textures, depth buffer, sky band and
// the view's background image, with the triangle queue and the renderer's scratch space. The
// battle builds one for its view; the viewer and the tests build one without a battle.
#pragma once
#include <cstdint>

#include "battle/view/battle_camera.h"
#include "battle/view/depth_buffer.h"
#include "battle/view/sky_band.h"
#include "battle/view/terrain_renderer.h"
#include "battle/view/texture_set.h"
#include "framework/graphics/viewport.h"

class Arena;
class SpriteLibrary;

// The 3-D view's size on the battle screen.
constexpr int BattleViewWidth = 486;
constexpr int BattleViewHeight = 312;

template <class Element>
class BasicBattleScene {
public:
    // The camera at the field's centre, farthest, looking north; the light of the start of a
    // battle; the textures from their library. The depth buffer is made by buildView.
    BasicBattleScene(SpriteLibrary& battleSprites, Arena& workArena, const char* textureLibrary = "art\\texture.spr");
    ~BasicBattleScene() { depthBuffer.release(); }
    BasicBattleScene(const BasicBattleScene&) = delete;
    BasicBattleScene& operator=(const BasicBattleScene&) = delete;

    // The view's own setting-up: the camera's screen size, the background image as the render
    // target, and the depth buffer of the same size in the work arena.
    void buildView(int width = BattleViewWidth, int height = BattleViewHeight);
    // A rebuild of the background without the battle's objects: frame, then draw the terrain.
    void rebuild(const Terrain& terrain);
    // A frame without the battle's objects: the background copied to the target (of the
    // background's size), then the terrain block's front face over it.
    void drawFrame(Viewport& target);

    BattleCamera camera;
    BattleLight light;
    TextureSet textures;
    DepthBuffer<Element> depthBuffer;
    SkyBand skyBand;
    OwnedViewport background;
    Viewport* renderTarget = &background;

    // The renderer's working storage, kept between rebuilds.
    TriangleQueue triangles;
    SpanBuffer spans;
    std::vector<TerrainVertex> vertices;

private:
    Arena& arena_;
};

using BattleScene = BasicBattleScene<uint16_t>;
using LowMemoryBattleScene = BasicBattleScene<uint8_t>;
