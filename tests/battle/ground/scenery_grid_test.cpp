#include "battle/ground/scenery_grid.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/core/error.h"

namespace {

std::unique_ptr<GridObject> object(int32_t x, int32_t z, uint8_t type = 0) {
    return std::make_unique<SceneryObject>(type, GroundPoint{x, z}, 0);
}

std::vector<uint8_t> typesInOrder(const SceneryGrid& grid) {
    std::vector<uint8_t> types;
    SceneryIterator it(grid);
    while (const GridObject* o = it.next()) types.push_back(static_cast<const SceneryObject*>(o)->type());
    return types;
}

TEST(SceneryGrid, KeepsOnlyObjectsInsideItsArea) {
    SceneryGrid grid;
    struct Case {
        int32_t x, z;
        bool stored;
    };
    const Case cases[] = {{7680, 0, false}, {0, 7680, false}, {7679, 7679, true}, {-7680, -7680, true},
                          {INT32_MAX, 0, false}, {0, INT32_MIN, false}};
    for (const Case& c : cases) {
        std::unique_ptr<GridObject> back = grid.insert(object(c.x, c.z));
        EXPECT_EQ(back == nullptr, c.stored) << c.x << "," << c.z;
        if (back) {
            EXPECT_EQ(back->x, c.x) << "the owner keeps what was not stored";
        }
    }
    EXPECT_EQ(SceneryGrid::bucketOf(-7680, -7680), 0);
    EXPECT_EQ(SceneryGrid::bucketOf(-7680 + 960, -7680), 16);
    EXPECT_EQ(SceneryGrid::bucketOf(7679, 7679), 255);
}

TEST(SceneryGrid, IteratesRowByRowEachBucketFromItsFront) {
    SceneryGrid grid;
    const int32_t west = -7680, second = -7680 + 960;
    (void)grid.insert(object(second, west, 1));   // column 1, row 0
    (void)grid.insert(object(west, second, 2));   // column 0, row 1
    (void)grid.insert(object(west, west, 3));     // column 0, row 0 ...
    (void)grid.insert(object(west + 5, west, 4)); // ... in front of 3
    (void)grid.insert(object(7000, 7000, 5));     // the last bucket
    EXPECT_EQ(typesInOrder(grid), (std::vector<uint8_t>{4, 3, 1, 2, 5}));

    SceneryIterator it(grid);
    while (it.next()) {}
    EXPECT_EQ(it.next(), nullptr);
    it.restart();
    ASSERT_NE(it.next(), nullptr);

    grid.clear();
    EXPECT_TRUE(typesInOrder(grid).empty());
}

TEST(SceneryGrid, ClearsALongBucketWithoutRecursing) {
    SceneryGrid grid;
    for (int i = 0; i < 200000; ++i) (void)grid.insert(object(0, 0));
    grid.clear();
    EXPECT_EQ(grid.bucket(SceneryGrid::bucketOf(0, 0)), nullptr);
}

TEST(SceneryObject, RecordAndTypes) {
    GridObject::Record record{};
    SceneryObject(22, GroundPoint{-100, 7000}, 3).save(record);
    EXPECT_EQ(record, (GridObject::Record{1, 0x9C, 0xFF, 0xFF, 0xFF, 0x58, 0x1B, 0, 0, 22, 3}));

    struct Plain : GridObject {
        using GridObject::GridObject;
    };
    record.fill(0xEE);
    Plain(GroundPoint{1, 2}).save(record);
    EXPECT_EQ(record, (GridObject::Record{0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0}));

    try {
        SceneryObject(23, GroundPoint{}, 0);
        FAIL() << "type 23 accepted";
    } catch (const Error& e) {
        EXPECT_STREQ(e.message(), "Unknown field object type 23");
    }
}

} // namespace
