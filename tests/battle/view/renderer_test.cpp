#include "battle/view/terrain_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "framework/core/random.h"
#include "framework/display/screen.h"
#include "platform/machine.h"
#include "tests/battle/view/view_fixture.h"

namespace {

using namespace viewtest;

TerrainVertex at(int32_t x, int32_t y, int32_t depth = 1000, int32_t shade = 0x2000) { return {x, y, depth, shade}; }

// A cell seen from straight above: north up, east to the right.
struct Cell {
    TerrainVertex corners[4] = {at(0, 0), at(256, 0), at(0, 256), at(256, 256)};
};

struct Extent {
    int32_t low = INT32_MAX, high = INT32_MIN;
};

Extent extentOf(const TriangleQueue& q, uint8_t tile, int32_t TerrainVertex::*axis) {
    Extent e;
    for (const TerrainTriangle& t : q)
        if (t.tile == tile)
            for (const TerrainVertex* v : {&t.a, &t.b, &t.c}) e.low = std::min(e.low, v->*axis), e.high = std::max(e.high, v->*axis);
    return e;
}

TEST(CellPatterns, OpenWaterAndRoadStripsByZoom) {
    Cell cell;
    TriangleQueue q;
    drawCellPattern(q, cell.corners, 0, 0, 76, 0);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].tile, 0);
    EXPECT_EQ(q[1].tile, 0);
    // A straight north-south road (code 17, shape 1): the strip from u = 64 to 192, ground
    // on both sides; at zoom 2 the strip narrows to 112 .. 144.
    for (auto [zoom, low, high] : {std::tuple{0, 64, 192}, {1, 96, 160}, {2, 112, 144}, {4, 124, 132}}) {
        q.clear();
        drawCellPattern(q, cell.corners, 1, 16, 69, zoom);
        ASSERT_EQ(q.size(), 6u) << zoom;
        const Extent road = extentOf(q, 16, &TerrainVertex::x), ground = extentOf(q, 69, &TerrainVertex::x);
        EXPECT_EQ(road.low, low) << zoom;
        EXPECT_EQ(road.high, high) << zoom;
        EXPECT_EQ(ground.low, 0);
        EXPECT_EQ(ground.high, 256);
        EXPECT_EQ(extentOf(q, 16, &TerrainVertex::y).high, 256);
    }
}

TEST(CellPatterns, EveryMeshCoversItsCellOnceAndFacesUp) {
    // Twice the area of each triangle, summed: the whole cell, with no triangle turned away.
    Cell cell;
    for (int shape = 0; shape < 16; ++shape) {
        TriangleQueue q;
        drawCellPattern(q, cell.corners, shape, 16, 69, 0);
        EXPECT_EQ(int(q.size()), cellPatterns[size_t(shape)].triangleCount) << shape;
        int64_t area = 0;
        for (const TerrainTriangle& t : q)
            area += -((int64_t(t.c.x) - t.a.x) * (t.b.y - t.a.y) - (int64_t(t.c.y) - t.a.y) * (t.b.x - t.a.x));
        EXPECT_EQ(area, 2 * 256 * 256) << shape;
    }
    // Seen from below (mirrored on the screen) nothing faces the camera.
    TerrainVertex below[4] = {at(256, 0), at(0, 0), at(256, 256), at(0, 256)};
    TriangleQueue q;
    drawCellPattern(q, below, 0, 0, 76, 0);
    EXPECT_TRUE(q.empty());
}

class Rasteriser : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        scene->background.clear(Hole);
    }
    uint8_t px(int x, int y) const { return scene->background.image->row(y)[x]; }
    void fill(std::initializer_list<TerrainTriangle> triangles) {
        for (const TerrainTriangle& t : triangles) queueTriangle(scene->triangles, t.a, t.b, t.c, t.tile);
        flushTriangles(*scene);
    }
    int countDrawn() const {
        int n = 0;
        for (int y = 0; y < BattleViewHeight; ++y)
            for (int x = 0; x < BattleViewWidth; ++x) n += px(x, y) != Hole;
        return n;
    }
};

TEST_F(Rasteriser, ATriangleLeftOfTheViewTouchingItsEdgeDrawsOnlyWhereItTouches) {
    fill({{at(-50, 10), at(0, 20), at(-50, 30), 69}});
    for (int y = 0; y < BattleViewHeight; ++y)
        if (y == 20)
            EXPECT_EQ(rampOf(px(0, y)), 1);
        else
            EXPECT_EQ(px(0, y), Hole) << y;
    EXPECT_EQ(countDrawn(), 1);
}

TEST_F(Rasteriser, ATriangleOnOneScreenLineIsDrawnAsThatLine) {
    fill({{at(10, 50), at(30, 50), at(60, 50), 70}});
    for (int x = 0; x < 80; ++x) EXPECT_EQ(px(x, 50) != Hole, x >= 10 && x <= 60) << x;
    EXPECT_EQ(countDrawn(), 51);
    // A slanting one: every pixel it draws lies on the line.
    scene->background.clear(Hole);
    fill({{at(100, 100), at(140, 120), at(180, 140), 70}});
    EXPECT_GE(countDrawn(), 41);
    for (int y = 0; y < BattleViewHeight; ++y)
        for (int x = 0; x < BattleViewWidth; ++x)
            if (px(x, y) != Hole) {
                EXPECT_LE(std::abs((x - 100) - 2 * (y - 100)), 2) << x << ", " << y;
            }
}

TEST_F(Rasteriser, EveryPixelOfRandomTrianglesIsInItsTilesRamp) {
    Random r;
    r.seed(1862);
    auto draw = [&](int32_t lo, int32_t hi) { return lo + int32_t(r.next() % uint32_t(hi - lo + 1)); };
    for (int n = 0; n < 300; ++n) {
        scene->background.clear(Hole);
        // Shades far outside the ramp's range too: the index is kept to the ramp.
        const uint8_t tile = uint8_t(draw(0, 79));
        TerrainTriangle t{at(draw(-200, 700), draw(-200, 500), draw(1, 70000), draw(-40000, 40000)),
                          at(draw(-200, 700), draw(-200, 500), draw(1, 70000), draw(-40000, 40000)),
                          at(draw(-200, 700), draw(-200, 500), draw(1, 70000), draw(-40000, 40000)), tile};
        // Both windings, so every triangle is drawn.
        fill({t, {t.a, t.c, t.b, tile}});
        const uint8_t first = uint8_t(112 + 16 * tile::ramp(tile));
        for (int y = 0; y < BattleViewHeight; ++y)
            for (int x = 0; x < BattleViewWidth; ++x)
                if (px(x, y) != Hole) {
                    ASSERT_TRUE(px(x, y) >= first && px(x, y) < first + 16) << n << ": " << x << ", " << y;
                }
    }
}

// The span's shading as written: pixel by pixel.
std::vector<int> steppedIndices(int64_t a, int64_t b, int64_t N) {
    const int64_t S = 13, G = 0x4000;
    const int64_t i0 = S * a / G, i1 = S * b / G;
    std::vector<int> out;
    auto put = [&](int64_t i) { out.push_back(int(std::clamp<int64_t>(i, 0, S))); };
    if (i0 == i1) {
        for (int64_t j = 0; j < N; ++j) put(i0);
        return out;
    }
    const int64_t D = std::abs(b - a), M = G * N, dir = i1 > i0 ? 1 : -1;
    int64_t index = i0;
    if (std::abs(i1 - i0) > N) {
        const int64_t q = S * D / M, rem = S * D % M;
        int64_t e = M / 2;
        for (int64_t j = 0; j < N; ++j) {
            put(index);
            index += dir * q;
            e += rem;
            if (e >= M) index += dir, e -= M;
        }
        return out;
    }
    const int64_t e = a - i0 * G / S;
    int64_t error = dir > 0 ? e * N * S : M - e * N * S;
    for (int64_t j = 0; j < N; ++j) {
        error += S * D;
        if (error >= M) error -= M, index += dir;
        put(index);
    }
    return out;
}

TEST(SpanShading, RunsMatchTheShadingPixelByPixel) {
    Random r;
    r.seed(99);
    const struct {
        int32_t a, b, n;
    } fixed[] = {{0, 0x4000, 486}, {0x4000, 0, 486}, {0, 0x4000, 5}, {0x3FFF, 1, 3}, {100, 101, 1},
                 {-5000, 30000, 200}, {0x1000, 0x1400, 400}, {0x2000, 0x2000, 10}};
    for (const auto& f : fixed) EXPECT_EQ(spanShadeIndices(f.a, f.b, f.n), steppedIndices(f.a, f.b, f.n)) << f.a << " " << f.b << " " << f.n;
    for (int k = 0; k < 5000; ++k) {
        const int32_t a = int32_t(r.next() % 0x5000) - 0x800, b = int32_t(r.next() % 0x5000) - 0x800;
        const int32_t n = 1 + int32_t(r.next() % (k % 3 ? 40 : 486));
        ASSERT_EQ(spanShadeIndices(a, b, n), steppedIndices(a, b, n)) << a << " " << b << " " << n;
    }
}

TEST_F(Rasteriser, TheNearerTriangleKeepsItsPixelsWhicheverIsFilledFirst) {
    const TerrainTriangle nearOne{at(50, 50, 2000), at(250, 50, 2000), at(50, 250, 2000), 69};
    const TerrainTriangle farOne{at(100, 100, 9000), at(300, 100, 9000), at(100, 300, 9000), 70};
    // Queued last, filled first.
    for (bool nearFirst : {true, false}) {
        scene->background.clear(Hole);
        if (nearFirst)
            fill({farOne, nearOne});
        else
            fill({nearOne, farOne});
        EXPECT_EQ(rampOf(px(120, 120)), 1) << nearFirst;   // both cover it
        EXPECT_EQ(rampOf(px(220, 150)), 4) << nearFirst;   // only the far one
        ViewPoint p;
        ASSERT_TRUE(scene->depthBuffer.lookUp(120, 120, p));
        EXPECT_EQ(p, (ViewPoint{120, 120, 2000}));
    }
}

TEST_F(Rasteriser, AfterAFlushTheRampsAreInTheScreensPalette) {
    platform::resetHeadless();
    {
        Screen screen;
        fill({{at(0, 0), at(10, 0), at(0, 10), 69}});
        for (int k = 0; k < 8; ++k)
            for (int i = 0; i < 16; ++i) {
                const ShadeRamp& ramp = scene->textures.ramp(k);
                EXPECT_EQ(ramp.first, 112 + 16 * k);
                EXPECT_EQ(screen.palette[112 + 16 * k + i], TrueColour::fromHSV(ramp.hue, ramp.saturation, int16_t(i * 0x400)));
            }
        EXPECT_EQ(screen.palette[240], TrueColour{});
        EXPECT_EQ(scene->textures.ramp(1).hue, 79);
        EXPECT_EQ(scene->textures.ramp(7).saturation, 215);
    }
    platform::resetHeadless();
}

TEST(TileLooks, TextureAndRampByTile) {
    EXPECT_EQ(TextureSet::rampForTile(65), 1);
    EXPECT_EQ(TextureSet::textureForTile(65), 2);
    EXPECT_EQ(TextureSet::rampForTile(0), 7);
    EXPECT_EQ(TextureSet::textureForTile(47), 3);
}

// --- The depth buffer ------------------------------------------------------------------------

TEST(DepthBuffer, ComesFromAnEmptiedArenaAndFailsClearlyWhenItDoesNotFit) {
    Arena arena(486 * 312 * 2);
    ASSERT_NE(arena.allocate(100), nullptr);   // left over from before: reset first
    FullDepthBuffer depth;
    depth.create(arena, 486, 312);
    EXPECT_EQ(static_cast<void*>(depth.depths), static_cast<void*>(arena.base()));
    EXPECT_EQ(depth.bytes(), 303264u);
    ViewPoint p;
    EXPECT_FALSE(depth.lookUp(0, 0, p));
    EXPECT_FALSE(depth.lookUp(-1, 0, p));
    EXPECT_FALSE(depth.lookUp(486, 0, p));
    depth.release();
    EXPECT_EQ(arena.remaining(), arena.capacity());

    Arena small(151632);
    try {
        depth.create(small, 486, 312);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.message(), "The work arena of 151632 bytes cannot hold a depth buffer of 303264 bytes");
    }
    EXPECT_EQ(depth.depths, nullptr);
    EXPECT_EQ(depth.width, 0);
    // The low-memory build's buffer fits that arena exactly.
    LowMemoryDepthBuffer low;
    low.create(small, 486, 312);
    EXPECT_EQ(low.bytes(), 151632u);
    low.release();
}

TEST(DepthBuffer, StoredDepthsKeepClearOfNothingAndOfWrapping) {
    EXPECT_EQ(FullDepthBuffer::stored(4000), 1000);
    EXPECT_EQ(FullDepthBuffer::stored(-5), 0);
    EXPECT_EQ(FullDepthBuffer::stored(INT32_MAX), 0xFFFE);
    EXPECT_EQ(LowMemoryDepthBuffer::stored(1023), 0);
    EXPECT_EQ(LowMemoryDepthBuffer::stored(5000), 4);
    EXPECT_EQ(LowMemoryDepthBuffer::stored(1 << 20), 0xFE);
}

class LowMemoryRasteriser : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        scene.reset();
        low = std::make_unique<LowMemoryBattleScene>(*sprites, smallArena);
        low->buildView();
        low->background.clear(Hole);
    }
    void TearDown() override {
        low.reset();
        ViewTest::TearDown();
    }
    Arena smallArena{BattleViewWidth * BattleViewHeight};
    std::unique_ptr<LowMemoryBattleScene> low;
};

TEST_F(LowMemoryRasteriser, DepthsWithinOneStepOf1024LeaveThePixelToTheFirstFilled) {
    auto fill = [&](const TerrainTriangle& first, const TerrainTriangle& second) {
        queueTriangle(low->triangles, second.a, second.b, second.c, second.tile);
        queueTriangle(low->triangles, first.a, first.b, first.c, first.tile);
        flushTriangles(*low);
    };
    // Depths 1000 and 20 share the stored 0: the first keeps the pixel, nearer or not.
    fill({at(0, 0, 1000), at(100, 0, 1000), at(0, 100, 1000), 69}, {at(0, 0, 20), at(100, 0, 20), at(0, 100, 20), 70});
    EXPECT_EQ(rampOf(low->background.image->row(10)[10]), 1);
    // A whole step nearer wins, and picking gives depths in steps of 1024.
    fill({at(0, 0, 3000), at(100, 0, 3000), at(0, 100, 3000), 69}, {at(0, 0, 2047), at(100, 0, 2047), at(0, 100, 2047), 70});
    EXPECT_EQ(rampOf(low->background.image->row(10)[10]), 4);
    ViewPoint p;
    ASSERT_TRUE(low->depthBuffer.lookUp(10, 10, p));
    EXPECT_EQ(p.z, 1024);
}

// The full buffer's triangle fixtures on both buffers: where no two surfaces lie within one
// step of 1024 the pictures are the same, and the one-byte buffer holds the same depths cut
// to steps of 1024.
class BothDepthBuffers : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        low = std::make_unique<LowMemoryBattleScene>(*sprites, smallArena);
        low->buildView();
    }
    void TearDown() override {
        low.reset();
        ViewTest::TearDown();
    }
    template <class Scene>
    static void fillScene(Scene& s, const std::vector<TerrainTriangle>& triangles) {
        s.background.clear(Hole);
        for (const TerrainTriangle& t : triangles) queueTriangle(s.triangles, t.a, t.b, t.c, t.tile);
        flushTriangles(s);
    }
    static bool allEmpty(const LowMemoryDepthBuffer& d) {
        return std::all_of(d.depths, d.depths + d.bytes(), [](uint8_t v) { return v == 0xFF; });
    }
    Arena smallArena{BattleViewWidth * BattleViewHeight};
    std::unique_ptr<LowMemoryBattleScene> low;
};

TEST_F(BothDepthBuffers, TheSameTrianglesGiveTheSamePictureAndDepthsInStepsOf1024) {
    EXPECT_TRUE(allEmpty(low->depthBuffer));   // create fills with 0xFF
    const TerrainTriangle nearOne{at(50, 50, 2000), at(250, 50, 2000), at(50, 250, 2000), 69};
    const TerrainTriangle farOne{at(100, 100, 9000), at(300, 100, 9000), at(100, 300, 9000), 70};
    std::vector<std::vector<TerrainTriangle>> fixtures = {
        {farOne, nearOne},
        {nearOne, farOne},
        {{at(-50, 10), at(0, 20), at(-50, 30), 69}},
        {{at(10, 50), at(30, 50), at(60, 50), 70}},
        {{at(100, 100), at(140, 120), at(180, 140), 70}},
    };
    Random r;
    r.seed(1862);
    auto draw = [&](int32_t lo, int32_t hi) { return lo + int32_t(r.next() % uint32_t(hi - lo + 1)); };
    for (int n = 0; n < 60; ++n) {
        const uint8_t tile = uint8_t(draw(0, 79));
        TerrainTriangle t{at(draw(-200, 700), draw(-200, 500), draw(1, 200000), draw(0, 0x4000)),
                          at(draw(-200, 700), draw(-200, 500), draw(1, 200000), draw(0, 0x4000)),
                          at(draw(-200, 700), draw(-200, 500), draw(1, 200000), draw(0, 0x4000)), tile};
        fixtures.push_back({t, {t.a, t.c, t.b, tile}});
    }
    for (size_t f = 0; f < fixtures.size(); ++f) {
        fillScene(*scene, fixtures[f]);
        fillScene(*low, fixtures[f]);
        const Image& full = *scene->background.image;
        const Image& small = *low->background.image;
        ASSERT_EQ(std::memcmp(full.pixels, small.pixels, size_t(BattleViewWidth) * BattleViewHeight), 0) << f;
        for (int y = 0; y < BattleViewHeight; ++y)
            for (int x = 0; x < BattleViewWidth; ++x) {
                ViewPoint a, b;
                const bool inFull = scene->depthBuffer.lookUp(x, y, a), inLow = low->depthBuffer.lookUp(x, y, b);
                ASSERT_EQ(inFull, inLow) << f << ": " << x << ", " << y;
                if (inLow) {
                    ASSERT_EQ(b.z, a.z >> 10 << 10) << f << ": " << x << ", " << y;
                }
            }
    }
    low->depthBuffer.clear();
    EXPECT_TRUE(allEmpty(low->depthBuffer));
}

// --- Textures --------------------------------------------------------------------------------

TEST_F(ViewTest, BadTexturesAreRefusedAtLoad) {
    const struct {
        const char* what;
        int count;
        kit::SpriteSource bad;
        const char* message;
    } cases[] = {
        {"three textures", 3, textures()[0], "art\\texture.spr holds 3 textures; the battlefield needs 4"},
        {"no width", 4, filled(0, 0, [](int, int) { return uint8_t(0); }), "Texture 2 of art\\texture.spr is empty (0 x 0)"},
        {"no height", 4, filled(64, 0, [](int, int) { return uint8_t(0); }), "Texture 2 of art\\texture.spr is empty (64 x 0)"},
        {"48 wide", 4, filled(48, 64, [](int, int) { return uint8_t(1); }),
         "Texture 2 of art\\texture.spr is 48 pixels wide, not a power of two"},
        {"a texel of 3", 4, filled(64, 64, [](int x, int y) { return uint8_t(x == 5 && y == 7 ? 3 : 2); }),
         "Texture 2 of art\\texture.spr holds 3 at (5, 7); texels run from 0 to 2"},
    };
    for (const auto& c : cases) {
        std::vector<kit::SpriteSource> t = textures();
        t.resize(size_t(c.count));
        if (c.count == 4) t[2] = c.bad;
        ASSERT_TRUE(kit::saveSpriteLibrary("art/texture.SPR", t));
        try {
            TextureSet set;
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.message(), c.message) << c.what;
        }
    }
    // A narrow texture of a power of two is fine, and wraps by its own width.
    std::vector<kit::SpriteSource> t = textures();
    t[3] = filled(8, 3, [](int x, int) { return uint8_t(x % 3); });
    ASSERT_TRUE(kit::saveSpriteLibrary("art/texture.SPR", t));
    TextureSet set;
    EXPECT_EQ(set.texture(3).width, 8);
    EXPECT_EQ(set.texture(3).height, 3);
}

// --- The sky band ----------------------------------------------------------------------------

TEST_F(ViewTest, TheSkyBandKeepsEighteenPoints) {
    SkyBand& band = scene->skyBand;
    band.reset();
    for (int i = 0; i < 20; ++i) band.addPoint({i, 100 + i});
    EXPECT_EQ(band.count(), 18);
    EXPECT_EQ(band.point(17).x, 17);
}

TEST_F(ViewTest, AShortSkyStillCoversTheWholeView) {
    writeLibraries(battleSprites(32, 32, 50, 100), textures());
    makeScene();
    scene->background.clear(Hole);
    scene->skyBand.drawSky(scene->background);
    for (int y = 0; y < BattleViewHeight; ++y)
        for (int x = 0; x < BattleViewWidth; ++x) {
            const uint8_t expected = uint8_t(SkyFirst + std::min(y, 99) * SkyBands / 100);
            ASSERT_EQ(scene->background.image->row(y)[x], expected) << x << ", " << y;
        }
}

TEST_F(ViewTest, ALongFaceColumnEndsOnTheTexturesLastRow) {
    SkyBand& band = scene->skyBand;
    band.reset();
    band.baseLine = 300;
    band.addPoint({0, 100});
    band.addPoint({485, 100});
    frame.clear(Hole);
    band.drawFace(frame);
    for (int x = 0; x < BattleViewWidth; ++x) {
        for (int y = 0; y < BattleViewHeight; ++y) {
            const bool face = y >= 100 && y < 300;
            ASSERT_EQ(isFace(pixel(x, y)), face) << x << ", " << y;
        }
        EXPECT_EQ(pixel(x, 100), FaceFirst);
        EXPECT_EQ(pixel(x, 299), FaceFirst + FaceBands - 1);
    }
}

TEST_F(ViewTest, AFaceNarrowerThanItsWalkOrAnEmptySkyIsRefused) {
    writeLibraries(battleSprites(16, 32), textures());
    makeScene();
    scene->skyBand.addPoint({0, 100});
    scene->skyBand.addPoint({100, 100});
    try {
        scene->skyBand.drawFace(frame);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.message()).find("(the front face) is 16 x 32 pixels; it must be at least 32 wide"),
                  std::string::npos)
            << e.message();
    }
    writeLibraries(battleSprites(32, 32, 0, 0), textures());
    makeScene();
    EXPECT_THROW(scene->skyBand.drawSky(frame), Error);
}

TEST_F(ViewTest, NothingIsPickedOnTheSky) {
    Terrain terrain;
    flatField(terrain, 69);
    render(terrain, 4, 0);
    int32_t x, z;
    EXPECT_FALSE(scene->camera.pickGround(scene->depthBuffer, 243, 5, x, z));
    EXPECT_TRUE(isSky(pixel(243, 5)));
    EXPECT_TRUE(scene->camera.pickGround(scene->depthBuffer, 243, 156, x, z));
    EXPECT_NEAR(x, 0, 60);
    EXPECT_NEAR(z, 0, 60);
}

// Whole fields at every zoom and quarter: the one-byte buffer's pictures differ from the full
// one's only where surfaces lie within a step of 1024, a small share of the view.
TEST_F(BothDepthBuffers, WholeFieldsDifferOnlyInASmallShareOfTheView) {
    const uint8_t fieldCodes[][9] = {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {8, 8, 8, 8, 8, 8, 8, 8, 8}, {7, 7, 3, 9, 7, 3, 9, 8, 3}};
    int64_t differing = 0, total = 0;
    double worst = 0;
    for (const auto& codes : fieldCodes) {
        Terrain terrain;
        SceneryGrid objects;
        Random random;
        random.seed(1861);
        terrain.generate(codes, random, objects);
        for (int zoom = 0; zoom < 5; ++zoom)
            for (uint16_t yaw : {0x0000, 0x4000, 0x8000, 0xC000}) {
                for (BattleSceneBase* s : {static_cast<BattleSceneBase*>(scene.get()), static_cast<BattleSceneBase*>(low.get())}) {
                    s->camera.setZoomAt(zoom, 600, -900);
                    s->camera.yaw = yaw;
                    s->background.clear(Hole);
                    s->rebuild(terrain);
                }
                int n = 0;
                for (int y = 0; y < BattleViewHeight; ++y)
                    for (int x = 0; x < BattleViewWidth; ++x)
                        n += scene->background.image->row(y)[x] != low->background.image->row(y)[x];
                differing += n;
                total += BattleViewWidth * BattleViewHeight;
                worst = std::max(worst, double(n) / (BattleViewWidth * BattleViewHeight));
            }
    }
    std::printf("one-byte depth: %.4f%% of the pixels differ, %.4f%% in the worst view\n",
                100.0 * double(differing) / double(total), 100.0 * worst);
    EXPECT_LT(double(differing) / double(total), 0.01);
    EXPECT_LT(worst, 0.05);
}

// Picking on the one-byte buffer: false on the sky, depths in steps of 1024, and the ground
// found near where the full buffer finds it, down the middle of the view.
TEST_F(BothDepthBuffers, PickingTheGroundFindsItNearWhereTheFullBufferDoes) {
    Terrain terrain;
    flatField(terrain, 69);
    render(terrain, 4, 0);
    low->camera.setZoomAt(4, 0, 0);
    low->camera.yaw = 0;
    low->rebuild(terrain);
    int32_t x, z, lx, lz;
    EXPECT_FALSE(low->pickGround(243, 5, lx, lz));
    int picked = 0;
    for (int y = 100; y < BattleViewHeight; y += 20) {
        ViewPoint p;
        ASSERT_EQ(scene->camera.pickGround(scene->depthBuffer, 243, y, x, z), low->lookUpDepth(243, y, p)) << y;
        if (!low->pickGround(243, y, lx, lz)) continue;
        ++picked;
        EXPECT_EQ(p.z % 1024, 0) << y;
        // One step of 1024 in depth is at most a few cells' length on the ground here.
        EXPECT_NEAR(lx, x, 8) << y;
        EXPECT_NEAR(lz, z, 4 * 960) << y;
    }
    EXPECT_GT(picked, 5);
}

} // namespace
