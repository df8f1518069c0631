// Small campaign worlds built in code for the tests of the places: cities and facilities at
// whole map units, states, and game options with all four store kinds kept apart.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "campaign/rules/campaign_rules.h"
#include "campaign/world/campaign_world.h"
#include "shell/options/game_options.h"

namespace world_test {

inline MapPoint at(int x, int y) { return {x * MapUnit, y * MapUnit}; }

template <class Place = Facility>
Place* addPlace(CampaignWorld& world, const char* name, uint8_t owner, MapPoint position = {}) {
    auto place = std::make_unique<Place>();
    if (name) place->placeName = name;
    place->setOwner(owner);
    place->position = position;
    Place* raw = place.get();
    world.places.append(std::move(place));
    return raw;
}

// A city of that production kind and level.
inline City* addCity(CampaignWorld& world, const char* name, uint8_t owner, uint8_t kind, uint8_t level,
                     MapPoint position = {}) {
    City* city = addPlace<City>(world, name, owner, position);
    city->production = uint8_t(level << ProductionLevelShift | kind);
    return city;
}

inline UsState* addState(CampaignWorld& world, const char* name, const char* shortName = "") {
    auto state = std::make_unique<UsState>();
    state->name = name;
    state->shortName = shortName;
    UsState* raw = state.get();
    world.states.append(std::move(state));
    return raw;
}

// Game options of a two-player game (no computer records) with every store kind apart.
class WorldOptions {
public:
    WorldOptions() {
        options.players = 2;
        options.realism[RealismSupplies].set(4);
        gameOptions = &options;
    }
    ~WorldOptions() { gameOptions = nullptr; }
    WorldOptions(const WorldOptions&) = delete;
    WorldOptions& operator=(const WorldOptions&) = delete;

    GameOptions options;
};

} // namespace world_test
