// A campaign day's movement, thirteen hours, of an order of battle of the real theatre's size:
// two sides of 8 armies, each of 3 corps of 3 divisions of 5 brigades of 4 regiments (720
// brigades, 2,880 regiments), on a map of 2400 x 1700 map units with 300 places, rail links and
// a river no one can wade. Half the armies face each other across the middle of the map, the
// rest stand anywhere in their side's half; every army marches on the enemy's half of the map and one division of each
// marches on a place of its own, so the day has straggling, crossings, meetings, sieges and
// captures. Each day starts again from the same generated world.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "campaign/army/formation_classes.h"
#include "campaign/game/campaign_game.h"
#include "campaign/movement/hourly_movement.h"
#include "campaign/world/campaign_world.h"
#include "shell/options/game_options.h"
#include "tools/kit/files/terrain_writer.h"

#include "scratch_data_dir.h"

namespace {

constexpr int Places = 300;
constexpr int ArmiesPerSide = 8, CorpsPerArmy = 3, DivisionsPerCorps = 3, BrigadesPerDivision = 5,
              RegimentsPerBrigade = 4;
constexpr int32_t MapUnitRaw = 65536;
constexpr int MapWidth = 2400, MapHeight = 1700, Cell = 5;
// A river runs north to south through the west of the map.
constexpr int RiverFirstColumn = 100, RiverEndColumn = 104;
constexpr uint16_t Day = 600;

uint32_t nextRandom(uint32_t& seed) { return (seed = seed * 1103515245 + 12345) >> 8; }

int32_t spread(uint32_t& seed, int units) { return int32_t(nextRandom(seed) % uint32_t(2 * units + 1)) - units; }

MapPoint near(const MapPoint& p, uint32_t& seed, int units) {
    return {p.x + spread(seed, units) * MapUnitRaw, p.y + spread(seed, units) * MapUnitRaw};
}

// West for side 1, east for side 2.
MapPoint inHalf(uint8_t side, uint32_t& seed) {
    const int x = 100 + int(nextRandom(seed) % (MapWidth / 2 - 250));
    return {(side == 1 ? x : MapWidth - x) * MapUnitRaw, int32_t(100 + nextRandom(seed) % (MapHeight - 200)) * MapUnitRaw};
}

// Facing the other side's army of the same number across the middle of the map, a day's
// march apart.
MapPoint atTheFront(uint8_t side, int army, uint32_t& seed) {
    const int x = MapWidth / 2 - 15 - int(nextRandom(seed) % 20);
    return {(side == 1 ? x : MapWidth - x) * MapUnitRaw, (250 + army / 2 * 350 + spread(seed, 10)) * MapUnitRaw};
}

void writeTerrain() {
    uint32_t seed = 1862;
    const int columns = MapWidth / Cell, rows = MapHeight / Cell;
    std::vector<uint8_t> codes(size_t(columns) * rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            codes[size_t(r) * columns + c] =
                c >= RiverFirstColumn && c < RiverEndColumn ? 0 : uint8_t(3 + nextRandom(seed) % 7);
    std::filesystem::create_directories("art");
    writeHostFile("art/terrmap.ter", kit::writeTerrainFile(kit::encodeTerrain(uint16_t(columns), uint16_t(rows), codes)));
}

void addPlaces(CampaignWorld& world, uint32_t& seed) {
    for (int i = 0; i < Places; ++i) {
        std::unique_ptr<Facility> place = i % 3 == 0 ? std::make_unique<City>() : std::make_unique<Facility>();
        place->placeName = "Place " + std::to_string(i);
        const uint8_t side = uint8_t(1 + i % 2);
        place->position = inHalf(side, seed);
        place->setOwner(i % 7 == 0 ? 0 : side);
        place->objectiveValue = uint8_t(i % 20);
        place->railStation = uint8_t(i % 5 == 0);
        place->trainsAvailable = 2;
        if (i % 5 == 0) {
            place->railLinkCount = 1;
            place->firstRailLink = uint16_t(world.railLinks.size());
            world.railLinks.push_back(uint16_t((i + 10) % Places));
        }
        world.places.append(std::move(place));
    }
}

void addSide(CampaignWorld& world, uint8_t side, uint32_t& seed) {
    auto* root = new SideRoot;
    root->sideNumber = side;
    world.sides.append(root);
    for (int a = 0; a < ArmiesPerSide; ++a) {
        // Every other army stands at the front.
        const bool front = a % 2 == 0;
        Formation* army = root->createChild(front ? atTheFront(side, a, seed) : inHalf(side, seed), nullptr);
        for (int c = 0; c < CorpsPerArmy; ++c) {
            Formation* corps = army->createChild(near(army->position, seed, 20), nullptr);
            for (int d = 0; d < DivisionsPerCorps; ++d) {
                Formation* division = corps->createChild(near(corps->position, seed, 10), nullptr);
                for (int b = 0; b < BrigadesPerDivision; ++b) {
                    Formation* brigade = division->createChild(near(division->position, seed, 5), nullptr);
                    for (int r = 0; r < RegimentsPerBrigade; ++r) {
                        auto* regiment = static_cast<Regiment*>(brigade->createChild(brigade->position, "Regiment"));
                        regiment->type = regimentType(uint8_t(r % 3), uint8_t(nextRandom(seed) % 4));
                        regiment->menPresent = uint16_t(300 + nextRandom(seed) % 700);
                        regiment->menAbsent = uint16_t(nextRandom(seed) % 100);
                        regiment->fatigue = uint8_t(nextRandom(seed) % 160);
                    }
                }
            }
        }
        OrderRecord hold;
        hold.set(OrderHold, TransportRoad, {});
        army->setOrdersDown(hold);
        // The army marches on the enemy's half; one division goes for a place of its own.
        OrderRecord march;
        const MapPoint ahead = {MapWidth * MapUnitRaw - army->position.x, army->position.y};
        march.set(int8_t(a % 3), TransportRoad, front ? ahead : inHalf(uint8_t(side ^ 3), seed));
        army->giveOrder(march);
        OrderRecord detour;
        detour.set(1, TransportRoad, world.places.at(int32_t(nextRandom(seed) % Places))->position);
        army->firstChild->nextSibling->firstChild->giveOrder(detour);
    }
}

void buildWorld(CampaignWorld& world) {
    uint32_t seed = 1861;
    world.loadTerrain();
    addPlaces(world, seed);
    addSide(world, 1, seed);
    addSide(world, 2, seed);
}

// Assaults are reported to the screen; here nobody reads them.
class QuietReports : public CampaignReportSink {
public:
    void showReport(const char*, const char*) override {}
};

class MovementDay : public benchmark::Fixture {
public:
    void SetUp(::benchmark::State&) override {
        dir_ = std::make_unique<ScratchDataDir>();
        writeTerrain();
        options_ = std::make_unique<GameOptions>();
        gameOptions = options_.get();
        options_->players = 2;
        for (auto& r : options_->realism) r.set(4);
        auto game = std::make_unique<CampaignGame>();
        game->reportSink = &reports_;
        makeCurrentCampaign(std::move(game));
    }
    void TearDown(::benchmark::State&) override {
        makeCurrentCampaign(nullptr);
        gameOptions = nullptr;
        options_.reset();
        dir_.reset();
    }

protected:
    // A fresh world, the same every time.
    CampaignWorld& newWorld() {
        options_->seedGenerators(1861);
        currentCampaign->world = std::make_unique<CampaignWorld>();
        buildWorld(*currentCampaign->world);
        return *currentCampaign->world;
    }

    QuietReports reports_;
    std::unique_ptr<GameOptions> options_;
    std::unique_ptr<ScratchDataDir> dir_;
};

BENCHMARK_F(MovementDay, ThirteenHours)(benchmark::State& state) {
    int64_t encounters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CampaignWorld& world = newWorld();
        state.ResumeTiming();
        for (int h = 7; h < 20; ++h) moveOneHour(world, currentCampaign, GameTime(Day, uint32_t(h) * CentisecondsPerHour));
        encounters = world.encounters.count();
    }
    state.counters["encounters"] = double(encounters);
}

} // namespace
