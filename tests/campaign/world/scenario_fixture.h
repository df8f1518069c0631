// A small scenario built in code: two states, five places with owners, values, production,
// rail links and landings, three water nodes in a chain with their ports and, for the whole
// scenario, both sides' forces with a garrison, a besieger, stores and a build order. The
// tests of the world and of the campaign game build it, and the campaign's scenario reader
// builds it in their place.
#pragma once
#include "campaign/world/campaign_world.h"
#include "tests/campaign/world/forces_fixture.h"

namespace world_test {

// Place ids of the small scenario.
enum SmallPlace : uint16_t { Richmond, Cincinnati, FortMonroe, Norfolk, Manassas, SmallPlaceCount };

inline void addWaterNode(CampaignWorld& world, MapPoint at, std::initializer_list<uint16_t> links,
                         std::initializer_list<uint16_t> ports) {
    auto node = std::make_unique<WaterNode>();
    node->position = at;
    node->firstLink = uint16_t(world.waterNetwork.links.size());
    node->linkCount = uint8_t(links.size());
    world.waterNetwork.links.insert(world.waterNetwork.links.end(), links);
    node->firstPort = uint16_t(world.waterNetwork.ports.size());
    node->portCount = uint8_t(ports.size());
    world.waterNetwork.ports.insert(world.waterNetwork.ports.end(), ports);
    world.waterNetwork.nodes.push_back(std::move(node));
}

// An order at the back of the queue, as a saved game brings it back.
inline void queueBuildOrder(CampaignWorld& world, uint8_t kind, uint8_t days, uint8_t amount, Facility* place) {
    auto order = std::make_unique<BuildOrder>();
    order->kind = kind;
    order->daysLeft = days;
    order->amount = amount;
    order->place = place;
    world.buildQueue.append(std::move(order));
}

// The fixed parts: USA 24 objective points (Cincinnati, Fort Monroe, and Norfolk, which nobody
// holds), CSA 16.
inline void buildSmallStatics(CampaignWorld& world) {
    addState(world, "Virginia", "Va.");
    addState(world, "Ohio");
    City* richmond = addCity(world, "Richmond", 2, 0, 5, at(1500, 800));
    richmond->objectiveValue = 16;
    richmond->stateId = 0;
    richmond->landing = 1;
    richmond->railLinkCount = 1;
    richmond->firstRailLink = 0;
    City* cincinnati = addCity(world, "Cincinnati", 1, 1, 3, at(1000, 400));
    cincinnati->objectiveValue = 14;
    cincinnati->stateId = 1;
    cincinnati->landing = 1;
    Facility* fort = addPlace(world, "Fort Monroe", 1, at(1700, 850));
    fort->objectiveValue = 5;
    fort->typeFlags = PlaceDepot;
    fort->landing = 1;
    fort->landingExtra = 9;
    fort->railStation = 2;
    fort->trainsAvailable = 1;
    City* norfolk = addCity(world, "Norfolk", 0, 2, 1, at(1690, 880));
    norfolk->objectiveValue = 5;
    norfolk->landingExtra = 4;
    Facility* manassas = addPlace(world, "Manassas", 2, at(1450, 700));
    manassas->railStation = 1;
    manassas->railLinkCount = 1;
    manassas->firstRailLink = 1;
    world.railLinks = {Manassas, Richmond};
    addWaterNode(world, at(1600, 820), {1}, {Richmond, Norfolk});
    addWaterNode(world, at(1650, 860), {0, 2}, {FortMonroe});
    addWaterNode(world, at(1000, 420), {1}, {Cincinnati});
}

// The changing parts on the fixed ones.
inline void addSmallForces(CampaignWorld& world) {
    auto* richmond = static_cast<City*>(world.places.at(Richmond));
    auto* cincinnati = static_cast<City*>(world.places.at(Cincinnati));
    Facility* fort = world.places.at(FortMonroe);
    Facility* norfolk = world.places.at(Norfolk);
    richmond->cityStores.set(400, 300, 200, 100);
    cincinnati->cityStores.set(1000, 0, 0, 1001);
    world.waterNetwork.nodes[0]->ships.ships[0] = 3;
    world.waterNetwork.nodes[0]->owner = 2;
    Forces north = addForces(world.sides, 1, {at(1000, 410), at(1680, 870)});
    Forces south = addForces(world.sides, 2, {at(1500, 800), at(1460, 700)});
    army_test::giveGeneral(world.sides, north.army, "Union general", 1)->ratings[3] = 60;
    army_test::giveGeneral(world.sides, south.army, "Southern general", 2)->ratings[3] = 70;
    // The second southern brigade holds Richmond; the second northern one besieges Norfolk.
    south.brigades[0]->setIndependent(true);
    attachToPlace(richmond, south.brigades[0], AttachedGarrison);
    north.brigades[1]->setIndependent(true);
    attachToPlace(norfolk, north.brigades[1], AttachedBesieging);
    queueBuildOrder(world, 17, 5, 1, fort);
}

inline void buildSmallScenario(CampaignWorld& world, bool whole) {
    buildSmallStatics(world);
    if (whole) addSmallForces(world);
}

} // namespace world_test
