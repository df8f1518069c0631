// A scene of the 3-D view over a data directory of its own: a small "art\battle" whose sky and
// front face are plain bands of known colours, and textures of known texels, so that every
// pixel of a picture tells what drew it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/ground/terrain.h"
#include "battle/view/battle_scene.h"
#include "framework/core/error.h"
#include "framework/core/memory.h"
#include "framework/media/sprite_library.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/images/spr_writer.h"

namespace viewtest {

// The sky's colours by row band, the face's by texture row: apart from each other, from the
// terrain's ramps and from Hole, the colour a picture is pre-filled with.
constexpr uint8_t SkyFirst = 96, SkyBands = 4;
constexpr uint8_t FaceFirst = 32, FaceBands = 8;
constexpr uint8_t Hole = 254;
constexpr int SkyRows = 320;

inline bool isSky(uint8_t c) { return c >= SkyFirst && c < SkyFirst + SkyBands; }
inline bool isFace(uint8_t c) { return c >= FaceFirst && c < FaceFirst + FaceBands; }
inline bool isTerrain(uint8_t c) { return c >= 112 && c <= 239; }
// The ramp (0-7) of a terrain colour.
inline int rampOf(uint8_t c) { return (c - 112) / 16; }

inline kit::SpriteSource filled(int w, int h, const std::function<uint8_t(int x, int y)>& colour) {
    kit::SpriteSource s;
    s.width = w;
    s.height = h;
    s.pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.pixels[size_t(y * w + x)] = colour(x, y);
    return s;
}

// Sprites 0-15 are small marks; 16 the face (a band of colour per four rows), 17 the sky.
inline std::vector<kit::SpriteSource> battleSprites(int faceWidth = 32, int faceHeight = 32, int skyWidth = 64,
                                                    int skyHeight = SkyRows) {
    std::vector<kit::SpriteSource> s(16, filled(8, 8, [](int, int) { return uint8_t(1); }));
    s.push_back(filled(faceWidth, faceHeight, [faceHeight](int, int y) { return uint8_t(FaceFirst + y * FaceBands / faceHeight); }));
    s.push_back(filled(skyWidth, skyHeight, [skyHeight](int, int y) { return uint8_t(SkyFirst + y * SkyBands / skyHeight); }));
    return s;
}

// Texels 0-2 in a different pattern for each texture.
inline std::vector<kit::SpriteSource> textures() {
    std::vector<kit::SpriteSource> t;
    for (int n = 0; n < 4; ++n) t.push_back(filled(64, 64, [n](int x, int y) { return uint8_t((x * (n + 1) + y) % 3); }));
    return t;
}

// A level-0 grid of one kind at height h, with the coarse levels built.
inline void flatField(Terrain& terrain, uint8_t kind, uint8_t h = 0) {
    for (uint8_t& t : terrain.finest().tiles()) t = kind;
    for (uint8_t& v : terrain.finest().heights()) v = h;
    terrain.buildCoarseLevels();
}

} // namespace viewtest

class ViewTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        std::filesystem::create_directories("art");
        writeLibraries(viewtest::battleSprites(), viewtest::textures());
        makeScene();
    }
    void TearDown() override {
        scene.reset();
        sprites.reset();
        DataDirTest::TearDown();
    }

    static void writeLibraries(const std::vector<kit::SpriteSource>& battle, const std::vector<kit::SpriteSource>& texture) {
        ASSERT_TRUE(kit::saveSpriteLibrary("art/battle.SPR", battle));
        ASSERT_TRUE(kit::saveSpriteLibrary("art/texture.SPR", texture));
    }

    void makeScene() {
        scene.reset();
        sprites.reset();
        sprites = std::make_unique<SpriteLibrary>("art\\battle");
        scene = std::make_unique<BattleScene>(*sprites, arena);
        scene->buildView();
    }

    // The camera set, the background rebuilt and the frame drawn over a picture full of holes.
    void render(const Terrain& terrain, int zoom, uint16_t yaw, int32_t x = 0, int32_t z = 0) {
        scene->camera.setZoomAt(zoom, x, z);
        scene->camera.yaw = yaw;
        scene->background.clear(viewtest::Hole);
        scene->rebuild(terrain);
        frame.clear(viewtest::Hole);
        scene->drawFrame(frame);
    }

    uint8_t pixel(int x, int y) const { return frame.image->row(y)[x]; }
    bool drawn(int x, int y) const {
        ViewPoint p;
        return scene->depthBuffer.lookUp(x, y, p);
    }

    Arena arena{BattleViewWidth * BattleViewHeight * 2};
    std::unique_ptr<SpriteLibrary> sprites;
    std::unique_ptr<BattleScene> scene;
    OwnedViewport frame{Point(BattleViewWidth, BattleViewHeight)};
};
