#include "campaign/files/order_of_battle_chunk.h"

#include <gtest/gtest.h>

#include "campaign/files/chunk_records.h"
#include "tests/campaign/files/files_fixture.h"
#include "tests/framework/error_of.h"

using namespace files_test;

namespace {

constexpr uint32_t Base = 1000;

std::vector<uint8_t> encode(const SideList& sides, const CampaignWorld* world = nullptr) {
    return encodeOrderOfBattle(sides, world, Base);
}

class OrderOfBattleChunkTest : public FilesTest {};

TEST_F(OrderOfBattleChunkTest, BothSidesComeBackByteForByteWithPoolsFlagsRecordsAndNames) {
    SideList sides;
    army_test::buildRichSides(sides);
    decorateFormations(sides);
    const std::vector<uint8_t> first = encode(sides);
    SideList read;
    decodeOrderOfBattle(first, Base, read, nullptr);
    EXPECT_EQ(encode(read), first);
    EXPECT_EQ(army_test::treeFault(read), "");
    EXPECT_EQ(sideListHash(read), sideListHash(sides));

    // Spot checks of what the bytes alone would not show.
    const std::vector<Formation*> was = army_test::everyFormation(sides), now = army_test::everyFormation(read);
    ASSERT_EQ(was.size(), now.size());
    int battleUnits = 0, aiStates = 0;
    for (size_t i = 0; i < was.size(); ++i) {
        ASSERT_EQ(was[i]->level, now[i]->level);
        const bool pooled = !was[i]->parent && was[i]->level == LevelRegiment;
        ASSERT_EQ(bool(now[i]->battleUnit), bool(was[i]->battleUnit) && !pooled) << i;
        ASSERT_EQ(bool(now[i]->aiState), bool(was[i]->aiState) && !pooled) << i;
        if (now[i]->battleUnit) {
            ++battleUnits;
            EXPECT_EQ(now[i]->battleUnit->record(), was[i]->battleUnit->record());
        }
        if (now[i]->aiState) {
            ++aiStates;
            EXPECT_EQ(now[i]->aiState->task, was[i]->aiState->task);
        }
    }
    EXPECT_GT(battleUnits, 3);
    EXPECT_GT(aiStates, 3);
    EXPECT_EQ(static_cast<Army*>(read.find(1)->firstChild)->givenName.size(), 255u);
}

TEST_F(OrderOfBattleChunkTest, TwoBareSideRootsAreTwoNodesOfThreeBytes) {
    SideList sides;
    army_test::addSide(sides, 1);
    army_test::addSide(sides, 2);
    const std::vector<uint8_t> chunk = encode(sides);
    const std::vector<uint8_t> expected = {2, 0, 2, 0,
                                           // entry 0: sibling 1, no child, at 1024, 3 bytes
                                           1, 0, 0, 0, 0x00, 0x04, 0, 0, 3, 0,
                                           // entry 1: at 1027
                                           0, 0, 0, 0, 0x03, 0x04, 0, 0, 3, 0,
                                           1, 0, 0, 2, 0, 0};
    EXPECT_EQ(chunk, expected);
    SideList read;
    decodeOrderOfBattle(chunk, Base, read, nullptr);
    ASSERT_NE(read.find(2), nullptr);
    EXPECT_EQ(read.find(1)->nextSibling, read.find(2));
}

TEST_F(OrderOfBattleChunkTest, PlacesBecomeIdsWithAWorldAndAreDroppedWithout) {
    CampaignWorld w;
    buildRichWorld(w);
    Formation* garrison = w.places.at(Richmond)->garrison;
    Formation* besieger = w.places.at(Norfolk)->besieger;
    ASSERT_NE(garrison, nullptr);
    ASSERT_NE(besieger, nullptr);
    const std::vector<uint8_t> chunk = encode(w.sides, &w);

    // Into a world with the same places: garrison and siege as before.
    CampaignWorld again;
    buildSmallStatics(again);
    ASSERT_EQ(errorOf([&] { decodeOrderOfBattle(chunk, Base, again.sides, &again); }), "<no error>");
    EXPECT_EQ(encode(again.sides, &again), chunk);
    const Formation* held = again.places.at(Richmond)->garrison;
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(encodeUnitRef(again.sides, held), encodeUnitRef(w.sides, garrison));
    EXPECT_EQ(encodeUnitRef(again.sides, again.places.at(Norfolk)->besieger), encodeUnitRef(w.sides, besieger));
    EXPECT_EQ(held->aiState ? held->aiState->target : nullptr,
              garrison->aiState ? again.places.at(Cincinnati) : nullptr);

    // A battle file's formations: no place, no attachment.
    SideList battle;
    decodeOrderOfBattle(chunk, Base, battle, nullptr);
    for (Formation* f : army_test::everyFormation(battle)) {
        EXPECT_EQ(f->place, nullptr);
        EXPECT_EQ(f->attachment, AttachedNone);
    }
}

TEST_F(OrderOfBattleChunkTest, OwnOrdersAndIndependenceFromTheFileMarkTheAncestors) {
    SideList sides;
    army_test::Chain c = army_test::buildChain(sides);
    c.brigade->setOwnOrders(true);
    c.second->setIndependent(true);
    SideList read;
    decodeOrderOfBattle(encode(sides), Base, read, nullptr);
    Formation* brigade = read.find(1)->firstChild->firstChild->firstChild->firstChild;
    EXPECT_TRUE(brigade->hasOwnOrders());
    EXPECT_TRUE(brigade->parent->hasDescendantWithOwnOrders());
    EXPECT_TRUE(brigade->parent->parent->parent->hasDescendantWithOwnOrders());
    EXPECT_TRUE(brigade->childAt(1)->isIndependent());
    EXPECT_TRUE(brigade->hasIndependentDescendant());
    EXPECT_EQ(army_test::treeFault(read), "");
}

// --- older versions, made by hand -----------------------------------------------------------

struct HandChunk {
    std::vector<uint8_t> bytes;
    std::vector<size_t> starts;

    // A node's data; its index entry is filled in by finish.
    void node(const std::vector<uint8_t>& data) {
        starts.push_back(bytes.size());
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    static std::vector<uint8_t> common(uint8_t trail, uint8_t attachment = 0, uint16_t city = 0xFFFF) {
        std::vector<uint8_t> c(CommonRecordBytes(), 0);
        c[0] = 3;
        c[14] = 3;
        c[46] = 1;
        c[55] = attachment;
        bytes::putLe16(c.data() + 56, city);
        c[58] = trail;
        return c;
    }
    static constexpr size_t CommonRecordBytes() { return 59; }
    static std::vector<uint8_t> regiment(uint8_t trail, uint8_t arm, uint8_t kind, const std::string& name) {
        std::vector<uint8_t> r = common(uint8_t(trail | 8));
        r.insert(r.end(), {arm, kind, 0x20, 3, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 10, 200, 255, 0});
        r.push_back(uint8_t(name.size()));
        r.insert(r.end(), name.begin(), name.end());
        return r;
    }
    // Nodes in pre-order with {next sibling, first child} each.
    std::vector<uint8_t> finish(uint16_t version, const std::vector<std::pair<uint16_t, uint16_t>>& links) const {
        std::vector<uint8_t> out;
        bytes::appendLe16(out, version);
        bytes::appendLe16(out, uint32_t(links.size()));
        const uint32_t dataAt = Base + 4 + 10 * uint32_t(links.size());
        for (size_t i = 0; i < links.size(); ++i) {
            bytes::appendLe16(out, links[i].first);
            bytes::appendLe16(out, links[i].second);
            bytes::appendLe32(out, dataAt + uint32_t(starts[i]));
            const size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
            bytes::appendLe16(out, uint32_t(end - starts[i]));
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    }
};

// Side 1 with an army (named, trailing bits for a battle unit and a computer record) holding a
// corps, division, brigade and one regiment.
HandChunk handTree(bool withBattleUnit) {
    HandChunk h;
    h.node({1, 0, 0});
    std::vector<uint8_t> army = HandChunk::common(withBattleUnit ? 0x0E : 0x0A);
    army.insert(army.end(), {3, 'O', 'l', 'd'});
    if (withBattleUnit) army.insert(army.end(), 34, 0);
    h.node(army);
    h.node(HandChunk::common(0));
    h.node(HandChunk::common(0));
    std::vector<uint8_t> brigade = HandChunk::common(0);
    brigade.insert(brigade.end(), {1, 2, 3});
    h.node(brigade);
    h.node(HandChunk::regiment(0, ArmCavalry, 2, "5th"));
    return h;
}

const std::vector<std::pair<uint16_t, uint16_t>> HandLinks = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 0}};

TEST_F(OrderOfBattleChunkTest, VersionZeroAndOneChunksAreRead) {
    for (uint16_t version : {0, 1}) {
        SideList read;
        decodeOrderOfBattle(handTree(version == 1).finish(version, HandLinks), Base, read, nullptr);
        EXPECT_EQ(army_test::treeFault(read), "") << version;
        Formation* army = read.find(1)->firstChild;
        ASSERT_NE(army, nullptr);
        EXPECT_EQ(static_cast<Army*>(army)->givenName, "Old");
        // No computer record before version 2 (the army's own from the constructor aside).
        EXPECT_EQ(bool(army->battleUnit), version == 1);
        const Brigade* brigade = static_cast<Brigade*>(army->firstChild->firstChild->firstChild);
        EXPECT_EQ(brigade->state, 1 | 2 << 2 | 3 << 4);
        const Regiment* r = asRegiment(brigade->firstChild);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->arm(), ArmCavalry);
        EXPECT_EQ(r->kind(), 2);
        EXPECT_EQ(r->menPresent, 800);
        EXPECT_EQ(r->regimentName, "5th");
    }
}

// --- damaged chunks ------------------------------------------------------------------------

TEST_F(OrderOfBattleChunkTest, DamagedChunksAreClearErrors) {
    CampaignWorld w;
    buildSmallStatics(w);
    struct Case {
        const char* what;
        std::vector<uint8_t> chunk;
        const char* error;
    };
    auto tree = [](const std::vector<std::pair<uint16_t, uint16_t>>& links, HandChunk h = handTree(false)) {
        return h.finish(2, links);
    };
    auto withRegiment = [&](uint8_t arm, uint8_t kind) {
        HandChunk h = handTree(false);
        h.bytes.resize(h.starts[5]);
        h.starts.pop_back();
        h.node(HandChunk::regiment(0, arm, kind, ""));
        return tree(HandLinks, h);
    };
    auto withArmy = [&](std::vector<uint8_t> army) {
        HandChunk h;
        h.node({1, 0, 0});
        h.node(army);
        h.node(HandChunk::regiment(0, 0, 0, "x"));
        return h.finish(2, {{0, 1}, {0, 2}, {0, 0}});
    };
    std::vector<uint8_t> shortIndex = {2, 0, 0xFF, 0xFF, 0, 0};
    std::vector<uint8_t> badPosition = tree(HandLinks);
    bytes::putLe32(badPosition.data() + 4 + 10 * 2 + 4, 7);
    std::vector<uint8_t> truncated = tree(HandLinks);
    truncated.resize(truncated.size() - 30);
    std::vector<uint8_t> badSide = tree(HandLinks);
    badSide[4 + 10 * 6] = 3;
    HandChunk twice;
    twice.node({2, 0, 0});
    twice.node({2, 0, 0});
    std::vector<uint8_t> bigMen = withRegiment(0, 0);
    bigMen[bigMen.size() - 2 - 18 + 6] = 1;  // the high half of the men present
    // An army whose current order goes by that transport to that point between the places.
    auto withOrder = [&](uint8_t transport, int32_t x, uint16_t from, uint16_t to) {
        std::vector<uint8_t> army = HandChunk::common(0x08);
        army[1] = transport;
        bytes::putLe32(army.data() + 2, uint32_t(x));
        bytes::putLe16(army.data() + 10, from);
        bytes::putLe16(army.data() + 12, to);
        return withArmy(army);
    };
    const int32_t farOff = 3 * 2400 * 65536;
    // An army without a name, then its computer record with task 9.
    std::vector<uint8_t> aiTask = HandChunk::common(0x0A);
    aiTask.insert(aiTask.end(), {0, 0, 0, 0, 0, 0, 9, 0xFF, 0xFF});
    const Case cases[] = {
        {"node index longer than the chunk", shortIndex, "The OBAT chunk is damaged (node index)"},
        {"child pointing back", tree({{0, 1}, {0, 1}, {0, 3}, {0, 4}, {0, 5}, {0, 0}}), "(node link)"},
        {"sibling beyond the index", tree({{0, 1}, {9, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 0}}), "(node link)"},
        {"node reached twice", tree({{0, 1}, {2, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 0}}), "(node link)"},
        {"regiment with a child", tree({{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}}) , "(node link)"},
        {"node data outside the chunk", badPosition, "(node position)"},
        {"chunk cut short", truncated, "(too short)"},
        {"side 3", badSide, "(side)"},
        {"side 2 twice", twice.finish(2, {{1, 0}, {0, 0}}), "(side)"},
        {"arm 3", withRegiment(3, 0), "(arm)"},
        {"class 4", withRegiment(1, 4), "(class)"},
        {"men beyond 16 bits", bigMen, "(men)"},
        {"attachment 4", withArmy(HandChunk::common(0x08, 4)), "(attachment)"},
        {"place beyond the table", withArmy(HandChunk::common(0x08, 1, 5)), "Array out of range (id=5)"},
        {"computer task 9", withArmy(aiTask), "(computer task)"},
        {"water order to a place beyond the table", withOrder(TransportWater, 0, 0, 5), "(order)"},
        {"water order from nowhere", withOrder(TransportWater, 0, 0xFFFF, 1), "(order)"},
        {"rail order from a place beyond the table", withOrder(TransportRail, 0, 0xFFFE, 1), "(order)"},
        {"order to a point far off the map", withOrder(TransportRoad, farOff, 0xFFFF, 0xFFFF), "(order)"},
    };
    for (const Case& c : cases) {
        SideList sides;
        const std::string error = errorOf([&] { decodeOrderOfBattle(c.chunk, Base, sides, &w); });
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }

    // Deeper than a regiment: six levels of nodes below the root.
    HandChunk deep = handTree(false);
    deep.node(HandChunk::regiment(0, 0, 0, "x"));
    std::vector<std::pair<uint16_t, uint16_t>> links = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 0}};
    SideList sides;
    EXPECT_NE(errorOf([&] { decodeOrderOfBattle(deep.finish(2, links), Base, sides, &w); })
                  .find("a regiment with children"),
              std::string::npos);
}

TEST_F(OrderOfBattleChunkTest, TheChunkGoesThroughAFile) {
    SideList sides;
    army_test::buildRichSides(sides);
    {
        ChunkWriter writer("oob.chk", SavedBattleFile, "x", 0, 2);
        writer.beginChunk(fourCC('F', 'I', 'R', 'S'));
        writer.write("abc", 3);
        writer.endChunk();
        writeOrderOfBattle(writer, sides, nullptr);
        writer.close();
    }
    ChunkReader reader("oob.chk", SavedBattleFile);
    SideList read;
    readOrderOfBattle(reader, read, nullptr);
    EXPECT_EQ(sideListHash(read), sideListHash(sides));
}

} // namespace
