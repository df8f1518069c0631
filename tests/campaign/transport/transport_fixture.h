// Small rail and water networks built in code for the transport tests: places in a row with
// rail links, water nodes with links and ports, and a side's forces to carry.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/texts/names.h"
#include "framework/files/language.h"
#include "tests/campaign/world/forces_fixture.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/files/language_writer.h"

namespace transport_test {

using world_test::at;

// Places at the points, each linked by rail to the places listed for it.
inline void addRailPlaces(CampaignWorld& world, const std::vector<MapPoint>& points,
                          const std::vector<std::vector<uint16_t>>& links, uint8_t owner = 1) {
    for (size_t i = 0; i < points.size(); ++i) {
        Facility* place = world_test::addPlace(world, "Place", owner, points[i]);
        place->railStation = 1;
        place->firstRailLink = uint16_t(world.railLinks.size());
        place->railLinkCount = uint8_t(links[i].size());
        world.railLinks.insert(world.railLinks.end(), links[i].begin(), links[i].end());
    }
}

// Water nodes at the points with their links, ports and water type.
inline void addWaterNodes(CampaignWorld& world, const std::vector<MapPoint>& points,
                          const std::vector<std::vector<uint16_t>>& links, uint8_t waterType = 0) {
    WaterNetwork& water = world.waterNetwork;
    for (size_t i = 0; i < points.size(); ++i) {
        auto node = std::make_unique<WaterNode>();
        node->position = points[i];
        node->waterType = waterType;
        node->firstLink = uint16_t(water.links.size());
        node->linkCount = uint8_t(links[i].size());
        water.links.insert(water.links.end(), links[i].begin(), links[i].end());
        water.nodes.push_back(std::move(node));
    }
}

// The node's ports: the places, which learn their node.
inline void addPorts(CampaignWorld& world, uint16_t node, const std::vector<uint16_t>& places) {
    WaterNode& n = world.waterNetwork.nodeAt(node);
    n.firstPort = uint16_t(world.waterNetwork.ports.size());
    n.portCount = uint8_t(places.size());
    for (uint16_t p : places) {
        world.waterNetwork.ports.push_back(p);
        world.places.at(p)->waterNode = node;
    }
}

inline GameTime hoursAfter(const GameTime& t, double hours) {
    return timeAfter(t, int64_t(hours * CentisecondsPerHour));
}

// A data directory with the texts the networks report with.
class TransportTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        const std::map<int, std::string> texts = {
            {texts::Ok, "OK"},
            {texts::PortFallen, "%s has fallen to an enemy fleet!"},
            {texts::UnionNavyVictory, "\rA victory for the Union navy."},
            {texts::ConfederateNavyVictory, "\rA victory for the Confederate navy."},
            {texts::PortShelled, "%s has been shelled by an enemy fleet."},
            {texts::NoRailRoute, "No rail route can be found for %s."},
            {texts::TooBigForTrain, "%s is too large for any train."}};
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(texts)));
        resetLanguageForTest();
    }
};

} // namespace transport_test
