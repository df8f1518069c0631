// The data tree's campaign scenario "gamedata\start.cam" and terrain "art\terrmap.ter", read by
// the game as a new campaign reads them: every place where its history puts it, on land of its
// state and reachable on foot, every port on its water, every link of the networks a real
// journey, both orders of battle whole, and the campaign's first day played on them. The
// scenario maker gives the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "campaign/game/campaign_game.h"
#include "campaign/army/formation.h"
#include "campaign/army/order_messages.h"
#include "campaign/movement/hourly_movement.h"
#include "campaign/transport/transport_places.h"
#include "campaign/world/build_queue.h"
#include "campaign/world/map_orders.h"
#include "shell/link/link_receiver.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/transport/route_labels.h"
#include "tests/campaign/rules/stores_fixture.h"
#include "tests/campaign/world/world_fixture.h"
#include "tests/framework/data_dir_fixture.h"
#include "tests/campaign/theatre/theatre_data.h"
#include "tools/kit/geo/geo_shapes.h"
#include "tools/kit/geo/map_projection.h"
#include "tools/scenario/theatre_world.h"

namespace {

const std::string CampaignSources = MRK_SOURCE_DIR "/data/campaign";
const std::string ProjectionFile = MRK_SOURCE_DIR "/data/geo/projection.txt";
// The longest stretch of an 1861 railway without a station we list is 160 km: 168 map units of
// 950 m, and the octagonal measure reads up to 8 percent over.
constexpr int32_t LongestRailStretch = 185 * MapUnit;
// A port lies on its node's water, 30 km at most from it (octagonally measured).
constexpr int32_t FarthestPort = 35 * MapUnit;
// A sand bar the state outlines leave out.
const std::set<std::string> OffTheOutlines = {"Ship Island"};
// Places on islands, and on spits that the grid's cells cut off from the mainland: reached by
// water.
const std::set<std::string> Islands = {"Ship Island", "Fort Hatteras", "Roanoke Island", "Fort Morgan", "Galveston"};

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TheatreScenario : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        if (!theatre_data::copyTheatre()) GTEST_SKIP() << "the data tree has not been built";
        resetLanguageForTest();
        std::string error;
        sources_ = kit::readTheatreSources(CampaignSources, error);
        ASSERT_EQ(error, "");
        ASSERT_TRUE(kit::geo::readProjection(ProjectionFile, projection_, error)) << error;
        options_.options.seedGenerators(1861);
    }
    void TearDown() override {
        makeCurrentCampaign(nullptr);
        DataDirTest::TearDown();
    }

    // A new campaign as the game starts one: its world, terrain and scenario, the opponent.
    std::unique_ptr<CampaignGame> newCampaign() {
        auto game = std::make_unique<CampaignGame>();
        game->createNewWorld();
        return game;
    }
    MapPoint mapPoint(double latitude, double longitude) const {
        kit::geo::XY p = kit::geo::projectPixels(projection_, {latitude, longitude});
        return {int32_t(p.x * MapUnit), int32_t(p.y * MapUnit)};
    }
    bool onMap(const MapPoint& p) const {
        return p.x >= 0 && p.y >= 0 && p.x < projection_.width * MapUnit && p.y < projection_.height * MapUnit;
    }

    kit::TheatreSources sources_;
    kit::geo::MapProjection projection_;
    world_test::WorldOptions options_;
};

TEST_F(TheatreScenario, EveryPlaceStandsOnLandOfItsStateAndEveryPortOnItsWater) {
    std::string error;
    const auto outlines = kit::geo::readGeoShapes(MRK_SOURCE_DIR "/data/geo/states.txt", {{"state"}, 3}, error);
    ASSERT_EQ(error, "");
    auto game = newCampaign();
    const CampaignWorld& world = *game->world;
    ASSERT_EQ(world.places.count(), sources_.places.size());
    ASSERT_EQ(world.states.count(), sources_.states.size());
    for (uint16_t id = 0; id < world.places.count(); ++id) {
        const Facility& place = *world.places.at(id);
        const kit::PlaceSource& source = sources_.places[id];
        SCOPED_TRACE(source.name);
        EXPECT_EQ(place.placeName, source.name);
        // Where its latitude and longitude put it, to a hundredth of a map unit.
        const MapPoint expected = mapPoint(source.latitude, source.longitude);
        EXPECT_LE(std::abs(place.position.x - expected.x), MapUnit / 100);
        EXPECT_LE(std::abs(place.position.y - expected.y), MapUnit / 100);
        EXPECT_TRUE(onMap(place.position));
        ASSERT_LT(place.stateId, world.states.count());
        if (!OffTheOutlines.count(source.name)) {
            EXPECT_EQ(kit::geo::stateAt(outlines, {source.latitude, source.longitude}),
                      world.states.at(place.stateId)->name);
        }
        EXPECT_GT(terrainSpeedPercent[world.terrain.codeAt(place.position)], 0);
        EXPECT_LE(place.owner(), 2);
        EXPECT_LE(place.fortification(), 4);
        EXPECT_EQ(place.isCity(), kit::isCityKind(source.kind));
        // A port is one of its node's ports, and every node's port names it back.
        if (source.waterNode != kit::NoIndex) {
            EXPECT_TRUE(place.typeFlags & PlacePort);
            ASSERT_EQ(place.waterNode, source.waterNode);
            const WaterNode& node = *world.waterNetwork.nodes[place.waterNode];
            const auto first = world.waterNetwork.ports.begin() + node.firstPort;
            EXPECT_NE(std::find(first, first + node.portCount, id), first + node.portCount);
            EXPECT_LE(campaignDistance(place.position, node.position), FarthestPort);
        } else {
            EXPECT_FALSE(place.typeFlags & PlacePort);
            EXPECT_EQ(place.waterNode, NoPlaceId);
        }
    }
    for (const auto& node : world.waterNetwork.nodes) {
        EXPECT_TRUE(onMap(node->position));
        EXPECT_LE(node->waterType, 2);
        EXPECT_LE(node->owner, 3);
        for (int i = 0; i < node->portCount; ++i)
            EXPECT_EQ(world.places.at(world.waterNetwork.ports[node->firstPort + i])->waterNode,
                      &node - &world.waterNetwork.nodes[0]);
    }
    // Every city of the 1860 census inside the map.
    int cities = 0;
    for (const kit::CensusCity& city : sources_.census) {
        if (!onMap(mapPoint(city.latitude, city.longitude))) continue;
        ++cities;
        bool found = false;
        for (uint16_t id = 0; id < world.places.count() && !found; ++id)
            found = world.places.at(id)->placeName == city.name && world.places.at(id)->isCity();
        EXPECT_TRUE(found) << city.name;
    }
    EXPECT_GE(cities, 60);
}

TEST_F(TheatreScenario, EveryLinkIsAJourneyAlongItsLine) {
    auto game = newCampaign();
    const CampaignWorld& world = *game->world;
    // The stretches of the railways of April 1861, each way.
    std::set<std::pair<int, int>> stretches;
    for (const kit::RailLine& line : sources_.railLines)
        for (size_t i = 1; i < line.places.size(); ++i) {
            stretches.insert({line.places[i - 1], line.places[i]});
            stretches.insert({line.places[i], line.places[i - 1]});
        }
    size_t links = 0;
    for (uint16_t id = 0; id < world.places.count(); ++id) {
        const Facility& place = *world.places.at(id);
        EXPECT_EQ(place.railStation != 0, place.railLinkCount != 0) << place.placeName;
        for (int i = 0; i < place.railLinkCount; ++i, ++links) {
            const uint16_t to = world.railLinks[place.firstRailLink + i];
            ASSERT_LT(to, world.places.count());
            const Facility& other = *world.places.at(to);
            SCOPED_TRACE(place.placeName + " - " + other.placeName);
            EXPECT_TRUE(stretches.count({id, to}));
            EXPECT_GT(travelSteps(place.position, other.position), 0);
            EXPECT_LE(campaignDistance(place.position, other.position), LongestRailStretch);
        }
    }
    EXPECT_EQ(links, world.railLinks.size());
    EXPECT_EQ(links, stretches.size());
    const auto& nodes = world.waterNetwork.nodes;
    for (size_t n = 0; n < nodes.size(); ++n)
        for (int i = 0; i < nodes[n]->linkCount; ++i) {
            const uint16_t to = world.waterNetwork.links[nodes[n]->firstLink + i];
            ASSERT_LT(to, nodes.size());
            EXPECT_GT(travelSteps(nodes[n]->position, nodes[to]->position), 0) << n << " - " << to;
        }
}

// Every place of the mainland reaches every other over passable cells, side by side.
TEST_F(TheatreScenario, EveryPlaceOfTheMainlandCanBeReachedOnFoot) {
    auto game = newCampaign();
    const CampaignWorld& world = *game->world;
    const int w = world.terrain.width(), h = world.terrain.height();
    auto passable = [&](int x, int y) {
        const MapPoint centre{x * TerrainCellSize + TerrainCellSize / 2, y * TerrainCellSize + TerrainCellSize / 2};
        return terrainSpeedPercent[world.terrain.codeAt(centre)] > 0;
    };
    auto cellOf = [&](const MapPoint& p) { return size_t(p.y / TerrainCellSize) * w + size_t(p.x / TerrainCellSize); };
    std::vector<bool> reached(size_t(w) * h);
    std::deque<size_t> open{cellOf(world.places.at(0)->position)};
    reached[open.front()] = true;
    while (!open.empty()) {
        const int x = int(open.front() % w), y = int(open.front() / w);
        open.pop_front();
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            const int nx = x + s[0], ny = y + s[1];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || !passable(nx, ny)) continue;
            const size_t cell = size_t(ny) * w + nx;
            if (!reached[cell]) {
                reached[cell] = true;
                open.push_back(cell);
            }
        }
    }
    for (uint16_t id = 0; id < world.places.count(); ++id) {
        const Facility& place = *world.places.at(id);
        EXPECT_EQ(reached[cellOf(place.position)], !Islands.count(place.placeName)) << place.placeName;
    }
}

// The regiments and commanders of a tree, its levels in order.
struct TreeCount {
    int regiments = 0;
    int commanders = 0;
};

void checkTree(const Formation* f, uint8_t side, const CampaignWorld& world, TreeCount& count) {
    for (; f; f = f->nextSibling) {
        SCOPED_TRACE(f->name(true) ? f->name(true) : "");
        EXPECT_EQ(f->side(), side);
        if (f->parent) {
            EXPECT_EQ(f->level, f->parent->level + 1);
        }
        if (f->commander) {
            ++count.commanders;
            EXPECT_EQ(f->commander->rank(), f->level);
            EXPECT_EQ(f->commander->unit, f);
            EXPECT_EQ(f->commander->side(), side);
        }
        if (const Regiment* r = asRegiment(f)) {
            ++count.regiments;
            EXPECT_LT(r->arm(), ArmCount);
            EXPECT_LT(r->kind(), ClassesPerArm);
            EXPECT_GT(r->menPresent, 0);
            EXPECT_FALSE(r->regimentName.empty());
            EXPECT_EQ(r->position, f->parent->position);
            continue;
        }
        EXPECT_GT(f->childCount, 0);
        EXPECT_TRUE(f->isIndependent() || f->position == f->parent->position);
        // A group standing on a place of its side holds it, or a higher echelon does.
        if (f->isIndependent()) {
            for (uint16_t id = 0; id < world.places.count(); ++id) {
                const Facility* place = world.places.at(id);
                if (place->position == f->position && place->owner() == side) {
                    ASSERT_NE(place->garrison, nullptr) << place->placeName;
                    EXPECT_LE(place->garrison->level, f->level) << place->placeName;
                }
            }
        }
        if (f->place) {
            EXPECT_EQ(f->attachment, AttachedGarrison);
            EXPECT_EQ(f->place->garrison, f);
            EXPECT_EQ(f->place->owner(), side);
            EXPECT_EQ(f->position, f->place->position);
        }
        checkTree(f->firstChild, side, world, count);
    }
}

TEST_F(TheatreScenario, BothOrdersOfBattleStandWholeWhereTheyGathered) {
    auto game = newCampaign();
    const CampaignWorld& world = *game->world;
    for (const kit::OrderOfBattleSource* source : {&sources_.union1861, &sources_.confederacy1861}) {
        SCOPED_TRACE(int(source->side));
        const SideRoot* root = world.sides.find(source->side);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->childCount, source->armies.size());
        EXPECT_EQ(root->unassignedGenerals.size(), source->unassigned.size());
        std::vector<const kit::FormationSource*> regiments;
        for (const auto& army : source->armies) kit::collectRegiments(army, regiments);
        TreeCount count;
        checkTree(root->firstChild, source->side, world, count);
        EXPECT_EQ(count.regiments, int(regiments.size()));
        // Each state raises its next regiment past those it has in the field.
        for (const kit::FormationSource* r : regiments)
            if (r->state != kit::NoIndex && r->number > 0) {
                EXPECT_GT(world.states.at(uint16_t(r->state))->nextRegimentNumber, r->number) << r->name;
            }
        // The first army stands where its history puts it and holds the place when it is its own.
        const kit::FormationSource& army = source->armies.front();
        const Facility* place = world.places.at(uint16_t(army.place));
        EXPECT_EQ(root->firstChild->position, place->position);
        if (place->owner() == source->side) {
            EXPECT_EQ(place->garrison, root->firstChild);
        }
    }
    EXPECT_GT(game->points.usa, 0);
    EXPECT_GT(game->points.csa, 0);
}

// The first day of a one-player campaign: the morning's preparations, thirteen hours of
// movement and the night's pass, without an error.
TEST_F(TheatreScenario, ANewCampaignPlaysItsFirstDay) {
    options_.options.players = 1;
    options_.options.ownSide = 1;
    makeCurrentCampaign(newCampaign());
    CampaignGame& game = *currentCampaign;
    ASSERT_NE(game.opponent, nullptr);
    CampaignWorld& world = *game.world;
    EXPECT_EQ(game.date.dayOfMonth, 12);
    EXPECT_EQ(game.date.month, 3);
    EXPECT_EQ(game.date.year, 1861);
    // Patterson's army marches from Chambersburg on Harrisburg, through its own country.
    Formation* army = world.sides.find(1)->firstChild->nextSibling;
    const Facility* chambersburg = army->place;
    ASSERT_NE(chambersburg, nullptr);
    EXPECT_EQ(chambersburg->placeName, "Chambersburg");
    const Facility* harrisburg = nullptr;
    for (uint16_t id = 0; id < world.places.count(); ++id)
        if (world.places.at(id)->placeName == "Harrisburg") harrisburg = world.places.at(id);
    ASSERT_NE(harrisburg, nullptr);
    OrderRecord march;
    march.set(OrderMarch, TransportRoad, harrisburg->position);
    army->giveOrder(march);
    const uint64_t before = worldHash(world);
    game.startMorning();
    world.prepareDay(game.clock, [](const char*, const char*) {}, &game);
    for (int hour = 7; hour <= 19; ++hour)
        moveOneHour(world, &game, GameTime(game.clock.day, uint32_t(hour) * CentisecondsPerHour));
    world.dailyPass(game.date.month);
    EXPECT_NE(worldHash(world), before);
    // On its way over passable ground, or there.
    EXPECT_NE(army->place, chambersburg);
    EXPECT_GT(terrainSpeedPercent[world.terrain.codeAt(army->position)], 0);
    EXPECT_LT(campaignDistance(army->position, harrisburg->position),
              campaignDistance(chambersburg->position, harrisburg->position));
}

// Two runs of the scenario maker write the same bytes, and the game reads the same world.
TEST_F(TheatreScenario, TheMakerGivesTheSameBytesOnEveryRun) {
    std::string error;
    ASSERT_TRUE(kit::makeTheatreScenario(CampaignSources, ProjectionFile, "first.cam", error)) << error;
    ASSERT_TRUE(kit::makeTheatreScenario(CampaignSources, ProjectionFile, "second.cam", error)) << error;
    const std::vector<uint8_t> first = fileBytes("first.cam");
    EXPECT_GT(first.size(), 10000u);
    EXPECT_EQ(first, fileBytes("second.cam"));
    std::vector<uint64_t> hashes;
    for (const char* file : {"first.cam", "second.cam"}) {
        std::filesystem::copy_file(file, "gamedata/start.cam", std::filesystem::copy_options::overwrite_existing);
        hashes.push_back(worldHash(*newCampaign()->world));
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

} // namespace

namespace {

// The orders screen's appliers of the map's orders, as its pump hands them on.
class MapOrdersReceiver : public LinkReceiver {
public:
    explicit MapOrdersReceiver(CampaignWorld& world) : LinkReceiver("CampaignOrder"), world(world) {}
    void onMessage(LinkMessage* m) override {
        if (m->type == UnitOrder) acted.push_back(applyUnitOrderMessage(world, *m));
        if (m->type == CityBuild) acted.push_back(applyCityBuildMessage(world, *m));
        if (m->type == ShipOrder) acted.push_back(applyShipOrderMessage(world, *m));
    }
    CampaignWorld& world;
    std::vector<bool> acted;
};

// The day's reports, read and put away.
struct QuietReports : CampaignReportSink {
    void showReport(const char*, const char*) override { ++shown; }
    int shown = 0;
};

Facility* placeNamed(const CampaignWorld& world, const char* name) {
    for (uint16_t id = 0; id < world.places.count(); ++id)
        if (world.places.at(id)->placeName == name) return world.places.at(id);
    return nullptr;
}

// The side's brigade nearest the place.
Formation* brigadeNear(const SideList& sides, uint8_t side, const MapPoint& at) {
    Formation* best = nullptr;
    std::vector<Formation*> open = {sides.find(side)};
    while (!open.empty()) {
        Formation* f = open.back();
        open.pop_back();
        for (Formation* c = f->firstChild; c; c = c->nextSibling) {
            if (c->level < LevelBrigade) open.push_back(c);
            if (c->level == LevelBrigade &&
                (!best || campaignDistance(c->position, at) < campaignDistance(best->position, at)))
                best = c;
        }
    }
    return best;
}

// A rail order as the unit-orders mode sends it: boarding at the nearest station, leaving the
// net at the station nearest the point.
OrderRecord railOrder(const CampaignWorld& world, const Formation& f, const Facility& towards) {
    OrderRecord order;
    order.set(OrderMarch, TransportRail, towards.position);
    order.originPlace = int16_t(nearestRailStation(world, f, f.side()));
    order.destinationPlace = int16_t(world.places.indexOf(&towards));
    return order;
}

} // namespace

TEST_F(TheatreScenario, OrdersOnTheMapOfEachSideAreMadeAtThePumpAndCarriedOutNextDay) {
    for (uint8_t side : {1, 2}) {
        SCOPED_TRACE(side);
        options_.options.players = 1;
        options_.options.ownSide = side;
        options_.options.seedGenerators(1861);
        makeCurrentCampaign(newCampaign());
        CampaignGame& game = *currentCampaign;
        CampaignWorld& world = *game.world;
        orderOfBattleServices.activeSideList = [] { return &currentCampaign->world->sides; };
        MapOrdersReceiver screen(world);
        QuietReports reports;
        game.reportSink = &reports;

        Facility* capital = placeNamed(world, side == 1 ? "Washington" : "Richmond");
        Facility* target = placeNamed(world, side == 1 ? "Harpers Ferry" : "Manassas Junction");
        ASSERT_TRUE(capital && target);
        ASSERT_EQ(capital->owner(), side);
        Formation* brigade = brigadeNear(world.sides, side, capital->position);
        ASSERT_NE(brigade, nullptr);
        const OrderRecord byRail = railOrder(world, *brigade, *target);
        ASSERT_GE(byRail.originPlace, 0) << "no station near the brigade";
        const int kind = side == 1 ? 0 : 4;
        // The capital has gathered what a regiment costs.
        ASSERT_NE(capital->stores(), nullptr);
        *capital->stores() = storesOf(4000, 4000, 4000, 4000);
        ASSERT_TRUE(buildKindAvailable(world, capital, uint8_t(kind)));
        sendCityBuildMessage(world, uint8_t(kind), capital, 1);
        sendUnitOrderMessage(world, brigade, byRail);
        // The other side's capital and an impossible build are refused here and never sent.
        EXPECT_EQ(sendCityBuildMessage(world, 0, placeNamed(world, side == 1 ? "Richmond" : "Washington"), 1),
                  SendRefusedHere);
        EXPECT_EQ(sendCityBuildMessage(world, BuildEngineers, capital, 3), SendRefusedHere);
        uint16_t fleetFrom = NoRoute, fleetTo = NoRoute;
        ShipMix fleet;
        if (side == 1) {
            Facility* monroe = placeNamed(world, "Fort Monroe");
            ASSERT_NE(monroe, nullptr);
            fleetTo = monroe->waterNode;
            // The Union's nearest node with ships to Fort Monroe's.
            for (uint16_t n = 0; n < world.waterNetwork.nodeCount(); ++n) {
                const WaterNode& node = world.waterNetwork.nodeAt(n);
                if (n == fleetTo || !(node.owner & 1)) continue;
                int ships = 0;
                for (uint8_t c : node.ships.ships) ships += c;
                if (ships && (fleetFrom == NoRoute ||
                              campaignDistance(node.position, capital->position) <
                                  campaignDistance(world.waterNetwork.nodeAt(fleetFrom).position, capital->position)))
                    fleetFrom = n;
            }
            ASSERT_NE(fleetFrom, NoRoute);
            fleet = world.waterNetwork.nodeAt(fleetFrom).ships;
            sendShipOrderMessage(world, fleet, 1, fleetFrom, fleetTo, GameTime(game.clock.day, game.clock.timeOfDay));
        }
        const uint64_t before = worldHash(world);
        screen.pump(true);
        std::vector<bool> expected = {true, true};
        if (side == 1) expected.push_back(true);
        EXPECT_EQ(screen.acted, expected);
        EXPECT_NE(worldHash(world), before);
        const uint8_t days = world.buildQueue.daysLeft(capital, uint8_t(kind));
        EXPECT_EQ(days, buildDays(uint8_t(kind), capital));
        EXPECT_EQ(brigade->destinationOrder.transport, TransportRail);
        EXPECT_EQ(brigade->destinationOrder.destinationPlace, byRail.destinationPlace);

        // The next day's movement carries them out.
        const MapPoint from = brigade->position;
        game.startMorning();
        world.prepareDay(game.clock, [](const char*, const char*) {}, &game);
        for (int hour = 7; hour <= 19; ++hour)
            moveOneHour(world, &game, GameTime(game.clock.day, uint32_t(hour) * CentisecondsPerHour));
        EXPECT_EQ(world.buildQueue.daysLeft(capital, uint8_t(kind)), days - 1);
        EXPECT_LT(campaignDistance(brigade->position, target->position), campaignDistance(from, target->position));
        if (side == 1) {
            bool underWay = false;
            for (const auto& node : world.waterNetwork.nodes)
                for (const auto& f : node->fleets) underWay = underWay || f->side == 1;
            EXPECT_TRUE(underWay || world.waterNetwork.nodeAt(fleetTo).ships.ships[0] >= fleet.ships[0]);
        }
        orderOfBattleServices.activeSideList = nullptr;
        game.reportSink = nullptr;
        makeCurrentCampaign(nullptr);
    }
}
