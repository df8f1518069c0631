// What the 3-D battle view holds: camera, light, terrain textures, depth buffer, sky band and
// the view's background image, with the triangle queue and the renderer's scratch space. The
// battle builds one for its view; the viewer and the tests build one without a battle.
#pragma once
#include <cstdint>

#include "battle/view/battle_camera.h"
#include "battle/ground/scenery_grid.h"
#include "battle/view/depth_buffer.h"
#include "battle/view/draw_list.h"
#include "battle/view/sky_band.h"
#include "battle/view/scenery_view.h"
#include "battle/view/terrain_renderer.h"
#include "battle/view/texture_set.h"
#include "framework/graphics/viewport.h"

class Arena;
class SpriteLibrary;

// The 3-D view's size on the battle screen.
constexpr int BattleViewWidth = 486;
constexpr int BattleViewHeight = 312;

// What the battle reaches of its scene whatever the depth buffer's element: the program
// chooses the element at start-up, and only the rebuild, the buffer's making and the picking
// go through it (one call each, never one a pixel).
class BattleSceneBase {
public:
    virtual ~BattleSceneBase();
    BattleSceneBase(const BattleSceneBase&) = delete;
    BattleSceneBase& operator=(const BattleSceneBase&) = delete;

    // The view's own setting-up: the camera's screen size, the background image as the render
    // target, and the depth buffer of the same size in the work arena.
    void buildView(int width = BattleViewWidth, int height = BattleViewHeight);
    // A new battle's look: the morning light, and the camera over the field's centre from the
    // farthest zoom.
    void startView();
    // A rebuild of the background alone: frame, then draw the terrain.
    void rebuild(const Terrain& terrain);
    // The scenery's part of the battle's rebuild around the terrain's: the decoration cleared,
    // every object out of the view, the terrain framed and drawn, the decoration of the
    // visible cells made, the draw list emptied and refilled with the visible field objects,
    // then the decoration. Decoration made for the same cells, zoom, month and ground is kept,
    // and the objects shown before keep their views.
    void rebuildView(const Terrain& terrain);
    // The frame: the background copied to the target (of the background's size), the draw
    // list painted over it, then the terrain block's front face.
    void drawFrame(Viewport& target);
    // What the scenery is drawn with.
    SceneryContext sceneryContext(const Terrain& terrain) { return {camera, terrain, sprites_, drawList}; }

    // The ground under a screen point, in world x and z, from the depth buffer; false over the
    // sky or outside the view.
    virtual bool pickGround(int32_t sx, int32_t sy, int32_t& x, int32_t& z) const = 0;
    // The screen point with its depth as stored (in the buffer's steps).
    virtual bool lookUpDepth(int32_t sx, int32_t sy, ViewPoint& out) const = 0;
    // Bytes a pixel of the depth buffer: 2, or 1 in the low-memory build.
    virtual int depthElementBytes() const = 0;

    BattleCamera camera;
    BattleLight light;
    TextureSet textures;
    SkyBand skyBand;
    OwnedViewport background;
    Viewport* renderTarget = &background;

    // The renderer's working storage, kept between rebuilds.
    TriangleQueue triangles;
    SpanBuffer spans;
    std::vector<TerrainVertex> vertices;

    // The sprites on the field: the list first, so that the objects holding its entries go
    // before it.
    DrawList drawList;

private:
    SceneryGrid ownField_, ownDecoration_, ownEffects_;

public:
    // The scene's own grids, or the battle's.
    SceneryGrid& fieldObjects;
    SceneryGrid& decorationObjects;
    SceneryGrid& effectObjects;
    // The decoration of earlier rebuilds, out of the view, for the next one.
    SceneryPool decorationPool;
    // The battle's month (1-12): how many trees are bare.
    int month = 7;

protected:
    // Over the scene's own grids (null grids) or a battle's, which outlive the scene.
    BattleSceneBase(SpriteLibrary& battleSprites, Arena& workArena, SceneryGrid* field, SceneryGrid* decoration,
                    SceneryGrid* effects, const char* textureLibrary);
    virtual void createDepthBuffer(Arena& arena, int width, int height) = 0;
    virtual void renderTerrainHere(const Terrain& terrain) = 0;

private:
    // What the decoration in the grid was made for: it is made again only when one of these
    // changes (a turn of the camera keeps it).
    struct DecorationMade {
        bool valid = false;
        const Terrain* terrain = nullptr;
        std::vector<uint8_t> tiles;
        CellWindow window;
        int32_t west = 0, north = 0;
        int zoom = 0, month = 0;
        bool matches(const Terrain& t, const BattleCamera& c, int m) const;
    } decorationMade_;

    SpriteLibrary& sprites_;
    Arena& arena_;
};

template <class Element>
class BasicBattleScene final : public BattleSceneBase {
public:
    // The camera at the field's centre, farthest, looking north; the light of the start of a
    // battle; the textures from their library. The depth buffer is made by buildView.
    BasicBattleScene(SpriteLibrary& battleSprites, Arena& workArena, const char* textureLibrary = "art\\texture.spr")
        : BattleSceneBase(battleSprites, workArena, nullptr, nullptr, nullptr, textureLibrary) {}
    // The same over a battle's own grids, which outlive the scene: their objects leave the
    // view before the draw list goes.
    BasicBattleScene(SpriteLibrary& battleSprites, Arena& workArena, SceneryGrid& field, SceneryGrid& decoration,
                     SceneryGrid& effects, const char* textureLibrary = "art\\texture.spr")
        : BattleSceneBase(battleSprites, workArena, &field, &decoration, &effects, textureLibrary) {}
    ~BasicBattleScene() override { depthBuffer.release(); }

    bool pickGround(int32_t sx, int32_t sy, int32_t& x, int32_t& z) const override {
        return camera.pickGround(depthBuffer, sx, sy, x, z);
    }
    bool lookUpDepth(int32_t sx, int32_t sy, ViewPoint& out) const override { return depthBuffer.lookUp(sx, sy, out); }
    int depthElementBytes() const override { return int(sizeof(Element)); }

    DepthBuffer<Element> depthBuffer;

private:
    void createDepthBuffer(Arena& arena, int width, int height) override { depthBuffer.create(arena, width, height); }
    void renderTerrainHere(const Terrain& terrain) override { renderTerrain(*this, terrain); }
};

using BattleScene = BasicBattleScene<uint16_t>;
using LowMemoryBattleScene = BasicBattleScene<uint8_t>;
