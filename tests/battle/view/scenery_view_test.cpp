// What stands on the battlefield in the view: field objects turning with the camera, trees
// drawn over the ground in front of them, near objects over far ones, and decoration the same
// for every cell at every rebuild without touching anything a battle hashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "battle/view/scenery_view.h"
#include "framework/core/digest.h"
#include "framework/core/random.h"
#include "tests/battle/view/view_fixture.h"

namespace {

// Marks of known colours and shapes at the numbers the scenery selects: trees 10 x 20, field
// objects 30 x 16, scrub 4 x 4, each standing on its bottom row's middle.
constexpr uint8_t TreeColour = 60, HouseColour = 61, ScrubColour = 62;

std::vector<kit::SpriteSource> sceneryLibrary() {
    std::vector<kit::SpriteSource> s = viewtest::battleSprites();
    while (s.size() < 2834) {
        const int n = int(s.size());
        const bool tree = n >= 33 && n < 63, object = n >= 63 && n < 415, scrub = n >= 415 && n < 419;
        const int w = tree ? 10 : object ? 30 : 4, h = tree ? 20 : object ? 16 : 4;
        const uint8_t colour = tree ? TreeColour : object ? HouseColour : scrub ? ScrubColour : 1;
        kit::SpriteSource sprite = viewtest::filled(w, h, [colour](int, int) { return colour; });
        sprite.hotSpotX = int16_t(w / 2);
        sprite.hotSpotY = int16_t(h - 1);
        s.push_back(sprite);
    }
    return s;
}

class SceneryView : public ViewTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        std::filesystem::create_directories("art");
        writeLibraries(sceneryLibrary(), viewtest::textures());
        makeScene();
    }

    void show(const Terrain& terrain, int zoom, uint16_t yaw, int32_t x = 0, int32_t z = 0) {
        scene->camera.setZoomAt(zoom, x, z);
        scene->camera.yaw = yaw;
        scene->rebuildView(terrain);
        frame.clear(viewtest::Hole);
        scene->drawFrame(frame);
    }
    int count(uint8_t colour) const {
        return int(std::count(frame.image->pixels, frame.image->pixels + BattleViewWidth * BattleViewHeight, colour));
    }
    // The sprite an object shows, or null.
    static const Sprite* shownSprite(const GridObject& o) {
        const auto* shown = dynamic_cast<const ShownObject*>(o.view.get());
        return shown ? shown->sprite : nullptr;
    }
    void place(SceneryGrid& grid, uint8_t type, int32_t x, int32_t z, uint8_t facing = 0) {
        ASSERT_EQ(grid.insert(std::make_unique<SceneryObject>(type, GroundPoint{x, z}, facing)), nullptr);
    }
};

} // namespace

TEST_F(SceneryView, AQuarterTurnMovesEveryFieldObjectOneViewAndKeepsItsPlaceInTheWorld) {
    Terrain terrain;
    viewtest::flatField(terrain, 69);
    for (int type = 0; type < 12; ++type)
        for (int facing = 0; facing < 4; ++facing) place(scene->fieldObjects, uint8_t(type), -300 + 50 * type, -100 + 60 * facing, uint8_t(facing));
    for (int zoom = 0; zoom < 5; ++zoom) {
        std::map<const GridObject*, int> worldTurn;
        for (int quarter = 0; quarter < 4; ++quarter) {
            show(terrain, zoom, uint16_t(quarter * 0x4000));
            for (SceneryIterator it(scene->fieldObjects); const GridObject* o = it.next();) {
                const auto& object = static_cast<const SceneryObject&>(*o);
                const int direction = (object.facing() - quarter) & 3;
                const int n = scenerySprite(object.type(), zoom, direction);
                if (n < 0) {
                    // The paddock is never drawn at the farthest step.
                    EXPECT_TRUE(zoom == 4 && (object.type() == 6 || object.type() == 7));
                    EXPECT_EQ(o->view, nullptr);
                    continue;
                }
                Sprite* expected = sprites->get(n);
                EXPECT_EQ(shownSprite(*o), expected) << int(object.type()) << " zoom " << zoom << " quarter " << quarter;
                sprites->release(expected);
                // Frame f shows the object turned f eighths clockwise from the camera, and the
                // camera turns clockwise with its yaw: the object's turn in the world stays.
                const int frame = (n - sceneryTypeSprites[object.type()].base) - 8 * zoom;
                const int turn = (frame + 2 * quarter) % 8;
                if (quarter == 0) worldTurn[o] = turn;
                EXPECT_EQ(turn, worldTurn[o]) << int(object.type()) << " facing " << int(object.facing());
            }
        }
    }
    // The even and odd type of a pair show the odd and even frames, by facing.
    EXPECT_EQ(scenerySprite(0, 0, 0), 66);
    EXPECT_EQ(scenerySprite(1, 1, 2), 63 + 8);
    EXPECT_EQ(scenerySprite(22, 4, 0), -1);
    EXPECT_EQ(scenerySprite(18, 3, 0), -1);
}

TEST_F(SceneryView, ANearHouseCoversAFarTreeAndARidgeBetweenDoesNotHideATree) {
    const uint16_t quarters[] = {0x0000, 0x4000, 0x8000, 0xC000};
    // The way the camera looks, per quarter: north, east, south, west.
    const int32_t ahead[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int q = 0; q < 4; ++q) {
        for (int zoom = 0; zoom < 5; ++zoom) {
            Terrain terrain;
            viewtest::flatField(terrain, 69);
            scene->fieldObjects.clear();
            place(scene->fieldObjects, 0, 0, 0);
            place(scene->fieldObjects, 15, 60 * ahead[q][0], 60 * ahead[q][1]);
            show(terrain, zoom, quarters[q]);
            // Both are there, and the house's foot is the house's over the tree's.
            const GridObject* house = scene->fieldObjects.bucket(SceneryGrid::bucketOf(0, 0));
            while (house && static_cast<const SceneryObject*>(house)->type() != 0) house = house->nextInBucket();
            ASSERT_NE(house, nullptr);
            const DrawEntry* entry = static_cast<const ShownObject*>(house->view.get())->entry;
            ASSERT_NE(entry, nullptr);
            EXPECT_GT(count(TreeColour), 0) << "quarter " << q << " zoom " << zoom;
            EXPECT_EQ(count(HouseColour), 30 * 16) << "quarter " << q << " zoom " << zoom;
            EXPECT_EQ(frame.image->row(entry->point.y + 2)[entry->point.x + 15], HouseColour);
        }
        // A tree on flat ground shows, and a ridge between it and the camera does not cut it:
        // sprites are drawn over the rendered ground without its depth.
        Terrain terrain;
        viewtest::flatField(terrain, 69);
        scene->fieldObjects.clear();
        const int32_t tx = 1200 * ahead[q][0], tz = 1200 * ahead[q][1];
        place(scene->fieldObjects, 15, tx, tz);
        show(terrain, 1, quarters[q], tx / 2, tz / 2);
        const int open = count(TreeColour);
        EXPECT_EQ(open, 10 * 20);
        // The ridge: three cells across the line of sight, halfway, raised 480 units.
        for (int k = -40; k <= 40; ++k)
            for (int d = -1; d <= 1; ++d) {
                const int along = 64 + (600 / 120) * (ahead[q][0] + ahead[q][1]) + d;
                const int across = 64 + k;
                const bool northSouth = ahead[q][0] == 0;
                terrain.finest().setVertexHeight(northSouth ? across : along, northSouth ? along : across, 60);
            }
        terrain.buildCoarseLevels();
        show(terrain, 1, quarters[q], tx / 2, tz / 2);
        EXPECT_EQ(count(TreeColour), open) << "quarter " << q;
    }
}

TEST_F(SceneryView, DecorationIsTheSameForACellAtEveryRebuildAndFollowsZoomAndMonth) {
    Terrain terrain;
    viewtest::flatField(terrain, 69);
    // Woods of every cover class and scrub in stripes of columns.
    std::vector<uint8_t> wooded;
    for (uint8_t code = 64; code < 80; ++code)
        if (tile::cover(code) != 0) wooded.push_back(code);
    ASSERT_FALSE(wooded.empty());
    wooded.push_back(ScrubKind);
    for (int row = 0; row < 128; ++row)
        for (int column = 0; column < 128; ++column)
            terrain.finest().setTile(column, row, wooded[size_t(column) % wooded.size()]);
    terrain.buildCoarseLevels();

    using Placed = std::tuple<int32_t, int32_t, int>;
    auto decorate = [&](int zoom, int month, int32_t x = 0, int32_t z = 0) {
        scene->camera.setZoomAt(zoom, x, z);
        scene->camera.frameTerrain(terrain);
        SceneryGrid grid;
        seedLibraryRandom(77);
        decorateView(grid, terrain, scene->camera, month);
        // Built from the cells alone: the library generator is not drawn from.
        const int after = libraryRandom();
        seedLibraryRandom(77);
        EXPECT_EQ(after, libraryRandom());
        std::vector<Placed> placed;
        for (SceneryIterator it(grid); const GridObject* o = it.next();)
            placed.push_back({o->x, o->z, static_cast<const SceneryObject*>(o)->type()});
        std::sort(placed.begin(), placed.end());
        return placed;
    };
    const std::vector<Placed> near = decorate(0, 5), again = decorate(0, 5);
    EXPECT_EQ(near, again);
    ASSERT_GT(near.size(), 10u);
    // The same cell at a farther step: a tree placed at both stands on the same spot.
    const std::vector<Placed> farther = decorate(1, 5, 300, 300);
    int shared = 0;
    for (const Placed& p : near)
        if (std::binary_search(farther.begin(), farther.end(), p)) ++shared;
    EXPECT_GT(shared, 0);
    // Chances by zoom and month.
    for (int zoom = 0; zoom < 5; ++zoom)
        for (int month = 1; month <= 12; ++month) {
            int scrub = 0, bare = 0, leafy = 0;
            for (const Placed& p : decorate(zoom, month)) {
                const int type = std::get<2>(p);
                scrub += type == 22;
                bare += type >= 12 && type <= 14;
                leafy += type >= 15 && type <= 17;
            }
            if (zoom == 4) {
                EXPECT_EQ(scrub, 0);
            } else {
                EXPECT_GT(scrub, 0) << zoom;
            }
            if (month == 6 || month == 7) {
                EXPECT_EQ(bare, 0) << month;
            }
            if (month == 1) {
                EXPECT_EQ(leafy, 0);
            }
            EXPECT_GT(bare + leafy, 0);
        }
}

// The decoration is made again only when what it grows from changes: a turn keeps its very
// objects; a scroll, a zoom, another month or another ground brings what a fresh making does.
TEST_F(SceneryView, DecorationIsKeptUntilItsCellsZoomMonthOrGroundChange) {
    Terrain terrain;
    Random random;
    random.seed(1864);
    const std::array<uint8_t, 9> codes = {6, 6, 7, 6, 6, 3, 7, 8, 3};
    terrain.generate(codes, random, scene->fieldObjects);
    using Placed = std::multiset<std::tuple<int32_t, int32_t, int>>;
    auto placed = [](const SceneryGrid& grid) {
        Placed p;
        for (SceneryIterator it(grid); const GridObject* o = it.next();)
            p.insert({o->x, o->z, static_cast<const SceneryObject*>(o)->type()});
        return p;
    };
    auto objects = [&] {
        std::set<const GridObject*> o;
        for (SceneryIterator it(scene->decorationObjects); const GridObject* g = it.next();) o.insert(g);
        return o;
    };
    auto fresh = [&] {
        SceneryGrid grid;
        decorateView(grid, terrain, scene->camera, scene->month);
        return placed(grid);
    };
    scene->month = 5;
    show(terrain, 1, 0x0000, 900, -1300);
    ASSERT_FALSE(objects().empty());
    const std::set<const GridObject*> made = objects();
    show(terrain, 1, 0x8000, 900, -1300);
    EXPECT_EQ(objects(), made) << "a turn keeps the objects";
    EXPECT_EQ(placed(scene->decorationObjects), fresh());
    EXPECT_GT(count(TreeColour), 0);

    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"scroll", [&] { show(terrain, 1, 0x8000, 2100, -1300); }},
        {"zoom", [&] { show(terrain, 2, 0x8000, 2100, -1300); }},
        {"month", [&] {
             scene->month = 12;
             show(terrain, 2, 0x8000, 2100, -1300);
         }},
        {"ground", [&] {
             // Woods cleared and open ground wooded, written straight into the grid.
             for (uint8_t& t : terrain.finest().tiles()) t = tile::cover(t) ? tile::OpenGround : 65;
             show(terrain, 2, 0x8000, 2100, -1300);
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        const Placed before = placed(scene->decorationObjects);
        c.make();
        EXPECT_NE(placed(scene->decorationObjects), before);
        EXPECT_EQ(placed(scene->decorationObjects), fresh());
    }
}

TEST_F(SceneryView, ATourOfEveryZoomAndYawChangesNothingTheBattleKeeps) {
    Terrain terrain;
    Random random;
    random.seed(1864);
    const std::array<uint8_t, 9> codes = {7, 7, 3, 9, 7, 3, 9, 8, 3};
    terrain.generate(codes, random, scene->fieldObjects);
    const uint64_t before = battlefieldDigest(terrain, scene->fieldObjects);
    seedLibraryRandom(5);
    int shown = 0;
    for (int zoom = 0; zoom < 5; ++zoom)
        for (uint16_t yaw : {0x0000, 0x4000, 0x8000, 0xC000, 0x2000}) {
            show(terrain, zoom, yaw, 900, -1300);
            shown += int(scene->drawList.size());
        }
    EXPECT_GT(shown, 0);
    EXPECT_EQ(battlefieldDigest(terrain, scene->fieldObjects), before);
    // A second rebuild of the same view reuses the decoration's objects for the same trees.
    auto decoration = [&] {
        std::map<const GridObject*, std::tuple<int32_t, int32_t, int>> objects;
        for (SceneryIterator it(scene->decorationObjects); const GridObject* o = it.next();)
            objects[o] = {o->x, o->z, static_cast<const SceneryObject*>(o)->type()};
        return objects;
    };
    show(terrain, 4, 0x4000, 900, -1300);
    const auto first = decoration();
    ASSERT_GT(first.size(), 0u);
    show(terrain, 4, 0x4000, 900, -1300);
    std::multiset<std::tuple<int32_t, int32_t, int>> a, b;
    for (const auto& [object, placed] : first) a.insert(placed);
    for (const auto& [object, placed] : decoration()) {
        b.insert(placed);
        EXPECT_TRUE(first.count(object)) << "a new object where the pool held one";
    }
    EXPECT_EQ(a, b);

    const int next = libraryRandom();
    seedLibraryRandom(5);
    EXPECT_EQ(next, libraryRandom());
    // The scene goes with objects still in the view: they leave the list before it dies.
}
