// The view as the player sees it (the rebuilt background and the front face), checked by
// machine over generated fields from every zoom step and quarter, the focus at the centre,
// at an edge and in a corner.
#include <gtest/gtest.h>

#include <array>
#include <cinttypes>
#include <cmath>

#include "battle/ground/scenery_grid.h"
#include "battle/ground/tile_codes.h"
#include "framework/core/digest.h"
#include "framework/core/random.h"
#include "tests/battle/view/view_fixture.h"

namespace {

using namespace viewtest;
using Codes = std::array<uint8_t, 9>;

const Codes fields[] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},   // farmland with a river and roads
    {3, 3, 3, 3, 3, 3, 3, 3, 3},   // a river valley
    {8, 8, 8, 8, 8, 8, 8, 8, 8},   // hills
    {7, 7, 3, 9, 7, 3, 9, 8, 3},   // a mixed window
};
const uint16_t quarters[] = {0x0000, 0x4000, 0x8000, 0xC000};
const std::pair<int32_t, int32_t> focuses[] = {{0, 0}, {7000, -300}, {-7680, -7680}};

void generate(Terrain& terrain, const Codes& codes, uint32_t seed = 1861) {
    SceneryGrid objects;
    Random random;
    random.seed(seed);
    terrain.generate(codes, random, objects);
}

class ViewPictures : public ViewTest {
protected:
    // In every column: sky, then ground or face, and sky again only below the face's base line.
    void expectHorizon(const char* where) {
        const int32_t base = scene->skyBand.baseLine;
        for (int x = 0; x < BattleViewWidth; ++x) {
            bool solid = false;
            for (int y = 0; y < BattleViewHeight; ++y) {
                const uint8_t c = pixel(x, y);
                if (isTerrain(c) || isFace(c))
                    solid = true;
                else if (solid && isSky(c) && y < base)
                    FAIL() << where << ": sky below the ground at " << x << ", " << y;
            }
        }
    }

    void expectNoHoles(const char* where) {
        for (int y = 0; y < BattleViewHeight; ++y)
            for (int x = 0; x < BattleViewWidth; ++x) {
                const uint8_t c = pixel(x, y);
                if (!(isSky(c) || isFace(c) || isTerrain(c))) FAIL() << where << ": colour " << int(c) << " at " << x << ", " << y;
                // The ground is in the depth buffer, the sky never (the face covers a little
                // ground along the near edge).
                if (isTerrain(c) && !drawn(x, y)) FAIL() << where << ": ground not in the depth buffer at " << x << ", " << y;
                if (isSky(c) && drawn(x, y)) FAIL() << where << ": sky over ground at " << x << ", " << y;
            }
    }

    // The ramps a pixel over a level cell may take: its tile's and, for the water and linear
    // families, the ground around them.
    static void addRamps(uint32_t& mask, uint8_t t) {
        mask |= 1u << tile::ramp(t);
        if (tile::isWater(t)) mask |= 1u << tile::ramp(76);
        else if (t < tile::Yard) mask |= 1u << tile::ramp(69) | 1u << tile::ramp(uint8_t(t & 0xF0));
    }

    // Every ground pixel is in the ramp of the tile under it (or of a neighbour, for the
    // picking's rounding); the centre of every visible cell picks that cell or a neighbour.
    void expectRampsAndPicking(const Terrain& terrain, const char* where) {
        const BattleCamera& cam = scene->camera;
        const TerrainLevel& level = terrain.level(cam.level());
        const int32_t c = level.cellSize();
        auto cellOf = [&](int32_t v) { return (int64_t(v) + Terrain::HalfMap) / c; };
        for (int y = 0; y < BattleViewHeight; y += 3)
            for (int x = 0; x < BattleViewWidth; x += 3) {
                if (!isTerrain(pixel(x, y))) continue;
                int32_t wx, wz;
                ASSERT_TRUE(cam.pickGround(scene->depthBuffer, x, y, wx, wz));
                uint32_t allowed = 0;
                for (int dz = -1; dz <= 1; ++dz)
                    for (int dx = -1; dx <= 1; ++dx) addRamps(allowed, level.tileAt(cellOf(wx) + dx, cellOf(wz) + dz));
                if (!(allowed >> rampOf(pixel(x, y)) & 1))
                    FAIL() << where << ": ramp " << rampOf(pixel(x, y)) << " at " << x << ", " << y << " over tile "
                           << int(level.tileAt(cellOf(wx), cellOf(wz)));
            }
        int tried = 0, cells = 0;
        for (int j = 0; j < cam.window.rows; ++j)
            for (int i = 0; i < cam.window.columns; ++i) {
                ++cells;
                const int32_t cx = cam.window.firstColumn + i, cz = cam.window.firstRow + j;
                const int32_t wx = cx * c - Terrain::HalfMap + c / 2, wz = cz * c - Terrain::HalfMap + c / 2;
                ViewPoint p{wx, terrain.groundHeight(cam.zoom, wx, wz), wz};
                cam.project(p);
                ViewPoint stored;
                // Visible: on the screen and not behind something nearer.
                if (!scene->depthBuffer.lookUp(p.x, p.y, stored) || std::abs(stored.z - p.z) > c) continue;
                ++tried;
                int32_t px, pz;
                ASSERT_TRUE(cam.pickGround(scene->depthBuffer, p.x, p.y, px, pz));
                if (std::abs(cellOf(px) - cx) > 1 || std::abs(cellOf(pz) - cz) > 1)
                    FAIL() << where << ": the centre of cell " << cx << ", " << cz << " picks " << px << ", " << pz;
            }
        EXPECT_GT(tried, cells / 3) << where;
    }
};

TEST_F(ViewPictures, GeneratedFieldsHaveNoHolesAHorizonAndPickTheirCells) {
    for (const Codes& codes : fields) {
        Terrain terrain;
        generate(terrain, codes);
        for (int zoom = 0; zoom < 5; ++zoom)
            for (uint16_t yaw : quarters)
                for (auto [fx, fz] : focuses) {
                    char where[96];
                    snprintf(where, sizeof where, "codes %d.., zoom %d, yaw %04x, focus %d, %d", codes[4], zoom, yaw, fx, fz);
                    render(terrain, zoom, yaw, fx, fz);
                    expectNoHoles(where);
                    expectHorizon(where);
                    expectRampsAndPicking(terrain, where);
                    if (HasFatalFailure() || HasFailure()) return;
                }
    }
}

// The quadrilateral of the window's corners on a flat field: inside it, by a pixel and a half,
// only ground.
TEST_F(ViewPictures, FlatFieldsShowNoCracksInsideTheirOutline) {
    Terrain kinds, tiled;
    flatField(kinds, 70);
    generate(tiled, fields[0]);
    for (uint8_t& h : tiled.finest().heights()) h = 0;
    tiled.buildCoarseLevels();
    for (int zoom = 0; zoom < 5; ++zoom)
        for (uint16_t yaw : quarters)
            for (const Terrain* terrain : {&kinds, &tiled}) {
                render(*terrain, zoom, yaw, 1500, -2500);
                const BattleCamera& cam = scene->camera;
                ViewPoint corner[4] = {{cam.west, 0, cam.north}, {cam.east, 0, cam.north}, {cam.east, 0, cam.south}, {cam.west, 0, cam.south}};
                for (ViewPoint& p : corner) cam.project(p);
                int inside = 0;
                for (int y = 0; y < BattleViewHeight; ++y)
                    for (int x = 0; x < BattleViewWidth; ++x) {
                        bool in = true;
                        for (int k = 0; k < 4 && in; ++k) {
                            const ViewPoint &a = corner[k], &b = corner[(k + 1) % 4];
                            const double ex = b.x - a.x, ey = b.y - a.y;
                            const double side = (ex * (y - a.y) - ey * (x - a.x)) / std::sqrt(ex * ex + ey * ey);
                            in = side > 1.5;
                        }
                        if (!in) continue;
                        ++inside;
                        const uint8_t c = pixel(x, y);
                        if (terrain == &kinds) {
                            ASSERT_TRUE(isTerrain(c) && rampOf(c) == tile::ramp(70)) << zoom << " " << yaw << ": " << x << ", " << y;
                        } else {
                            ASSERT_TRUE(isTerrain(c)) << zoom << " " << yaw << ": " << x << ", " << y;
                        }
                    }
                EXPECT_GT(inside, 20000) << zoom << " " << yaw;
            }
}

// A ridge across the view hides the ground behind it where it covers it, whichever quarter the
// camera faces, and the depth buffer holds the ridge there.
TEST_F(ViewPictures, ARidgeHidesTheGroundBehindIt) {
    constexpr uint8_t Front = 69, RidgeKind = 72, Behind = 70;   // ramps 1, 2, 4
    for (uint16_t yaw : quarters) {
        // Rows (or columns) of cells, counted from the camera: in front, the ridge, behind.
        auto build = [&](Terrain& t, bool raised) {
            for (int z = 0; z < 128; ++z)
                for (int x = 0; x < 128; ++x) {
                    // Distance from the camera's side of the field: 0 nearest.
                    const int along = yaw == 0x0000 ? 127 - z : yaw == 0x4000 ? x : yaw == 0x8000 ? z : 127 - x;
                    t.finest().setTile(x, z, along < 60 ? Front : along < 62 ? RidgeKind : Behind);
                }
            for (int z = 0; z <= 128; ++z)
                for (int x = 0; x <= 128; ++x) {
                    const int along = yaw == 0x0000 ? 128 - z : yaw == 0x4000 ? x : yaw == 0x8000 ? z : 128 - x;
                    t.finest().setVertexHeight(x, z, raised && along == 61 ? 60 : 0);
                }
            t.buildCoarseLevels();
        };
        Terrain flat, ridge;
        build(flat, false);
        build(ridge, true);
        render(flat, 1, yaw);
        std::vector<uint8_t> flatPicture(frame.image->pixels, frame.image->pixels + BattleViewWidth * BattleViewHeight);
        std::vector<int32_t> flatDepth(flatPicture.size());
        for (size_t i = 0; i < flatDepth.size(); ++i) {
            ViewPoint p;
            flatDepth[i] = scene->depthBuffer.lookUp(int(i % BattleViewWidth), int(i / BattleViewWidth), p) ? p.z : -1;
        }
        render(ridge, 1, yaw);
        int hidden = 0;
        for (int y = 0; y < BattleViewHeight; ++y)
            for (int x = 0; x < BattleViewWidth; ++x) {
                const size_t i = size_t(y * BattleViewWidth + x);
                const uint8_t was = flatPicture[i], now = pixel(x, y);
                if (isTerrain(now) && rampOf(now) == tile::ramp(Behind)) {
                    // Ground behind the ridge is seen only where the flat field showed it too.
                    ASSERT_TRUE(isTerrain(was) && rampOf(was) == tile::ramp(Behind)) << std::hex << yaw << std::dec << ": " << x << ", " << y;
                }
                if (isTerrain(was) && rampOf(was) == tile::ramp(Behind) && isTerrain(now) && rampOf(now) == tile::ramp(RidgeKind)) {
                    ++hidden;
                    ViewPoint p;
                    ASSERT_TRUE(scene->depthBuffer.lookUp(x, y, p));
                    EXPECT_LT(p.z, flatDepth[i]) << x << ", " << y;
                }
            }
        // The ridge (480 units high, 240 deep) stands well above the ground behind it.
        EXPECT_GT(hidden, 10 * BattleViewWidth) << std::hex << yaw;
    }
}

// One picture pinned to its digest: the picture and the depth buffer of a mixed field.
TEST_F(ViewPictures, GoldenPicture) {
    Terrain terrain;
    generate(terrain, fields[3], 1864);
    render(terrain, 1, 0x4000, 1000, -2000);
    Digest d;
    d.bytes(frame.image->pixels, size_t(BattleViewWidth) * BattleViewHeight);
    d.bytes(scene->depthBuffer.depths, scene->depthBuffer.bytes());
    EXPECT_EQ(d.value, 0xe85e5f85c2afa401ull) << std::hex << d.value;
}

} // namespace
