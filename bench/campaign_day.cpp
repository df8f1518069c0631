// A campaign day's world rules on a world of the size of the real one, 300 places and 2,000
// regiments in 400 brigades: the day's preparations (build queue, production, upkeep, enemy
// spotting, water) and the supply, morale, fatigue and attrition pass, with every realism
// setting at its highest.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "campaign/army/formation_classes.h"
#include "campaign/world/campaign_world.h"
#include "shell/options/game_options.h"
#include "tools/kit/files/terrain_writer.h"

#include "scratch_data_dir.h"

namespace {

constexpr int Places = 300;
constexpr int ArmiesPerSide = 5, CorpsPerArmy = 2, DivisionsPerCorps = 2, BrigadesPerDivision = 5,
              RegimentsPerBrigade = 5;
constexpr int32_t MapUnitRaw = 65536;
constexpr int MapWidth = 2400, MapHeight = 1700;

uint32_t nextRandom(uint32_t& seed) { return (seed = seed * 1103515245 + 12345) >> 8; }

MapPoint somewhere(uint32_t& seed) {
    return {int32_t(nextRandom(seed) % MapWidth) * MapUnitRaw, int32_t(nextRandom(seed) % MapHeight) * MapUnitRaw};
}

// Enough long build orders for the queue to count down every day.
void fillQueue(CampaignWorld& world) {
    for (int i = 0; i < 60; ++i) {
        auto order = std::make_unique<BuildOrder>();
        order->kind = 17;
        order->daysLeft = 250;
        order->amount = 1;
        order->place = world.places.at(i * 5);
        world.buildQueue.append(std::move(order));
    }
}

void buildWorld(CampaignWorld& world) {
    uint32_t seed = 1861;
    std::vector<uint8_t> codes(size_t(MapWidth / 5) * (MapHeight / 5));
    for (uint8_t& c : codes) c = uint8_t(3 + nextRandom(seed) % 7);
    std::filesystem::create_directories("art");
    writeHostFile("art/terrmap.ter", kit::writeTerrainFile(kit::encodeTerrain(MapWidth / 5, MapHeight / 5, codes)));
    world.loadTerrain();

    for (int i = 0; i < Places; ++i) {
        std::unique_ptr<Facility> place;
        if (i % 3 == 0) {
            auto city = std::make_unique<City>();
            city->production = uint8_t((i % 40 + 1) << ProductionLevelShift | i % 4);
            place = std::move(city);
        } else {
            place = std::make_unique<Facility>();
        }
        place->placeName = "Place " + std::to_string(i);
        place->position = somewhere(seed);
        place->setOwner(uint8_t(1 + i % 2));
        place->objectiveValue = uint8_t(i % 20);
        if (i % 4 == 0) place->typeFlags |= PlaceDepot;
        if (i % 5 == 0) {
            place->railLinkCount = 1;
            place->firstRailLink = uint16_t(world.railLinks.size());
            world.railLinks.push_back(uint16_t((i + 5) % Places));
        }
        world.places.append(std::move(place));
    }
    fillQueue(world);

    for (uint8_t side = 1; side <= 2; ++side) {
        auto* root = new SideRoot;
        root->sideNumber = side;
        world.sides.append(root);
        for (int a = 0; a < ArmiesPerSide; ++a) {
            Formation* army = root->createChild(somewhere(seed), nullptr);
            for (int c = 0; c < CorpsPerArmy; ++c) {
                Formation* corps = army->createChild(army->position, nullptr);
                for (int d = 0; d < DivisionsPerCorps; ++d) {
                    Formation* division = corps->createChild(corps->position, nullptr);
                    for (int b = 0; b < BrigadesPerDivision; ++b) {
                        Formation* brigade = division->createChild(somewhere(seed), nullptr);
                        brigade->currentOrder.type = OrderType(nextRandom(seed) % OrderTypeCount);
                        for (int r = 0; r < RegimentsPerBrigade; ++r) {
                            auto* regiment = static_cast<Regiment*>(brigade->createChild(brigade->position, "Regiment"));
                            regiment->type = regimentType(uint8_t(r % 3), uint8_t(r % 4));
                            regiment->menPresent = uint16_t(600 + nextRandom(seed) % 400);
                            regiment->menAbsent = uint16_t(nextRandom(seed) % 200);
                            regiment->fatigue = uint8_t(nextRandom(seed));
                            regiment->morale = uint8_t(nextRandom(seed));
                        }
                    }
                }
            }
        }
    }
}

class CampaignDay : public benchmark::Fixture {
public:
    void SetUp(::benchmark::State&) override {
        dir_ = std::make_unique<ScratchDataDir>();
        options_ = std::make_unique<GameOptions>();
        gameOptions = options_.get();
        options_->players = 1;
        options_->ownSide = 1;
        options_->seedGenerators(1861);
        for (auto& r : options_->realism) r.set(4);
        world_ = std::make_unique<CampaignWorld>();
        buildWorld(*world_);
    }
    void TearDown(::benchmark::State&) override {
        world_.reset();
        gameOptions = nullptr;
        options_.reset();
        dir_.reset();
    }

protected:
    std::unique_ptr<GameOptions> options_;
    std::unique_ptr<CampaignWorld> world_;
    std::unique_ptr<ScratchDataDir> dir_;
};

BENCHMARK_F(CampaignDay, PrepareDayAndDailyPass)(benchmark::State& state) {
    GameTime now(600, 7 * 360000);
    for (auto _ : state) {
        world_->prepareDay(now, [](const char*, const char*) {}, nullptr);
        world_->dailyPass(7);
        now.day = uint16_t(now.day + 1);
        if (world_->buildQueue.count() < 60) {
            state.PauseTiming();
            world_->buildQueue.clear();
            fillQueue(*world_);
            state.ResumeTiming();
        }
    }
}

} // namespace
