// Scenario files for the tests: a world built in code, written as the data kit and the game's
// writers write "gamedata\start.cam": the kit's fixed chunks from the world's states, places,
// rail links and water network, then the order of battle and the changing chunks.
#pragma once
#include <string>

#include "campaign/files/world_chunks.h"
#include "campaign/world/campaign_world.h"
#include "framework/files/chunk_file.h"
#include "tools/kit/files/scenario_writer.h"

namespace files_test {

inline kit::ScenarioPoint kitPoint(const MapPoint& p) { return {p.x, p.y}; }

inline kit::ScenarioStatics staticsOf(const CampaignWorld& world) {
    kit::ScenarioStatics s;
    for (const auto& state : world.states)
        s.states.push_back({kitPoint(state->position), state->recordByte, state->nextRegimentNumber, state->name,
                            state->shortName, state->hasLabelPoints, kitPoint(state->labelPoint),
                            kitPoint(state->wholeMapLabelPoint)});
    for (const auto& p : world.places) {
        kit::ScenarioPlace k;
        k.position = kitPoint(p->position);
        k.supplier = p->supplierId;
        k.typeFlags = p->typeFlags;
        k.stateId = p->stateId;
        k.owner = p->owner();
        k.fortification = p->fortification();
        k.reserve = p->reserve;
        k.railStation = p->railStation;
        k.trainsAvailable = p->trainsAvailable;
        k.railLinkCount = p->railLinkCount;
        k.firstRailLink = p->firstRailLink;
        k.landing = p->landing;
        k.landingExtra = p->landingExtra;
        k.productionBonus = p->productionBonus;
        k.waterNode = p->waterNode;
        k.objectiveValue = p->objectiveValue;
        if (const City* city = const_cast<Facility&>(*p).asCity()) {
            for (int i = 0; i < 4; ++i) k.stores[i] = city->cityStores.amount[i];
            k.production = city->production;
        }
        k.name = p->placeName;
        s.places.push_back(k);
    }
    s.railLinks = world.railLinks;
    s.waterPorts = world.waterNetwork.ports;
    s.waterLinks = world.waterNetwork.links;
    for (const auto& n : world.waterNetwork.nodes) {
        kit::ScenarioWaterNode k;
        k.position = kitPoint(n->position);
        for (int i = 0; i < 4; ++i) k.ships[i] = n->ships.ships[i];
        k.owner = n->owner;
        k.waterType = n->waterType;
        k.linkCount = n->linkCount;
        k.firstLink = n->firstLink;
        k.portCount = n->portCount;
        k.firstPort = n->firstPort;
        s.waterNodes.push_back(k);
    }
    return s;
}

// A type-1 file: the fixed chunks of the statics, then the world's order of battle and
// changing chunks (header flags 0: no DWLD or DRAL).
inline void writeScenarioFile(const std::string& path, const kit::ScenarioStatics& statics,
                              const CampaignWorld& world) {
    ChunkWriter writer(path.c_str(), CampaignScenarioFile, kit::ScenarioDescription, 0, kit::ScenarioCapacity);
    kit::writeScenarioStatics(writer, statics);
    writeScenarioWorldChunks(writer, world);
    writer.close();
}

inline void writeScenarioFile(const std::string& path, const CampaignWorld& world) {
    writeScenarioFile(path, staticsOf(world), world);
}

} // namespace files_test
