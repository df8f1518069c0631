#include "tools/kit/theatre/theatre_statics.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

ScenarioPoint mapPoint(const geo::MapProjection& projection, double latitude, double longitude) {
    geo::XY pixel = geo::projectPixels(projection, {latitude, longitude});
    return {int32_t(std::lround(pixel.x * 65536.0)), int32_t(std::lround(pixel.y * 65536.0))};
}

// Runs of a table: each item's first index and count, the table the runs laid end to end.
template <class Record>
void layRuns(const std::vector<std::vector<int>>& runs, std::vector<uint16_t>& table, std::vector<Record>& records,
             uint16_t Record::*first, uint8_t Record::*count, bool noneWhenEmpty) {
    for (size_t i = 0; i < runs.size(); ++i) {
        records[i].*first = runs[i].empty() && noneWhenEmpty ? uint16_t(0xFFFF) : uint16_t(table.size());
        records[i].*count = uint8_t(runs[i].size());
        for (int target : runs[i]) table.push_back(uint16_t(target));
    }
}

} // namespace

ScenarioStatics theatreStatics(const TheatreSources& sources, const geo::MapProjection& projection) {
    ScenarioStatics statics;
    for (const StateSource& state : sources.states) {
        ScenarioState record;
        record.position = mapPoint(projection, state.latitude, state.longitude);
        record.nextRegiment = state.nextRegiment;
        record.name = state.name;
        record.shortName = state.shortName;
        record.hasLabelPoints = state.label.given || state.wholeMapLabel.given;
        record.labelPoint = state.label.given ? mapPoint(projection, state.label.latitude, state.label.longitude) : record.position;
        record.wholeMapLabelPoint = state.wholeMapLabel.given
                                        ? mapPoint(projection, state.wholeMapLabel.latitude, state.wholeMapLabel.longitude)
                                        : record.position;
        statics.states.push_back(record);
    }
    const auto railRuns = railAdjacency(sources);
    for (size_t p = 0; p < sources.places.size(); ++p) {
        const PlaceSource& place = sources.places[p];
        ScenarioPlace record;
        record.position = mapPoint(projection, place.latitude, place.longitude);
        record.typeFlags = uint16_t(place.works | (isCityKind(place.kind) ? 0x80 : 0));
        record.stateId = uint8_t(place.state);
        record.owner = place.owner;
        record.fortification = place.fortification;
        const uint8_t station = railRuns[p].empty() ? 0 : place.station;
        record.railStation = station;
        record.trainsAvailable = station;
        record.landing = place.waterNode == NoIndex ? 0 : 1;
        record.waterNode = place.waterNode == NoIndex ? uint16_t(0xFFFF) : uint16_t(place.waterNode);
        record.objectiveValue = place.objectiveValue;
        if (isCityKind(place.kind)) {
            record.production = uint8_t(place.productionKind | (place.productionLevel << 2));
            std::fill(std::begin(record.stores), std::end(record.stores),
                      uint16_t(place.productionLevel * StartingStoresPerLevel));
        }
        record.name = place.name;
        statics.places.push_back(record);
    }
    layRuns(railRuns, statics.railLinks, statics.places, &ScenarioPlace::firstRailLink, &ScenarioPlace::railLinkCount,
            true);
    for (const WaterNodeSource& node : sources.waterNodes) {
        ScenarioWaterNode record;
        record.position = mapPoint(projection, node.latitude, node.longitude);
        std::copy(node.ships.begin(), node.ships.end(), record.ships);
        record.owner = node.owner;
        record.waterType = node.water;
        statics.waterNodes.push_back(record);
    }
    layRuns(portsByNode(sources), statics.waterPorts, statics.waterNodes, &ScenarioWaterNode::firstPort,
            &ScenarioWaterNode::portCount, false);
    layRuns(waterAdjacency(sources), statics.waterLinks, statics.waterNodes, &ScenarioWaterNode::firstLink,
            &ScenarioWaterNode::linkCount, false);
    return statics;
}

std::vector<geo::LatLon> placeLandmarks(const TheatreSources& sources) {
    std::vector<geo::LatLon> landmarks;
    for (const PlaceSource& place : sources.places) landmarks.push_back({place.latitude, place.longitude});
    return landmarks;
}

} // namespace kit
