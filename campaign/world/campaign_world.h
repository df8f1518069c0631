// The campaign's world, as far as its side trees, its places and its states. The world owns
// its places and states; a place id is the index of the place in the place table, and ids
// (never pointers) are what orders, link messages and game files carry.
// Partial: the terrain grid, the pending encounters and the daily rules come with the rest of
// the world object.
#pragma once
#include <cstdint>
#include <vector>

#include "campaign/army/side_list.h"
#include "campaign/transport/rail_network.h"
#include "campaign/transport/water_network.h"
#include "campaign/world/build_queue.h"
#include "campaign/world/facility.h"
#include "campaign/world/id_array.h"
#include "campaign/world/us_state.h"

// The world's places by id, as the formations' saved links see them too.
class PlaceIdTable final : public IdArray<Facility>, public PlaceTable {
public:
    uint16_t indexOf(const Facility* place) const override { return IdArray<Facility>::indexOf(place); }
    Facility* placeAt(uint16_t index) const override { return find(index); }
};

class CampaignWorld {
public:
    // No sides, places or states.
    CampaignWorld() = default;
    // The places and states go first, the side trees last.
    ~CampaignWorld();
    CampaignWorld(const CampaignWorld&) = delete;
    CampaignWorld& operator=(const CampaignWorld&) = delete;

    // Destroys every place and empties the table. Every link of a formation to a place (held,
    // besieged, halted at or aimed at by the computer opponent) is dropped first, so none is
    // left pointing at a freed place; links saved as ids are kept. The build orders go too.
    void freePlaces();
    // Destroys every state and empties the table.
    void freeStates() { states.clear(); }

    SideList sides;
    PlaceIdTable places;
    std::vector<uint16_t> railLinks;  // place ids; each place names a run
    IdArray<UsState> states;
    BuildQueue buildQueue;
    RailNetwork railNetwork;
    WaterNetwork waterNetwork;
};
