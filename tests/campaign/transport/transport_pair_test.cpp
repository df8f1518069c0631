// The same rail and water orders on both machines of a linked pair, each with its own world
// and generators seeded alike: hour by hour both keep the same trains, fleets, transports and
// positions, also while the machines take turns between the hours.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "campaign/army/formation.h"
#include "tests/campaign/transport/transport_fixture.h"
#include "tests/campaign/world/told_war.h"
#include "tests/shell/link/link_pair.h"

using namespace transport_test;

namespace {

const GameTime Start(600, 0);
constexpr int Hours = 14;
constexpr int OrderHour = 2;    // a second rail order, while the first trains run
constexpr int BombardHour = 11;

ShipMix mix(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) { return ShipMix{{c0, c1, c2, c3}}; }

struct Theatre {
    CampaignWorld world;
    world_test::Forces forces;
    Formation* byWater = nullptr;
    Formation* lone = nullptr;  // waits at place 1 for the second order
    std::vector<std::string> reports;
};

// Rail: places 0 - 1 - 2 twenty units apart, two trains at 0 and one at 1. Water: nodes
// 0 - 1 - 2 - 3 thirty units apart, the first two the Union's or no one's, the last two the
// Confederacy's with ships; places 3 to 7 their ports, the last three the Confederacy's.
void build(Theatre& t) {
    CampaignWorld& w = t.world;
    addRailPlaces(w, {at(0, 0), at(20, 0), at(40, 0)}, {{1}, {0, 2}, {1}});
    w.places.at(0)->trainsAvailable = 2;
    w.places.at(1)->trainsAvailable = 1;
    addWaterNodes(w, {at(0, 100), at(30, 100), at(60, 100), at(90, 100)}, {{1}, {0, 2}, {1, 3}, {2}});
    for (MapPoint p : {at(0, 105), at(30, 105), at(60, 105), at(60, 95), at(90, 105)})
        world_test::addPlace(w, "Port", 1, p);
    for (uint16_t p : {5, 6, 7}) w.places.at(p)->setOwner(2);
    addPorts(w, 0, {3});
    addPorts(w, 1, {4});
    addPorts(w, 2, {5, 6});
    addPorts(w, 3, {7});
    WaterNetwork& water = w.waterNetwork;
    water.nodeAt(0).owner = 1;
    water.nodeAt(2).owner = 2;
    water.nodeAt(2).ships = mix(0, 0, 10, 0);
    water.nodeAt(3).owner = 2;
    water.nodeAt(3).ships = mix(0, 3, 1, 0);

    // A division of two brigades of 6000 men: too big for one train, so it is split.
    t.forces = world_test::addForces(w.sides, 1, {at(0, 0), at(0, 0)});
    army_test::addRegiment(t.forces.brigades[0], "2nd", 5500);
    army_test::addRegiment(t.forces.brigades[1], "2nd", 5500);
    t.byWater = world_test::addBrigade(t.forces.corps->createChild(at(0, 105), nullptr), at(0, 105));
    t.lone = world_test::addBrigade(t.forces.corps->createChild(at(20, 0), nullptr), at(20, 0), 800);
    world_test::addForces(w.sides, 2, {at(90, 105)});
    w.railNetwork.report = [&t](const char* text) { t.reports.push_back(text); };
}

void sendByRail(CampaignWorld& w, Formation* f, uint16_t from, uint16_t to) {
    f->currentOrder.destinationPlace = int16_t(to);
    f->currentOrder.point = w.places.at(to)->position;
    f->destinationOrder.type = OrderMarch;
    w.railNetwork.planMove(w, f, from, to);
}

void giveOrders(Theatre& t) {
    CampaignWorld& w = t.world;
    sendByRail(w, t.forces.division, 0, 2);
    t.byWater->currentOrder.originPlace = 3;
    t.byWater->currentOrder.point = w.places.at(4)->position;
    w.waterNetwork.planMove(w, t.byWater, 3, 4, Start);
    // The Union's strong slow fleet makes for node 2; the Confederacy's fast one for node 1.
    Fleet::planMove(w.waterNetwork, std::make_unique<Fleet>(mix(0, 20, 0, 0), 1), 0, 2, Start);
    Fleet::planMove(w.waterNetwork, std::make_unique<Fleet>(mix(1, 0, 2, 0), 2), 3, 1, Start);
}

void describe(std::string& s, const GameTime& t) { s += " " + std::to_string(t.day) + ":" + std::to_string(t.timeOfDay); }
void describe(std::string& s, const ShipMix& m) {
    for (uint8_t n : m.ships) {
        s += ' ';
        s += std::to_string(n);
    }
}
void describe(std::string& s, const MapPoint& p) { s += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

void describeTree(std::string& s, const SideList& sides, const Formation* f) {
    for (; f; f = f->nextSibling) {
        s += " u" + std::to_string(encodeUnitRef(sides, f)) + "/" + std::to_string(f->movementState);
        describe(s, f->position);
        describeTree(s, sides, f->firstChild);
    }
}

// Every formation's place and state, every train with its load, every fleet and transport.
std::string snapshot(const CampaignWorld& w) {
    std::string s = "hash " + std::to_string(worldHash(w)) + "\nunits";
    describeTree(s, w.sides, w.sides.first);
    s += "\ntrains";
    for (const auto& train : w.railNetwork.trains) {
        s += " [" + std::to_string(train->home) + ">" + std::to_string(train->from) + ">" + std::to_string(train->to) +
             " " + std::to_string(train->moving) + " " + std::to_string(train->room);
        describe(s, train->due);
        for (const Formation* f : train->units) s += " u" + std::to_string(encodeUnitRef(w.sides, f));
        s += "]";
    }
    s += "\nrequests";
    for (const auto& r : w.railNetwork.requests) {
        s += " [" + std::to_string(r->from) + ">" + std::to_string(r->hop);
        for (const Formation* f : r->units) s += " u" + std::to_string(encodeUnitRef(w.sides, f));
        s += "]";
    }
    s += "\nnodes";
    for (const auto& node : w.waterNetwork.nodes) {
        s += " [" + std::to_string(node->owner);
        describe(s, node->ships);
        for (const auto& fleet : node->fleets) {
            s += " {" + std::to_string(fleet->side) + " " + std::to_string(fleet->from) + ">" +
                 std::to_string(fleet->hop) + ">" + std::to_string(fleet->to);
            describe(s, fleet->ships);
            describe(s, fleet->due);
            s += "}";
        }
        s += "]";
    }
    s += "\ntransports";
    for (const auto& t : w.waterNetwork.transports) {
        s += " [" + std::to_string(t->atNode) + ">" + std::to_string(t->nextNode) + ">" + std::to_string(t->destination) +
             " u" + std::to_string(encodeUnitRef(w.sides, t->unit)) + " " + std::to_string(t->landing);
        describe(s, t->due);
        s += "]";
    }
    s += "\nports";
    for (const auto& place : w.places) s += " " + std::to_string(place->owner());
    return s;
}

class TransportPairTest : public TransportTest {};

TEST_F(TransportPairTest, BothMachinesKeepTheSameTrainsFleetsAndPositionsHourByHour) {
    const std::string dataDirectory = std::filesystem::current_path().string();
    LinkPair pair(3);
    std::vector<std::string> hours[2];
    std::vector<std::string> reports[2];
    bool sawTrains[2] = {}, sawFleets[2] = {}, sawTransport[2] = {};
    MapPoint landed[2], divisionAt[2], loneAt[2];
    auto script = [&](int side) {
        return [&, side] {
            gameOptions->seedGenerators(1862);
            Theatre t;
            build(t);
            giveOrders(t);
            CampaignWorld& w = t.world;
            w.railNetwork.advance(w, Start);
            w.waterNetwork.advance(w, Start);
            hours[side].push_back(snapshot(w));
            for (int h = 1; h <= Hours; ++h) {
                if (h == OrderHour) sendByRail(w, t.lone, 1, 0);
                w.railNetwork.advance(w, hoursAfter(Start, h));
                w.waterNetwork.advance(w, hoursAfter(Start, h));
                if (h == BombardHour) {
                    world_test::ToldWar war;
                    w.waterNetwork.bombardPorts(w, &war);
                    t.reports.insert(t.reports.end(), war.texts.begin(), war.texts.end());
                }
                sawTrains[side] = sawTrains[side] || !w.railNetwork.trains.empty();
                sawTransport[side] = sawTransport[side] || !w.waterNetwork.transports.empty();
                for (const auto& node : w.waterNetwork.nodes) sawFleets[side] = sawFleets[side] || !node->fleets.empty();
                hours[side].push_back(snapshot(w));
                gameOptions->link->poll();  // the other machine's hour
            }
            reports[side] = t.reports;
            landed[side] = t.byWater->position;
            divisionAt[side] = t.forces.brigades[1]->position;
            loneAt[side] = t.lone->position;
        };
    };
    for (int side = 0; side < 2; ++side) pair.machine(side).directory = dataDirectory;
    pair.run(script(0), script(1));

    ASSERT_EQ(pair.machine(0).error, "");
    ASSERT_EQ(pair.machine(1).error, "");
    ASSERT_EQ(hours[0].size(), size_t(Hours + 1));
    ASSERT_EQ(hours[1].size(), hours[0].size());
    for (size_t h = 0; h < hours[0].size(); ++h) EXPECT_EQ(hours[0][h], hours[1][h]) << "hour " << h;
    EXPECT_EQ(reports[0], reports[1]);

    // Something ran on both: trains, fleets and a transport under way, the world changing
    // hour by hour, the formations carried to where they were sent, a port bombarded.
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(sawTrains[side]);
        EXPECT_TRUE(sawFleets[side]);
        EXPECT_TRUE(sawTransport[side]);
        int changes = 0;
        for (size_t h = 1; h < hours[side].size(); ++h) changes += hours[side][h] != hours[side][h - 1];
        EXPECT_GE(changes, Hours / 2);
        EXPECT_EQ(divisionAt[side], at(40, 0));
        EXPECT_EQ(loneAt[side], at(0, 0));
        EXPECT_EQ(landed[side], at(30, 105));
        EXPECT_FALSE(reports[side].empty());
    }
}

} // namespace
