/*
 * These tests check that the world's chunks come back unchanged. The chunks are the world values
 * (DWLD), facilities, state numbers, water, rail and build queue, carried alone, in saved and
 * temporary campaign files, and in the scenario statics file. Most tests take the fixture's rich
 * game, encode it, decode into a fresh static game and compare bytes, worldHash or campaignHash.
 * Hand-built byte vectors stand for older record versions, and the tests check what those leave at
 * their defaults. Table-driven cases patch single bytes or statics fields and expect each damaged
 * chunk to raise an error whose text names the chunk and the part that failed.
 */
#include "campaign/files/world_chunks.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "campaign/files/campaign_files.h"
#include "campaign/files/chunk_records.h"
#include "campaign/files/order_of_battle_chunk.h"
#include "campaign/rules/campaign_rules.h"
#include "tests/campaign/files/files_fixture.h"
#include "tests/framework/error_of.h"

using namespace files_test;

namespace {

// Fixture over FilesTest that adds only a way to write a saved campaign file; the tests write that
// file, then read it back with ChunkReader and readSavedCampaign.
class WorldChunksTest : public FilesTest {
protected:
    // The rich campaign saved as type 2 (without the shell's GAME chunk) at the path.
    static void writeSaved(const char* path, const CampaignGame& game) {
        // The file is opened as SavedCampaignFile, the kind ChunkReader is later asked for when it
        // reads one.sav back.
        ChunkWriter writer(path, SavedCampaignFile, "Saved Campaign", 1, 8);
        // Only the world chunks go in, so whatever the shell adds to a saved game is absent and
        // cannot affect the byte comparison.
        writeCampaignWorldChunks(writer, game);
        // Closing here means the file is complete on disk before any test opens it or compares its
        // bytes.
        writer.close();
    }
};

TEST_F(WorldChunksTest, EachChangingChunkComesBackByteForByte) {
    std::unique_ptr<CampaignGame> game = richGame();
    const CampaignWorld& w = *game->world;
    std::unique_ptr<CampaignGame> again = staticGame();
    CampaignWorld& a = *again->world;
    // The fresh static world first gets the rich world's order of battle, so the later chunks that
    // name formations resolve them in an identical tree.
    decodeOrderOfBattle(encodeOrderOfBattle(w.sides, &w, 0), 0, a.sides, &a);

    // Each chunk is encoded from the rich game, decoded into the fresh one, then encoded again
    // from the fresh one; equal bytes show the decoder keeps every field the encoder writes.
    const std::vector<uint8_t> values = encodeWorldValues(*game);
    decodeWorldValues(values, *again);
    EXPECT_EQ(encodeWorldValues(*again), values);
    const std::vector<uint8_t> places = encodeFacilities(w);
    decodeFacilities(places, a);
    EXPECT_EQ(encodeFacilities(a), places);
    const std::vector<uint8_t> states = encodeStateNumbers(w);
    decodeStateNumbers(states, a);
    EXPECT_EQ(encodeStateNumbers(a), states);
    const std::vector<uint8_t> water = encodeWater(w);
    decodeWater(water, a);
    EXPECT_EQ(encodeWater(a), water);
    const std::vector<uint8_t> rail = encodeRail(w);
    decodeRail(rail, a);
    EXPECT_EQ(encodeRail(a), rail);
    const std::vector<uint8_t> queue = encodeBuildQueue(w);
    decodeBuildQueue(queue, a);
    EXPECT_EQ(encodeBuildQueue(a), queue);

    // The encounters are not in these chunks; the rest of the world is.
    a.encounters.clear();
    // The rich world loses its encounters as well, so the two hashes cover exactly what the chunks
    // carry.
    CampaignWorld& original = *game->world;
    original.encounters.clear();
    // With every chunk decoded, the fresh world's hash must match the original's, which shows that
    // nothing outside these chunks and the order of battle is needed.
    EXPECT_EQ(worldHash(a), worldHash(original));
}

TEST_F(WorldChunksTest, ASavedCampaignComesBackAsTheSameWorldAndTheSameBytes) {
    std::unique_ptr<CampaignGame> game = richGame();
    // Encounters are dropped before hashing so the hash taken here is comparable with that of the
    // loaded game.
    game->world->encounters.clear();
    const uint64_t before = campaignHash(*game);
    writeSaved("one.sav", *game);

    std::unique_ptr<CampaignGame> loaded = staticGame();
    {
        ChunkReader reader("one.sav", SavedCampaignFile);
        readSavedCampaign(reader, *loaded);
    }
    EXPECT_EQ(campaignHash(*loaded), before);
    // Writing the loaded game again and matching the first file byte for byte shows the load
    // neither loses nor reorders anything the writer puts out.
    writeSaved("two.sav", *loaded);
    EXPECT_EQ(fileBytes("two.sav"), fileBytes("one.sav"));

    // Formations come back as themselves on trains and at sea; a node's fleets keep their order.
    const CampaignWorld& w = *loaded->world;
    // The front train holds three units, the second a brigade and the third a regiment: each comes
    // back at its own level, not folded into a parent.
    const Train& train = *w.railNetwork.trains.front();
    ASSERT_EQ(train.units.size(), 3u);
    EXPECT_EQ(train.units[1]->level, LevelBrigade);
    EXPECT_EQ(train.units[2]->level, LevelRegiment);
    ASSERT_EQ(w.waterNetwork.transports.size(), 1u);
    EXPECT_EQ(w.waterNetwork.transports[0]->unit->level, LevelBrigade);
    // The water network's last step must survive the round trip with the transports.
    EXPECT_EQ(w.waterNetwork.lastStep, game->world->waterNetwork.lastStep);
    ASSERT_EQ(w.waterNetwork.nodes[1]->fleets.size(), 3u);
    // The first fleet at node 1 keeps its first ship count of 1, which checks that the node's
    // fleets keep their order.
    EXPECT_EQ(w.waterNetwork.nodes[1]->fleets[0]->ships.ships[0], 1);
    EXPECT_NE(w.places.at(Richmond)->garrison, nullptr);
    EXPECT_NE(w.places.at(Norfolk)->besieger, nullptr);
}

// A place names the formation that came last, not the first of its rank in the tree: a second
// brigade joining Richmond's garrison, and one more besieger of Norfolk.
TEST_F(WorldChunksTest, APlaceNamesTheSameGarrisonAndBesiegerOnceLoaded) {
    std::unique_ptr<CampaignGame> game = richGame();
    CampaignWorld& w = *game->world;
    w.encounters.clear();
    // Three firstChild steps down from the roots of sides 2 and 1 reach the formations whose
    // children are moved here.
    Formation* southDivision = w.sides.find(2)->firstChild->firstChild->firstChild;
    Formation* northDivision = w.sides.find(1)->firstChild->firstChild->firstChild;
    Facility* richmond = w.places.at(Richmond);
    Facility* norfolk = w.places.at(Norfolk);
    // The division's second child and the other side's first child are each made independent
    // before attachToPlace puts them in the place's slot.
    Formation* second = southDivision->childAt(1);
    Formation* first = northDivision->childAt(0);
    second->setIndependent(true);
    first->setIndependent(true);
    attachToPlace(richmond, second, AttachedGarrison);
    attachToPlace(norfolk, first, AttachedBesieging);
    // These asserts confirm that attaching replaced the place's garrison and besieger with the
    // newcomers before the file is written.
    ASSERT_EQ(richmond->garrison, second);
    ASSERT_EQ(norfolk->besieger, first);
    const uint64_t before = campaignHash(*game);
    writeSaved("one.sav", *game);

    std::unique_ptr<CampaignGame> loaded = staticGame();
    {
        ChunkReader reader("one.sav", SavedCampaignFile);
        readSavedCampaign(reader, *loaded);
    }
    const CampaignWorld& l = *loaded->world;
    // The loaded formations are new objects, so they are compared through encodeUnitRef: equal
    // references mean the same position in the side trees.
    EXPECT_EQ(encodeUnitRef(l.sides, l.places.at(Richmond)->garrison), encodeUnitRef(w.sides, second));
    EXPECT_EQ(encodeUnitRef(l.sides, l.places.at(Norfolk)->besieger), encodeUnitRef(w.sides, first));
    EXPECT_EQ(campaignHash(*loaded), before);
}

TEST_F(WorldChunksTest, TheWorkFileComesBackByteForByte) {
    std::unique_ptr<CampaignGame> game = richGame();
    // The work file is written from the rich game and then read into a static game.
    writeTemporaryCampaign("first.tmp", *game);
    std::unique_ptr<CampaignGame> again = staticGame();
    // The work file holds no order of battle, so the fresh game is given the rich game's side
    // trees before the read, which lets the file's references find them.
    std::swap(again->world->sides.first, game->world->sides.first);  // the formations stay in memory
    readTemporaryCampaign("first.tmp", *again);
    // Writing again from what was read and matching the first file shows the work file round-trips
    // byte for byte.
    writeTemporaryCampaign("second.tmp", *again);
    EXPECT_EQ(fileBytes("second.tmp"), fileBytes("first.tmp"));
    // The header carries the description "Temporary Campaign" and flags 2, and the file has no
    // OBAT chunk, which is why the side trees had to be swapped in above.
    ChunkReader reader("first.tmp", TemporaryCampaignFile);
    EXPECT_STREQ(reader.description(), "Temporary Campaign");
    EXPECT_EQ(reader.flags(), 2);
    EXPECT_FALSE(hasChunk(reader, ChunkOBAT));
}

TEST_F(WorldChunksTest, TheKitsFixedChunksReadBackAsTheWorldThatMadeThem) {
    CampaignWorld made;
    // A small static world, its ports linked to water nodes, with Manassas supplied from Richmond
    // and Fort Monroe fortified to 5, so the file carries values other than the defaults.
    buildSmallStatics(made);
    made.linkPortsToWaterNodes();
    made.places.at(Manassas)->supplierId = Richmond;
    made.places.at(FortMonroe)->setFortification(5);
    // staticsOf gives the kit's view of the world; writeScenarioFile writes it to ScenarioPath.
    kit::ScenarioStatics statics = staticsOf(made);
    writeScenarioFile(ScenarioPath, statics, made);
    CampaignWorld read;
    // The fixed chunks are read into an empty world, and its hash must equal the hash of the world
    // that made them.
    readCampaignScenarioStatics(ScenarioPath, read);
    EXPECT_EQ(worldHash(read), worldHash(made));

    // A place without a name is worth nothing and belongs to nobody.
    statics.places[Norfolk].name.clear();
    // The same statics are written again with Norfolk's name cleared and read into the same world
    // object.
    writeScenarioFile(ScenarioPath, statics, made);
    readCampaignScenarioStatics(ScenarioPath, read);
    // Objective value, owner and the first city store amount all come back as zero for the
    // nameless place.
    EXPECT_EQ(read.places.at(Norfolk)->objectiveValue, 0);
    EXPECT_EQ(read.places.at(Norfolk)->owner(), 0);
    EXPECT_EQ(read.places.at(Norfolk)->asCity()->cityStores.amount[0], 0);

    // A state's label points come back; the others letter at their positions, and the world,
    // which the labels are no part of, is the same.
    statics.places[Norfolk].name = "Norfolk";
    kit::ScenarioState& labelled = statics.states[1];
    labelled.hasLabelPoints = true;
    // State 1 gets a label point and a whole-map label point in map units, both different from its
    // position.
    labelled.labelPoint = {1210 * MapUnit, 455 * MapUnit};
    labelled.wholeMapLabelPoint = {1300 * MapUnit, 610 * MapUnit};
    writeScenarioFile(ScenarioPath, statics, made);
    readCampaignScenarioStatics(ScenarioPath, read);
    // Label points leave the world hash unchanged, so the hash still matches the world that has
    // none.
    EXPECT_EQ(worldHash(read), worldHash(made));
    const UsState& state = *read.states.at(1);
    // labelAt(false) gives the label point and labelAt(true) the whole-map one, while the state's
    // position stays as written.
    EXPECT_EQ(state.labelAt(false).x, labelled.labelPoint.x);
    EXPECT_EQ(state.labelAt(false).y, labelled.labelPoint.y);
    EXPECT_EQ(state.labelAt(true).x, labelled.wholeMapLabelPoint.x);
    EXPECT_EQ(state.labelAt(true).y, labelled.wholeMapLabelPoint.y);
    EXPECT_EQ(state.position.x, labelled.position.x);
    // State 0 has no label points, so its whole-map label falls back to its position.
    EXPECT_EQ(read.states.at(0)->labelAt(true).x, read.states.at(0)->position.x);
}

TEST_F(WorldChunksTest, ANewCampaignReadsTheWholeScenario) {
    std::unique_ptr<CampaignGame> game = richGame();
    // Encounters, trains, transports and the water network's last step are cleared, since the new
    // campaign is expected to start without any of them, and the hashes can then match.
    game->world->encounters.clear();
    game->world->railNetwork.clear();
    game->world->waterNetwork.clearTransports();
    game->world->waterNetwork.lastStep = GameTime();
    // The whole rich world is written as a scenario file, and readNewCampaign reads it into a game
    // that holds only an empty world.
    writeScenarioFile(ScenarioPath, *game->world);
    CampaignGame fresh;
    fresh.world = std::make_unique<CampaignWorld>();
    readNewCampaign(ScenarioPath, fresh);
    EXPECT_EQ(worldHash(*fresh.world), worldHash(*game->world));
    // Header flags 0: the clock stays as the new campaign set it.
    EXPECT_EQ(fresh.clock.day, CampaignStartDay);
}

// A saved campaign carries the state of play: the generator the war draws from and the water
// nodes' marks come back with it, checked before anything is applied; the work file has none.
TEST_F(WorldChunksTest, TheStateOfPlayBringsBackTheGeneratorAndTheNodesMarks) {
    std::unique_ptr<CampaignGame> game = richGame();
    WaterNetwork& water = game->world->waterNetwork;
    // Nodes 0 and 2 get marks and node 1 keeps 0, so the check after decoding can tell nodes
    // apart.
    water.nodes[0]->flags = 1;
    water.nodes[2]->flags = 0x81;
    // Seeding with 4321 sets the generator whose state the state of play should carry.
    options.options.random1.seed(4321);
    Formation* army = game->world->sides.find(2)->firstChild;
    army->aiState = std::make_unique<AiUnitState>();  // as in a game against the computer
    AiUnitState& memory = *army->aiState;
    // The opponent's memory of the army is filled, then encoded with the state of play through the
    // true argument.
    memory.sent = 2;
    memory.sentTo = at(12, 34);
    memory.sentToDay = 600;
    memory.sentBefore = at(56, 78);
    memory.sentBeforeDay = 599;
    const std::vector<uint8_t> played = encodeWorldValues(*game, true);
    // The memory is reset so that a later decode has to restore every field.
    memory = AiUnitState();
    // next is the value the generator draws from its seeded state; after decoding, the real
    // generator must draw the same value.
    const uint32_t next = Random(options.options.random1).next();
    // The record's first byte is its version: WorldValuesPlayVersion with the state of play,
    // WorldValuesVersion without.
    EXPECT_EQ(played[0], WorldValuesPlayVersion);
    EXPECT_EQ(encodeWorldValues(*game)[0], WorldValuesVersion);

    // The generator is reseeded and every node mark is cleared, so any value a failed decode
    // applied would show.
    options.options.random1.seed(99);
    for (const auto& node : water.nodes) node->flags = 0;
    std::vector<uint8_t> damaged = played;
    // Both the last byte and the node count are spoiled.
    damaged.back() = 7;
    damaged[28] = 9;  // the record names nine nodes: nothing is taken from it
    // The decode throws and leaves node 2's mark and the memory untouched, which shows the record
    // is checked whole before anything is applied.
    EXPECT_THROW(decodeWorldValues(damaged, *game), Error);
    EXPECT_EQ(water.nodes[2]->flags, 0);
    EXPECT_EQ(memory.sent, 0);
    decodeWorldValues(played, *game);
    // The intact record restores the generator, so it draws the value recorded before the reseed.
    EXPECT_EQ(options.options.random1.next(), next);
    EXPECT_EQ(water.nodes[0]->flags, 1);
    EXPECT_EQ(water.nodes[1]->flags, 0);
    EXPECT_EQ(water.nodes[2]->flags, 0x81);
    // Where the opponent sent the army last, and before that.
    EXPECT_EQ(memory.sent, 2);
    EXPECT_EQ(memory.sentTo, at(12, 34));
    EXPECT_EQ(memory.sentToDay, 600);
    EXPECT_EQ(memory.sentBefore, at(56, 78));
    EXPECT_EQ(memory.sentBeforeDay, 599);
    std::vector<uint8_t> nobody = played;
    // Four bytes of 0xEE overwrite a formation reference in the memory list, making a reference
    // the decoder cannot match.
    std::fill_n(nobody.begin() + 21 + 1 + 6 + 2 + 3 + 2, 4, 0xEE);  // a memory of no formation
    EXPECT_EQ(errorOf([&] { decodeWorldValues(nobody, *game); }), "The DWLD chunk is damaged (state of play)");

    // The work file leaves the generator as the battle left it.
    options.options.random1.seed(99);
    // battles is the value drawn after seed 99. The work file's write and read must leave the
    // generator able to draw it, so neither saves nor restores it.
    const uint32_t battles = Random(options.options.random1).next();
    writeTemporaryCampaign("work.tmp", *game);
    readTemporaryCampaign("work.tmp", *game);
    EXPECT_EQ(options.options.random1.next(), battles);
}

// Where a group of the opponent's was last beaten comes back with the state of play (its place
// checked against the world's), and the world's hash covers it; an older record remembers none.
TEST_F(WorldChunksTest, TheStateOfPlayBringsBackWhereAGroupWasBeaten) {
    std::unique_ptr<CampaignGame> game = richGame();
    Formation* army = game->world->sides.find(2)->firstChild;
    army->aiState = std::make_unique<AiUnitState>();  // as in a game against the computer
    AiUnitState& memory = *army->aiState;
    // The hash is taken while the memory is fresh, then taken again after beatenAt is set, which
    // shows the world hash covers where a group was beaten.
    const uint64_t unbeaten = worldHash(*game->world);
    memory.beatenAt = FortMonroe;
    memory.beatenDay = 600;
    EXPECT_NE(worldHash(*game->world), unbeaten);
    const std::vector<uint8_t> played = encodeWorldValues(*game, true);
    memory = AiUnitState();
    decodeWorldValues(played, *game);
    EXPECT_EQ(memory.beatenAt, FortMonroe);
    EXPECT_EQ(memory.beatenDay, 600);

    // The beaten list's last bytes, before an empty list of formations standing still: the
    // group's reference, the place and the day.
    std::vector<uint8_t> nowhere = played;
    // Setting the place byte to SmallPlaceCount, one past the last place id of the small world,
    // makes a place the world does not have.
    nowhere[nowhere.size() - 6] = uint8_t(SmallPlaceCount);
    EXPECT_EQ(errorOf([&] { decodeWorldValues(nowhere, *game); }), "The DWLD chunk is damaged (state of play)");
    // The rejected record leaves the remembered place as it was.
    EXPECT_EQ(memory.beatenAt, FortMonroe);

    // Version 1 of the state of play: no list of beaten groups after where they were sent.
    std::vector<uint8_t> older(played.begin(), played.end() - 12);
    older[21] = 1;
    decodeWorldValues(older, *game);
    // A version-1 record leaves beatenAt at 0xFFFF, and the hash matching the unbeaten one shows
    // this is a fresh AiUnitState's value.
    EXPECT_EQ(memory.beatenAt, 0xFFFF);
    EXPECT_EQ(worldHash(*game->world), unbeaten);
}

// --- older versions -----------------------------------------------------------------------

TEST_F(WorldChunksTest, OlderWorldValuesLeaveWhatTheyLackAtZero) {
    std::unique_ptr<CampaignGame> game = richGame();
    std::vector<uint8_t> v2 = encodeWorldValues(*game);
    // A version-1 record is the first 20 bytes of the current one with its version byte set to 1.
    std::vector<uint8_t> v1(v2.begin(), v2.begin() + 20);
    v1[0] = 1;
    // balance is set to 50 before decoding, so reading 0 shows the older record resets it rather
    // than leaving it.
    game->balance = 50;
    decodeWorldValues(v1, *game);
    EXPECT_EQ(game->balance, 0);
    // Points and the upper bound still come from bytes within the first 20, here the rich game's
    // 4567 and 77.
    EXPECT_EQ(game->points.usa, 4567);
    EXPECT_EQ(game->usaUpperBound, 77);

    // Version 0 is 18 bytes: the points and the lower bound lie beyond them and come back as 0,
    // while the time of day, 123456, lies within them and is kept.
    std::vector<uint8_t> v0(v2.begin(), v2.begin() + 18);
    v0[0] = 0;
    v0.push_back(0xEE);  // what follows the record is not read
    decodeWorldValues(v0, *game);
    EXPECT_EQ(game->points.usa, 0);
    EXPECT_EQ(game->points.csa, 0);
    EXPECT_EQ(game->usaLowerBound, 0);
    EXPECT_EQ(game->clock.timeOfDay, 123456u);
}

TEST_F(WorldChunksTest, OlderWaterAndRailChunksAreRead) {
    std::unique_ptr<CampaignGame> game = richGame();
    CampaignWorld& w = *game->world;
    Formation* division = w.sides.find(2)->firstChild->firstChild->firstChild;
    // Version 1 of DWAT: nodes, three fleets at node 1 (head first), one transport of 16 bytes.
    std::vector<uint8_t> water = {1, 0, 3, 0, 3, 0, 1, 0};
    // Each of the three nodes takes eight bytes; only nodes 1 and 2 carry a nonzero byte, each at
    // a different position.
    for (int node = 0; node < 3; ++node)
        water.insert(water.end(), {0, 0, 0, 0, uint8_t(node == 1 ? 3 : 0), uint8_t(node == 2 ? 3 : 0), 0, 2});
    // Three fleet records of 19 bytes each, whose first bytes are 1, 2 and 3.
    for (uint8_t k = 1; k <= 3; ++k)
        water.insert(water.end(), {k, 0, 0, 0, 1, 0, 2, 0, 2, 0, 42, 0, 0, 0, 0, 0, 0, 0, 1});
    // The transport is 16 zero bytes, and the decoded network afterwards holds no transports.
    water.insert(water.end(), 16, 0);
    std::unique_ptr<CampaignGame> again = staticGame();
    CampaignWorld& a = *again->world;
    decodeWater(water, a);
    ASSERT_EQ(a.waterNetwork.nodes[1]->fleets.size(), 3u);
    // The fleet whose record begins with 3 comes out at the head, so the version-1 list is read in
    // reverse.
    EXPECT_EQ(a.waterNetwork.nodes[1]->fleets[0]->ships.ships[0], 3);  // turned round
    EXPECT_EQ(a.waterNetwork.nodes[1]->owner, 2);
    EXPECT_TRUE(a.waterNetwork.transports.empty());
    // Version 0: a header of 6 bytes, nodes only.
    std::vector<uint8_t> water0 = {0, 0, 1, 0, 0, 0, 7, 0, 0, 1, 0, 0, 0, 1};
    // The version-0 buffer is decoded into the same world, replacing the node data read just
    // before.
    decodeWater(water0, a);
    EXPECT_EQ(a.waterNetwork.nodes[0]->ships.ships[0], 7);
    EXPECT_EQ(a.waterNetwork.nodes[0]->ships.ships[3], 1);
    EXPECT_EQ(a.waterNetwork.nodes[0]->owner, 1);

    // Version 0 of DRAL: one train carrying the division by its 16-bit reference.
    const uint32_t ref = encodeUnitRef(w.sides, division);
    ASSERT_LT(ref, 0xFFFFu);
    std::vector<uint8_t> rail = {0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0};
    rail.insert(rail.end(), {4, 0, 4, 0, 0, 0, 0x10, 0x27, 0, 0, 2, 0, 5, 0, 0, 0, 0, 0, 2, 0});
    // The division's reference is written low byte first, followed by 0xFFFF, a reference to
    // nothing.
    rail.insert(rail.end(), {uint8_t(ref), uint8_t(ref >> 8), 0xFF, 0xFF});
    decodeRail(rail, w);
    // The decoded train is appended after the rich world's trains, so back() is the one just read.
    const Train& train = *w.railNetwork.trains.back();
    ASSERT_EQ(train.units.size(), 1u);  // the reference to nothing is dropped
    EXPECT_EQ(train.units[0], division);
    // The rail network's last step comes from the header and lands on day 3.
    EXPECT_EQ(w.railNetwork.lastStep.day, 3);
}

// --- damaged chunks ------------------------------------------------------------------------

TEST_F(WorldChunksTest, DamagedChunksAreClearErrors) {
    std::unique_ptr<CampaignGame> game = richGame();
    CampaignWorld& w = *game->world;
    // patched works on a copy passed by value and overwrites bytes from at onward, leaving the
    // encoded originals intact for the other cases.
    auto patched = [](std::vector<uint8_t> bytes, size_t at, std::initializer_list<uint8_t> values) {
        std::copy(values.begin(), values.end(), bytes.begin() + long(at));
        return bytes;
    };
    // grown writes a larger little-endian count at countAt and appends extra zero bytes, so the
    // record has room for items the world does not have.
    auto grown = [](std::vector<uint8_t> bytes, size_t countAt, uint16_t count, size_t extra) {
        bytes::putLe16(bytes.data() + countAt, count);
        bytes.insert(bytes.end(), extra, 0);
        return bytes;
    };
    // Every chunk is encoded once from the rich game; slots is the facilities chunk with its
    // garrison and besieger slots, and played is the world values with the state of play.
    const std::vector<uint8_t> values = encodeWorldValues(*game), places = encodeFacilities(w),
                               states = encodeStateNumbers(w), water = encodeWater(w), rail = encodeRail(w),
                               queue = encodeBuildQueue(w), slots = encodeFacilities(w, true),
                               played = encodeWorldValues(*game, true);
    kit::ScenarioStatics statics = staticsOf(w);
    struct Case {
        const char* what;
        std::function<void()> read;
        const char* error;
    };
    // statesWith copies the statics and applies one change to the copy, so each case spoils only
    // its own field.
    auto statesWith = [&](auto change) {
        kit::ScenarioStatics s = statics;
        change(s);
        return s;
    };
    // fixed captures its statics by value, because the case runs after statesWith's temporary is
    // gone; the case writes bad.cam from them and reads the fixed chunks into a fresh world.
    auto fixed = [&](const kit::ScenarioStatics& s) {
        return [&, s] {
            writeScenarioFile("bad.cam", s, w);
            CampaignWorld read;
            readCampaignScenarioStatics("bad.cam", read);
        };
    };
    // The label chunk gives state 0 label points equal to its position, so the SLBL cases start
    // from a valid chunk.
    const std::vector<uint8_t> labels = kit::encodeStateLabelsChunk(statesWith([](kit::ScenarioStatics& s) {
        s.states[0].hasLabelPoints = true;
        s.states[0].labelPoint = s.states[0].wholeMapLabelPoint = s.states[0].position;
    }).states);
    // Each case names the spoiled part, runs the read, and gives the text the error must contain.
    const Case cases[] = {
        {"DWLD version 4", [&] { decodeWorldValues(patched(values, 0, {4}), *game); }, "DWLD chunk is damaged (version)"},
        {"DWLD state of play of version 4", [&] { decodeWorldValues(patched(played, 21, {4}), *game); },
         "DWLD chunk is damaged (state of play)"},
        {"DWLD state of play of version 0", [&] { decodeWorldValues(patched(played, 21, {0}), *game); },
         "DWLD chunk is damaged (state of play)"},
        {"DWLD state of play for four nodes", [&] { decodeWorldValues(patched(played, 28, {4}), *game); },
         "(state of play)"},
        {"DWLD state of play cut short", [&] { decodeWorldValues({played.begin(), played.end() - 1}, *game); },
         "(state of play)"},
        {"DWLD state of play with more after it", [&] {
             std::vector<uint8_t> longer = played;
             longer.push_back(0);
             decodeWorldValues(longer, *game);
         }, "(state of play)"},
        {"DWLD cut short", [&] { decodeWorldValues({2, 0, 1}, *game); }, "(too short)"},
        {"DWLD personality 12", [&] { decodeWorldValues(patched(values, 16, {12}), *game); }, "(personality)"},
        {"DWLD time of day", [&] { decodeWorldValues(patched(values, 4, {0xFF, 0xFF, 0xFF, 0xFF}), *game); },
         "(time of day)"},
        {"DFAC more places than the world", [&] { decodeFacilities(grown(places, 0, 6, 21), w); },
         "Array out of range (id=5)"},
        {"DFAC owner 4", [&] { decodeFacilities(patched(places, 4 + 2, {4}), w); }, "(owner)"},
        {"DFAC fortification 8", [&] { decodeFacilities(patched(places, 4 + 3, {8}), w); }, "(fortification)"},
        {"DFAC city flag on a plain place", [&] { decodeFacilities(patched(places, 4 + 21 * FortMonroe, {0x80}), w); },
         "(city flag)"},
        {"DFAC cut short", [&] { decodeFacilities(std::vector<uint8_t>(places.begin(), places.end() - 1), w); },
         "(too short)"},
        {"DFAC version 2", [&] { decodeFacilities(patched(places, 2, {2}), w); }, "DFAC chunk is damaged (version)"},
        {"DFAC besieger slot naming Richmond's garrison", [&] {
             std::vector<uint8_t> b = slots;
             // The facilities take a 4-byte header and 21 bytes per place, and the slots take 8
             // bytes per place; copying Richmond's first four slot bytes over the next four makes
             // its besieger name its garrison.
             const size_t at = 4 + 21 * w.places.count() + 8 * Richmond;
             std::copy_n(b.begin() + long(at), 4, b.begin() + long(at + 4));
             decodeFacilities(b, w);
         }, "(besieger)"},
        {"DFAC slots cut short", [&] { decodeFacilities(std::vector<uint8_t>(slots.begin(), slots.end() - 1), w); },
         "(too short)"},
        {"DSTA more states than the world", [&] { decodeStateNumbers(grown(states, 0, 3, 1), w); },
         "Array out of range (id=2)"},
        {"DWAT fleet count", [&] { decodeWater(patched(water, 4, {2}), w); }, "(fleet count)"},
        {"DWAT fleet index", [&] { decodeWater(patched(water, 14 + 8 + 5, {1}), w); }, "(fleet index)"},
        {"DWAT more nodes than the network", [&] { decodeWater(grown(water, 2, 4, 0), w); }, "Array out of range (id=3)"},
        {"DWAT fleet bound for node 9", [&] { decodeWater(patched(water, 14 + 24 + 6, {9}), w); },
         "Array out of range (id=9)"},
        {"DWAT transport landing at place 40", [&] { decodeWater(patched(water, 14 + 24 + 57 + 4, {40}), w); },
         "Array out of range (id=40)"},
        {"DWAT fleet of side 7", [&] { decodeWater(patched(water, 14 + 24 + 18, {7}), w); }, "(side)"},
        {"DWAT version 3", [&] { decodeWater(patched(water, 0, {3}), w); }, "(version)"},
        {"DWAT cut short", [&] { decodeWater(std::vector<uint8_t>(water.begin(), water.end() - 3), w); }, "(too short)"},
        {"DRAL train from place 40", [&] { decodeRail(patched(rail, 12 + 2, {40}), w); }, "Array out of range (id=40)"},
        {"DRAL endless unit count", [&] { decodeRail(patched(rail, 12 + 18, {0xFF, 0xFF}), w); }, "(too short)"},
        {"MOBL kind 26", [&] { decodeBuildQueue(patched(queue, 4, {26}), w); }, "(kind)"},
        {"MOBL place 9", [&] { decodeBuildQueue(patched(queue, 4 + 3, {9}), w); }, "Array out of range (id=9)"},
        {"SSTA cut short", [&] {
             writeScenarioFile("bad.cam", statics, w);
             CampaignWorld read;
             // decodeStates reads a 6-byte buffer directly, and that buffer is too short for the
             // SSTA chunk.
             decodeStates({5, 0, 0, 0, 1, 2}, read);
         }, "SSTA chunk is damaged (too short)"},
        {"SLBL version 1", [&] { decodeStateLabels(patched(labels, 0, {1}), w); }, "SLBL chunk is damaged (version)"},
        {"SLBL state 9", [&] { decodeStateLabels(patched(labels, 4, {9}), w); }, "Array out of range (id=9)"},
        {"SLBL point off the map", [&] { decodeStateLabels(patched(labels, 6 + 3, {0xFF}), w); }, "(label point)"},
        {"SLBL whole map's point off the map", [&] { decodeStateLabels(patched(labels, 14 + 3, {0x7F}), w); },
         "(label point)"},
        {"SLBL cut short", [&] { decodeStateLabels(std::vector<uint8_t>(labels.begin(), labels.end() - 1), w); },
         "(too short)"},
        {"SFAC state 7", fixed(statesWith([](kit::ScenarioStatics& s) { s.places[0].stateId = 7; })),
         "Array out of range (id=7)"},
        {"SFAC water node 3", fixed(statesWith([](kit::ScenarioStatics& s) { s.places[0].waterNode = 3; })),
         "Array out of range (id=3)"},
        {"SFAC rail links past the table",
         fixed(statesWith([](kit::ScenarioStatics& s) { s.places[Manassas].railLinkCount = 5; })), "(table run)"},
        {"RAIL place 5", fixed(statesWith([](kit::ScenarioStatics& s) { s.railLinks[0] = 5; })),
         "Array out of range (id=5)"},
        {"SWAT link to node 3", fixed(statesWith([](kit::ScenarioStatics& s) { s.waterLinks[0] = 3; })),
         "Array out of range (id=3)"},
        {"SWAT ports past the table", fixed(statesWith([](kit::ScenarioStatics& s) { s.waterNodes[2].portCount = 9; })),
         "(table run)"},
        {"SSTA state beyond the map's reach",
         fixed(statesWith([](kit::ScenarioStatics& s) { s.states[0].position.y = 2 * MapHeight; })),
         "SSTA chunk is damaged (position)"},
        {"SFAC place beyond the map's reach",
         fixed(statesWith([](kit::ScenarioStatics& s) { s.places[1].position.x = -MapWidth - 1; })),
         "SFAC chunk is damaged (position)"},
        {"SWAT node beyond the map's reach",
         fixed(statesWith([](kit::ScenarioStatics& s) { s.waterNodes[1].position.x = INT32_MAX; })),
         "SWAT chunk is damaged (position)"},
    };
    // The check is for a substring, so a case can give just the bracketed part; a failure prints
    // the case and the actual error.
    for (const Case& c : cases) {
        const std::string error = errorOf(c.read);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

// A point of the map read from a file lies within the map's reach, or its chunk is damaged: the
// rules measure distances to it, which overflow far beyond. A retreat near an edge leaves the
// map, so a point as far beyond the edge as the reach allows still loads.
TEST_F(WorldChunksTest, PointsBeyondTheMapsReachAreDamagedChunksAndPointsWithinItLoad) {
    std::unique_ptr<CampaignGame> game = richGame();
    CampaignWorld& w = *game->world;
    Formation* army = w.sides.find(2)->firstChild;
    army->aiState = std::make_unique<AiUnitState>();  // as in a game against the computer
    army->aiState->sent = 2;
    // reread encodes the rich world's order of battle and decodes it into a fresh static game,
    // with that game's world or with none; the order case passes none.
    auto reread = [&](bool withWorld) {
        std::unique_ptr<CampaignGame> again = staticGame();
        decodeOrderOfBattle(encodeOrderOfBattle(w.sides, &w, 0), 0, again->world->sides,
                            withWorld ? again->world.get() : nullptr);
    };
    struct Case {
        const char* what;
        MapPoint* point;
        std::function<void()> read;
        const char* error;
    };
    // Each case points at one map point in the rich game, so the loop can set it and run the read
    // that checks it.
    const Case cases[] = {
        {"remembered destination", &army->aiState->sentTo, [&] { decodeWorldValues(encodeWorldValues(*game, true), *game); },
         "The DWLD chunk is damaged (state of play)"},
        {"remembered earlier destination", &army->aiState->sentBefore,
         [&] { decodeWorldValues(encodeWorldValues(*game, true), *game); }, "The DWLD chunk is damaged (state of play)"},
        {"position", &army->position, [&] { reread(true); }, "The OBAT chunk is damaged (position)"},
        {"waypoint", &army->waypoint, [&] { reread(true); }, "The OBAT chunk is damaged (position)"},
        {"order in a battle's file", &army->currentOrder.point, [&] { reread(false); },
         "The OBAT chunk is damaged (order)"},
        {"pending battle", &w.encounters.first()->point, [&] {
             CampaignWorld read;
             decodePendingBattles(encodePendingBattles(w), read, w.sides);
         }, "The CBAT chunk is damaged (point)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The point is restored after its case, so the next case starts from the rich game as
        // built.
        const MapPoint kept = *c.point;
        // These two points are opposite corners of the accepted reach, which runs from -MapWidth
        // to 2*MapWidth - 1 across and from -MapHeight to 2*MapHeight - 1 down.
        for (const MapPoint within : {MapPoint{-MapWidth, 2 * MapHeight - 1}, MapPoint{2 * MapWidth - 1, -MapHeight}}) {
            *c.point = within;
            // errorOf gives "<no error>" when nothing was thrown, so both corners must load.
            EXPECT_EQ(errorOf(c.read), "<no error>");
        }
        // Each of these lies one step past the reach, or at the far limits of int32, and each must
        // produce the chunk's damaged error.
        for (const MapPoint beyond : {MapPoint{-MapWidth - 1, 0}, MapPoint{0, 2 * MapHeight}, MapPoint{INT32_MIN, INT32_MAX}}) {
            *c.point = beyond;
            EXPECT_EQ(errorOf(c.read), c.error);
        }
        *c.point = kept;
    }
}

// Since when an enemy formation has stood still comes back with the state of play, and the
// world's hash covers it; a record of version 2 remembers none, and each is seen afresh.
TEST_F(WorldChunksTest, TheStateOfPlayBringsBackSinceWhenAFormationStoodStill) {
    std::unique_ptr<CampaignGame> game = richGame();
    // This time side 1's army gets the opponent's memory, so the formation standing still is not
    // on side 2.
    Formation* army = game->world->sides.find(1)->firstChild;
    army->aiState = std::make_unique<AiUnitState>();  // as in a game against the computer
    AiUnitState& memory = *army->aiState;
    const uint64_t moving = worldHash(*game->world);
    memory.stillSince = 580;
    // The changed hash shows that stillSince is covered by the world hash.
    EXPECT_NE(worldHash(*game->world), moving);
    const std::vector<uint8_t> played = encodeWorldValues(*game, true);
    memory = AiUnitState();
    decodeWorldValues(played, *game);
    EXPECT_EQ(memory.stillSince, 580);

    // The record's last bytes: the formation's reference and the day, which is never none.
    std::vector<uint8_t> never = played;
    // The last two bytes are the day; 0xFFFF there is rejected, and the memory keeps 580.
    never[never.size() - 2] = never[never.size() - 1] = 0xFF;
    EXPECT_EQ(errorOf([&] { decodeWorldValues(never, *game); }), "The DWLD chunk is damaged (state of play)");
    EXPECT_EQ(memory.stillSince, 580);

    // Version 2: the list of beaten groups ends the record.
    std::vector<uint8_t> older(played.begin(), played.end() - 8);
    older[21] = 2;
    decodeWorldValues(older, *game);
    // stillSince is left at 0xFFFF, a fresh AiUnitState's value, and the hash matches the one
    // taken before it was set.
    EXPECT_EQ(memory.stillSince, 0xFFFF);
    EXPECT_EQ(worldHash(*game->world), moving);
}

} // namespace
