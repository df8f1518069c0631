// An hour of rail and water movement on a network of the size of the real theatre: 300 places
// on a grid of rail links, 150 water nodes in a grid of their own, 40 trains under way with a
// brigade each and 20 fleets sailing across the water.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "campaign/army/formation_classes.h"
#include "campaign/world/campaign_world.h"
#include "shell/options/game_options.h"

namespace {

constexpr int PlaceColumns = 20, PlaceRows = 15, NodeColumns = 15, NodeRows = 10;
constexpr int Trains = 40, Fleets = 20;
constexpr int32_t MapUnitRaw = 65536;
const GameTime Start(500, 0);

// The ids of the grid neighbours of cell (c, r).
std::vector<uint16_t> gridLinks(int c, int r, int columns, int rows) {
    std::vector<uint16_t> links;
    if (c > 0) links.push_back(uint16_t(r * columns + c - 1));
    if (c + 1 < columns) links.push_back(uint16_t(r * columns + c + 1));
    if (r > 0) links.push_back(uint16_t((r - 1) * columns + c));
    if (r + 1 < rows) links.push_back(uint16_t((r + 1) * columns + c));
    return links;
}

void buildWorld(CampaignWorld& world) {
    for (int r = 0; r < PlaceRows; ++r)
        for (int c = 0; c < PlaceColumns; ++c) {
            auto place = std::make_unique<Facility>();
            place->position = {c * 120 * MapUnitRaw, r * 110 * MapUnitRaw};
            place->setOwner(1);
            place->railStation = 1;
            place->trainsAvailable = 2;
            const std::vector<uint16_t> links = gridLinks(c, r, PlaceColumns, PlaceRows);
            place->firstRailLink = uint16_t(world.railLinks.size());
            place->railLinkCount = uint8_t(links.size());
            world.railLinks.insert(world.railLinks.end(), links.begin(), links.end());
            world.places.append(std::move(place));
        }
    WaterNetwork& water = world.waterNetwork;
    for (int r = 0; r < NodeRows; ++r)
        for (int c = 0; c < NodeColumns; ++c) {
            auto node = std::make_unique<WaterNode>();
            node->position = {c * 160 * MapUnitRaw, r * 170 * MapUnitRaw};
            node->waterType = uint8_t(c % 3);
            const std::vector<uint16_t> links = gridLinks(c, r, NodeColumns, NodeRows);
            node->firstLink = uint16_t(water.links.size());
            node->linkCount = uint8_t(links.size());
            water.links.insert(water.links.end(), links.begin(), links.end());
            water.nodes.push_back(std::move(node));
        }

    auto* root = new SideRoot;
    root->sideNumber = 1;
    world.sides.append(root);
    Formation* army = root->createChild({}, nullptr);
    Formation* corps = army->createChild({}, nullptr);
    Formation* division = corps->createChild({}, nullptr);
    for (int i = 0; i < Trains; ++i) {
        const uint16_t from = uint16_t(i * 7 % 300), to = uint16_t((i * 7 + 150) % 300);
        Formation* brigade = division->createChild(world.places.at(from)->position, nullptr);
        auto* regiment = static_cast<Regiment*>(brigade->createChild(brigade->position, "Regiment"));
        regiment->menPresent = 800;
        brigade->setIndependent(true);
        brigade->currentOrder.destinationPlace = int16_t(to);
        world.railNetwork.planMove(world, brigade, from, to);
    }
    for (int i = 0; i < Fleets; ++i) {
        ShipMix ships;
        ships.ships[i % 4] = 3;
        Fleet::planMove(water, std::make_unique<Fleet>(ships, uint8_t(1 + i % 2)), uint16_t(i * 7 % 150),
                        uint16_t((i * 7 + 75) % 150), Start);
    }
    // The trains are made and leave; the fleets set sail.
    world.railNetwork.advance(world, Start);
    world.waterNetwork.advance(world, Start);
    world.railNetwork.advance(world, timeAfter(Start, CentisecondsPerHour));
    world.waterNetwork.advance(world, timeAfter(Start, CentisecondsPerHour));
}

void TransportHour(benchmark::State& state) {
    GameOptions options;
    gameOptions = &options;
    options.seedGenerators(1861);
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<CampaignWorld>();
        buildWorld(*world);
        size_t fleets = 0;
        for (const auto& node : world->waterNetwork.nodes) fleets += node->fleets.size();
        state.counters["trains"] = double(world->railNetwork.trains.size());
        state.counters["fleets"] = double(fleets);
        state.ResumeTiming();
        const GameTime later = timeAfter(Start, 2 * CentisecondsPerHour);
        world->railNetwork.advance(*world, later);
        world->waterNetwork.advance(*world, later);
        benchmark::DoNotOptimize(world->railNetwork.trains.size());
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    gameOptions = nullptr;
}
BENCHMARK(TransportHour)->Unit(benchmark::kMicrosecond);

} // namespace
