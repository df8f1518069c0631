// The battle's chunks against bytes laid out by hand, what their readers refuse, and the
// battle scenario file as the game reads it.
#include "battle/files/battle_chunks.h"

#include <gtest/gtest.h>

#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "campaign/army/side_list.h"
#include "campaign/files/chunk_records.h"
#include "campaign/files/order_of_battle_chunk.h"
#include "campaign/places/facility.h"
#include "tests/battle/files/battle_files_fixture.h"
#include "tests/framework/error_of.h"
#include "tools/scenario/historical_battle.h"

using namespace battle_test;

namespace {

class ChunksTest : public BattleFilesTest {
protected:
    void addObject(uint8_t type, GroundPoint at, uint8_t facing) {
        auto left = battle->fieldObjects->insert(std::make_unique<SceneryObject>(type, at, facing));
        ASSERT_EQ(left, nullptr);
    }
    int objectCount() const {
        int n = 0;
        for (SceneryIterator it(*battle->fieldObjects); it.next();) ++n;
        return n;
    }
    // A whole BMAP of that version with the tile codes given at the first cells.
    static std::vector<uint8_t> mapChunk(uint16_t version, uint16_t n, std::vector<uint8_t> firstTiles) {
        std::vector<uint8_t> out{uint8_t(version), uint8_t(version >> 8), uint8_t(n), uint8_t(n >> 8)};
        out.resize(out.size() + size_t(n + 1) * (n + 1), 7);
        std::vector<uint8_t> tiles(size_t(n) * n, tile::OpenGround);
        std::copy(firstTiles.begin(), firstTiles.end(), tiles.begin());
        out.insert(out.end(), tiles.begin(), tiles.end());
        return out;
    }
};

TEST_F(ChunksTest, TheClockTheFieldAndItsObjectsAreTheBytesOfTheirLayouts) {
    battle->clock.day = 900;
    battle->clock.timeOfDay = Morning;
    EXPECT_EQ(encodeBattleClock(*battle), (std::vector<uint8_t>{0, 0, 0, 0x84, 0x03, 0xC0, 0x73, 0x26, 0x00}));

    TerrainLevel& level = battle->terrain->finest();
    level.setVertexHeight(0, 0, 201);
    level.setVertexHeight(128, 128, 202);
    level.setTile(0, 0, 17);
    level.setTile(127, 127, 79);
    const std::vector<uint8_t> map = encodeBattleMap(*battle);
    ASSERT_EQ(map.size(), 4u + 16641 + 16384);
    EXPECT_EQ(std::vector<uint8_t>(map.begin(), map.begin() + 4), (std::vector<uint8_t>{1, 0, 128, 0}));
    EXPECT_EQ(map[4], 201);
    EXPECT_EQ(map[4 + 16640], 202);
    EXPECT_EQ(map[4 + 16641], 17);
    EXPECT_EQ(map.back(), 79);

    // No objects: the header alone.
    EXPECT_EQ(encodeFieldObjects(*battle), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Row 0 of the buckets from west to east, whatever order they were put in.
    addObject(5, {100, -7000}, 2);
    addObject(11, {-7000, -7001}, 3);
    EXPECT_EQ(encodeFieldObjects(*battle),
              (std::vector<uint8_t>{0, 0, 2, 0,                                                   //
                                    1, 0xA8, 0xE4, 0xFF, 0xFF, 0xA7, 0xE4, 0xFF, 0xFF, 11, 3,   // (-7000, -7001)
                                    1, 100, 0, 0, 0, 0xA8, 0xE4, 0xFF, 0xFF, 5, 2}));           // (100, -7000)
}

TEST_F(ChunksTest, ReadersConvertTheOldTilesAndRefuseWhatNoBattleHolds) {
    // Version 0's numbering: 66 is 79, 57 is 67, anything from 67 on is 69; 0-47 stay.
    decodeBattleMap(mapChunk(0, 128, {66, 57, 100, 47, 48}), *battle);
    const Terrain& t = *battle->terrain;
    EXPECT_EQ(t.tileAt(0, 0), 79);
    EXPECT_EQ(t.tileAt(1, 0), 67);
    EXPECT_EQ(t.tileAt(2, 0), 69);
    EXPECT_EQ(t.tileAt(3, 0), 47);
    EXPECT_EQ(t.tileAt(4, 0), 64);
    EXPECT_EQ(t.vertexHeight(5, 5), 7);
    // The coarse levels were made from it.
    EXPECT_EQ(t.level(1).vertexHeight(3, 3), 7);

    struct Case {
        const char* what;
        std::function<void()> read;
        const char* error;
    };
    std::vector<uint8_t> clock = encodeBattleClock(*battle);
    clock[5] = 0x00, clock[6] = 0xD6, clock[7] = 0x83, clock[8] = 0x00;  // 8640000
    std::vector<uint8_t> shortMap = mapChunk(1, 128, {});
    shortMap.pop_back();
    std::vector<uint8_t> oneObject{0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 23, 0};
    const Case cases[] = {
        {"a grid of 64 cells", [&] { decodeBattleMap(mapChunk(1, 64, {}), *battle); }, "Grid size is wrong in battle file"},
        {"a version-1 tile of 80", [&] { decodeBattleMap(mapChunk(1, 128, {80}), *battle); }, "Tile code 80"},
        {"a grid cut short", [&] { decodeBattleMap(shortMap, *battle); },
         "BMAP chunk is damaged (too short)"},
        {"a time of day past midnight", [&] { decodeBattleClock(clock, *battle); }, "BATL chunk is damaged (time of day)"},
        {"a clock cut short", [&] { decodeBattleClock({0, 0, 0, 1}, *battle); }, "BATL chunk is damaged (too short)"},
        {"an object of type 23", [&] { decodeFieldObjects(oneObject, *battle); }, "Unknown field object type 23"},
        {"more objects than records", [&] { decodeFieldObjects({0, 0, 2, 0}, *battle); }, "SOBS chunk is damaged (too short)"},
    };
    addObject(1, {0, 0}, 0);
    for (const Case& c : cases) {
        const uint64_t before = battlefieldDigest(*battle->terrain, *battle->fieldObjects);
        EXPECT_NE(errorOf(c.read).find(c.error), std::string::npos) << c.what << ": " << errorOf(c.read);
        // A refused chunk changes nothing.
        EXPECT_EQ(battlefieldDigest(*battle->terrain, *battle->fieldObjects), before) << c.what;
    }
}

TEST_F(ChunksTest, ObjectsOffTheGridAreDroppedAndTooManyCannotBeSaved) {
    // One inside, one far outside: the outside one is deleted (the sanitizer build sees a leak).
    std::vector<uint8_t> chunk{0, 0, 2, 0};
    for (int32_t x : {960, 100000}) {
        chunk.push_back(1);
        for (int i = 0; i < 4; ++i) chunk.push_back(uint8_t(uint32_t(x) >> (8 * i)));
        for (int i = 0; i < 4; ++i) chunk.push_back(0);
        chunk.push_back(4);
        chunk.push_back(1);
    }
    decodeFieldObjects(chunk, *battle);
    EXPECT_EQ(objectCount(), 1);
    // The kind byte is not looked at: a record of kind 0 is a field object too.
    chunk[4] = 0;
    decodeFieldObjects(chunk, *battle);
    EXPECT_EQ(objectCount(), 1);

    for (int i = 0; i < 65536; ++i) addObject(uint8_t(i % 12), {int32_t(i % 15000) - 7500, int32_t(i / 15000) * 100}, 0);
    EXPECT_NE(errorOf([&] { encodeFieldObjects(*battle); }).find("Too many field objects to save"), std::string::npos);
}

// A scenario file of the layout the kit writes, with or without header flags.
void writeScenario(const char* path, const BattleGame& battle, uint16_t flags) {
    ChunkWriter writer(path, BattleScenarioFile, "Test battle", flags, 4);
    writeBattleChunks(writer, battle);
    writer.close();
}

TEST_F(ChunksTest, AScenarioComesBackWholeAndItsFlagsSayWhetherItHasObjects) {
    buildBrigadeDuel(sides());
    battle->clock.timeOfDay = Morning + 4500;
    battle->clock.toDate(battle->date);
    battle->terrain->finest().setTile(3, 4, 65);
    addObject(2, {1000, 2000}, 1);
    addObject(3, {-3000, 500}, 2);
    // Two in one bucket: read back in the order they stood.
    addObject(5, {1010, 2010}, 0);
    writeScenario("duel.btl", *battle, 1);
    {
        ChunkReader reader("duel.btl", BattleScenarioFile);
        ASSERT_EQ(reader.directoryCount(), 4);
        const uint32_t order[] = {ChunkBATL, ChunkBMAP, ChunkOBAT, ChunkSOBS};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(reader.directoryEntry(i).id, order[i]);
        EXPECT_EQ(reader.directoryEntry(3).length, 4u + 3 * 11);
    }

    auto read = std::make_unique<BattleGame>(nullptr);
    currentBattle = read.get();
    readBattleScenario("duel.btl", *read);
    EXPECT_EQ(read->clock.timeOfDay, Morning + 4500u);
    EXPECT_EQ(read->date.dayOfMonth, battle->date.dayOfMonth);
    EXPECT_EQ(battlefieldDigest(*read->terrain, *read->fieldObjects), battlefieldDigest(*battle->terrain, *battle->fieldObjects));
    EXPECT_EQ(sideListHash(*read->sides), sideListHash(sides()));
    // Formations of a battle file have no place.
    for (Formation* f : army_test::everyFormation(*read->sides)) EXPECT_EQ(f->attachment, AttachedNone);

    writeScenario("bare.btl", *battle, 0);
    read.reset();
    read = std::make_unique<BattleGame>(nullptr);
    currentBattle = read.get();
    readBattleScenario("bare.btl", *read);
    EXPECT_EQ(read->fieldObjects->bucket(SceneryGrid::bucketOf(1000, 2000)), nullptr);
    EXPECT_EQ(sideListHash(*read->sides), sideListHash(sides()));
    currentBattle = battle.get();
    read.reset();

    // Errors name the file.
    auto other = std::make_unique<BattleGame>(nullptr);
    EXPECT_NE(errorOf([&] { readBattleScenario("missing.btl", *other); }).find("missing.btl"), std::string::npos);
    {
        ChunkWriter writer("wrong.btl", SavedBattleFile, "Saved Battle", 1, 5);
        writeBattleChunks(writer, *battle);
        writer.close();
    }
    const std::string wrong = errorOf([&] { readBattleScenario("wrong.btl", *other); });
    EXPECT_NE(wrong.find("wrong.btl"), std::string::npos) << wrong;
    EXPECT_NE(wrong.find("wrong type"), std::string::npos) << wrong;
}

// Child numbers from the side root down to the formation.
std::vector<int> pathTo(const Formation* f) {
    std::vector<int> path;
    for (; f->parent; f = f->parent) {
        int n = 1;
        for (const Formation* s = f->parent->firstChild; s && s != f; s = s->nextSibling) ++n;
        path.insert(path.begin(), n);
    }
    return path;
}

// The data kit writes each historical battle with the game's own battle object and writers:
// the game reads it back as it was made, units' starts included.
TEST_F(ChunksTest, AHistoricalBattleOfTheKitIsReadBackAsItWasMade) {
    const kit::battle::BattleSourcePaths paths{MRK_SOURCE_DIR "/data/battles", MRK_SOURCE_DIR "/data/campaign"};
    const std::string name = kit::battle::readBattleList(paths.battles).front();
    currentBattle = nullptr;
    const auto made = kit::battle::makeHistoricalBattle(paths, name);
    EXPECT_EQ(currentBattle, nullptr);
    kit::battle::writeBattleScenario(*made, "made.btl");
    EXPECT_EQ(kit::battle::scenarioFileName(*made), "gamedata\\" + made->source.fileName + ".BTL");

    CurrentBattle read(nullptr);
    readBattleScenario("made.btl", *read);
    // The field as the file holds it (the game builds its coarse levels from the finest).
    EXPECT_EQ(encodeBattleMap(*read), encodeBattleMap(*made->game));
    EXPECT_EQ(encodeFieldObjects(*read), encodeFieldObjects(*made->game));
    EXPECT_EQ(read->clock.day, made->start.day);
    EXPECT_EQ(read->clock.timeOfDay, made->start.timeOfDay);
    // The order of battle as the file holds it, byte for byte.
    EXPECT_EQ(encodeOrderOfBattle(*read->sides, nullptr, 0), encodeOrderOfBattle(*made->sides, nullptr, 0));
    for (const kit::battle::UnitStart& start : made->starts) {
        const Formation* f = pathOf(*read->sides, start.formation->side(), pathTo(start.formation));
        ASSERT_NE(f, nullptr);
        ASSERT_NE(f->battleUnit, nullptr);
        EXPECT_EQ(f->battleUnit->position, start.position);
        EXPECT_EQ(f->battleUnit->record().facing, start.facing);
    }
    currentBattle = battle.get();
}

TEST_F(ChunksTest, ABattleUnitRecordWithAnOrderTypeOfNineIsRefused) {
    buildBrigadeDuel(sides());
    std::vector<uint8_t> chunk = encodeOrderOfBattle(sides(), nullptr, 0);
    // Find the first battle-unit record: the first regiment's, after its common record, its
    // type and counts and its name.
    SideList read;
    const std::vector<uint8_t> good = chunk;
    bool found = false;
    for (size_t i = 0; i + 9 < chunk.size() && !found; ++i) {
        // A unit's record begins with its position; brigade's unit stands at a known place.
        const FormationUnit& u = unit(pathOf(sides(), 1, {1, 1, 1, 1}));
        uint8_t position[8];
        writeMapPoint(position, u.position);
        if (std::equal(position, position + 8, chunk.begin() + long(i)) && chunk[i + 8] == uint8_t(u.order.type)) {
            chunk[i + 8] = 9;
            found = true;
        }
    }
    ASSERT_TRUE(found);
    EXPECT_NE(errorOf([&] { decodeOrderOfBattle(chunk, 0, read, nullptr); }).find("OBAT chunk is damaged (battle order)"),
              std::string::npos);
    SideList again;
    EXPECT_EQ(errorOf([&] { decodeOrderOfBattle(good, 0, again, nullptr); }), "<no error>");
}

} // namespace
