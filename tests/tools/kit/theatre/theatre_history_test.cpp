// The committed history of the April 1861 campaign (data/campaign) read by the data kit, and
// checked as a student of the war and the game's readers would check it.
#include "tools/kit/theatre/theatre_sources.h"

#include "tools/kit/geo/geo_shapes.h"
#include "tools/kit/geo/map_projection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

using kit::FormationSource;
using kit::TheatreSources;

// A rail link shorter than this would cost nothing to travel; one longer than this is no
// line of 1861 without a station we should have listed.
constexpr double ShortestRailKm = 5;
constexpr double LongestRailKm = 160;
// Water links run along coasts and rivers between the places that matter.
constexpr double ShortestWaterKm = 3;
constexpr double LongestWaterKm = 300;
// A port lies on its node's water.
constexpr double FarthestPortKm = 30;

const TheatreSources& history() {
    static const TheatreSources sources = [] {
        std::string error;
        TheatreSources read = kit::readTheatreSources(MRK_SOURCE_DIR "/data/campaign", error);
        EXPECT_EQ(error, "");
        return read;
    }();
    return sources;
}

// The map's projection and the states' outlines of 1861, from data/geo.
struct MapGeography {
    kit::geo::MapProjection projection;
    std::vector<kit::geo::GeoShape> states;
};

const MapGeography& geography() {
    static const MapGeography map = [] {
        MapGeography read;
        std::string error;
        EXPECT_TRUE(kit::geo::readProjection(MRK_SOURCE_DIR "/data/geo/projection.txt", read.projection, error)) << error;
        read.states = kit::geo::readGeoShapes(MRK_SOURCE_DIR "/data/geo/states.txt", {{"state"}, 3}, error);
        EXPECT_EQ(error, "");
        return read;
    }();
    return map;
}

bool onMap(double latitude, double longitude) {
    const auto& projection = geography().projection;
    kit::geo::XY pixel = kit::geo::projectPixels(projection, {latitude, longitude});
    return pixel.x >= 0 && pixel.y >= 0 && pixel.x < projection.width && pixel.y < projection.height;
}

double placeDistanceKm(int a, int b) {
    const auto& p = history().places[size_t(a)];
    const auto& q = history().places[size_t(b)];
    return kit::greatCircleKm(p.latitude, p.longitude, q.latitude, q.longitude);
}

std::vector<const FormationSource*> regimentsOf(const kit::OrderOfBattleSource& side) {
    std::vector<const FormationSource*> regiments;
    for (const FormationSource& army : side.armies) kit::collectRegiments(army, regiments);
    return regiments;
}

TEST(TheatreHistory, StatesStandWhereTheOpponentSendsItsNewCommands) {
    const auto& states = history().states;
    ASSERT_GE(states.size(), 19u);
    EXPECT_EQ(states[5].name, "Mississippi");
    EXPECT_EQ(states[8].name, "Kanawah");
    EXPECT_EQ(states[9].name, "Delaware");
    EXPECT_EQ(states[16].name, "Texas");
    EXPECT_EQ(states[18].name, "Georgia");
    // Every capital inside the theatre is a place (the reader ties each to its state).
    int capitals = 0;
    for (const auto& state : states) capitals += state.capital != kit::NoIndex;
    EXPECT_EQ(capitals, 28);  // the states on the map less Massachusetts and Texas: Boston and Austin lie off it
    EXPECT_EQ(history().places[size_t(states[0].capital)].name, "Richmond");
}

TEST(TheatreHistory, EveryCityOfTheCensusOnTheMapIsAPlace) {
    int inside = 0;
    for (const auto& city : history().census) {
        if (!onMap(city.latitude, city.longitude)) continue;
        ++inside;
        int place = history().placeIndex(city.name);
        ASSERT_NE(place, kit::NoIndex) << city.name;
        const auto& found = history().places[size_t(place)];
        EXPECT_EQ(history().states[size_t(found.state)].name, city.state) << city.name;
        EXPECT_TRUE(kit::isCityKind(found.kind)) << city.name;
        EXPECT_LT(kit::greatCircleKm(found.latitude, found.longitude, city.latitude, city.longitude), 2) << city.name;
    }
    EXPECT_GE(inside, 60);
}

TEST(TheatreHistory, PlacesAndStatesLieOnTheMapInTheirOwnStates) {
    // The outlines leave out Ship Island, a sand bar off the Mississippi coast.
    const std::set<std::string> islands = {"Ship Island"};
    for (const auto& place : history().places) {
        EXPECT_TRUE(onMap(place.latitude, place.longitude)) << place.name;
        if (islands.count(place.name)) continue;
        EXPECT_EQ(kit::geo::stateAt(geography().states, {place.latitude, place.longitude}),
                  history().states[size_t(place.state)].name)
            << place.name;
    }
    for (const auto& state : history().states) {
        if (!state.onMap) {
            EXPECT_FALSE(onMap(state.latitude, state.longitude)) << state.name;
            continue;
        }
        EXPECT_EQ(kit::geo::stateAt(geography().states, {state.latitude, state.longitude}), state.name);
    }
    for (const auto& node : history().waterNodes) EXPECT_TRUE(onMap(node.latitude, node.longitude)) << node.name;
}

// Rail and water steps cost (octagonal map distance / 1.875 units, truncated) times a time: a
// link shorter than 1.875 map units would cost nothing.
double octagonalUnits(double latitude1, double longitude1, double latitude2, double longitude2) {
    const auto& projection = geography().projection;
    kit::geo::XY a = kit::geo::projectPixels(projection, {latitude1, longitude1});
    kit::geo::XY b = kit::geo::projectPixels(projection, {latitude2, longitude2});
    double dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    return std::max(dx, dy) + std::min(dx, dy) / 2;
}

TEST(TheatreHistory, EveryLinkCostsSomethingOnTheMap) {
    constexpr double CostStep = 1.875;
    for (const auto& line : history().railLines)
        for (size_t i = 1; i < line.places.size(); ++i) {
            const auto& a = history().places[size_t(line.places[i - 1])];
            const auto& b = history().places[size_t(line.places[i])];
            EXPECT_GE(octagonalUnits(a.latitude, a.longitude, b.latitude, b.longitude), CostStep) << a.name << " - " << b.name;
        }
    for (const auto& link : history().waterLinks) {
        const auto& a = history().waterNodes[size_t(link[0])];
        const auto& b = history().waterNodes[size_t(link[1])];
        EXPECT_GE(octagonalUnits(a.latitude, a.longitude, b.latitude, b.longitude), CostStep) << a.name << " - " << b.name;
    }
}

TEST(TheatreHistory, SidesHoldWhatTheyHeldOnTwelveApril1861) {
    const std::set<std::string> confederacy = {"Virginia", "North Carolina", "South Carolina", "Georgia",
                                               "Florida",  "Alabama",        "Mississippi",    "Louisiana",
                                               "Texas",    "Arkansas",       "Tennessee"};
    const std::map<std::string, uint8_t> held = {{"Maryland", kit::OwnerUsa}, {"Delaware", kit::OwnerUsa},
                                                 {"Missouri", kit::OwnerUsa}, {"Kanawah", kit::OwnerUsa},
                                                 {"Kentucky", kit::OwnerNone}};
    for (const auto& state : history().states) {
        if (confederacy.count(state.name)) EXPECT_EQ(state.owner, kit::OwnerCsa) << state.name;
        else if (held.count(state.name)) EXPECT_EQ(state.owner, held.at(state.name)) << state.name;
        else EXPECT_EQ(state.owner, kit::OwnerUsa) << state.name;
    }
    const std::set<std::string> unionForts = {"Fort Sumter", "Fort Pickens", "Fort Monroe"};
    for (const auto& place : history().places) {
        uint8_t stateOwner = history().states[size_t(place.state)].owner;
        if (unionForts.count(place.name)) EXPECT_EQ(place.owner, kit::OwnerUsa) << place.name;
        else EXPECT_EQ(place.owner, stateOwner) << place.name << " is held as its state";
    }
}

TEST(TheatreHistory, RailLinksJoinNeighboursAtTheDistancesOfTheirLines) {
    const auto links = kit::railAdjacency(history());
    for (const auto& line : history().railLines)
        for (size_t i = 1; i < line.places.size(); ++i) {
            double km = placeDistanceKm(line.places[i - 1], line.places[i]);
            EXPECT_GE(km, ShortestRailKm) << line.company << ": " << history().places[size_t(line.places[i])].name;
            EXPECT_LE(km, LongestRailKm) << line.company << ": " << history().places[size_t(line.places[i])].name;
        }
    for (size_t p = 0; p < links.size(); ++p) {
        const auto& place = history().places[p];
        EXPECT_EQ(links[p].empty(), place.station == 0) << place.name << ": a station is on a railway, and back";
        for (int q : links[p]) {
            const auto& back = links[size_t(q)];
            EXPECT_NE(std::find(back.begin(), back.end(), int(p)), back.end()) << place.name << " links both ways";
        }
    }
}

TEST(TheatreHistory, PortsLieOnWaterNodesThatTheNetworkReaches) {
    const auto& nodes = history().waterNodes;
    for (const auto& link : history().waterLinks) {
        const auto& a = nodes[size_t(link[0])];
        const auto& b = nodes[size_t(link[1])];
        double km = kit::greatCircleKm(a.latitude, a.longitude, b.latitude, b.longitude);
        EXPECT_GE(km, ShortestWaterKm) << a.name << " - " << b.name;
        EXPECT_LE(km, LongestWaterKm) << a.name << " - " << b.name;
    }
    const auto links = kit::waterAdjacency(history());
    for (size_t n = 0; n < nodes.size(); ++n) EXPECT_FALSE(links[n].empty()) << nodes[n].name << " is linked";
    int ports = 0;
    for (const auto& place : history().places) {
        if (place.waterNode == kit::NoIndex) continue;
        ++ports;
        const auto& node = nodes[size_t(place.waterNode)];
        EXPECT_LE(kit::greatCircleKm(place.latitude, place.longitude, node.latitude, node.longitude), FarthestPortKm)
            << place.name;
    }
    EXPECT_GE(ports, 80);
    // The rivers the war was fought on are in the network.
    for (const char* name : {"New Orleans", "Vicksburg", "Memphis", "Cairo", "St. Louis", "Paducah", "Fort Henry",
                             "Fort Donelson", "Nashville", "Louisville", "Cincinnati", "Pittsburgh", "Washington",
                             "Richmond", "Fredericksburg", "York River", "Pamlico Sound", "Albemarle Sound"})
        EXPECT_NE(history().waterNodeIndex(name), kit::NoIndex) << name;
}

TEST(TheatreHistory, OrdersOfBattleFillTheirArmySlotsAndMakeAContest) {
    // Three armies a side: the computer opponent's new commands take the slots after them.
    EXPECT_EQ(history().union1861.armies.size(), 3u);
    EXPECT_EQ(history().confederacy1861.armies.size(), 3u);
    long men[2] = {0, 0};
    int side = 0;
    std::set<std::string> generals;
    for (const auto* oob : {&history().union1861, &history().confederacy1861}) {
        for (const FormationSource* regiment : regimentsOf(*oob)) {
            men[side] += regiment->men;
            EXPECT_GT(regiment->men, 0) << regiment->name;
            EXPECT_LE(regiment->grade, 3) << regiment->name;
        }
        for (const auto& general : oob->unassigned) EXPECT_TRUE(generals.insert(general.name).second) << general.name;
        ++side;
    }
    EXPECT_LT(double(men[0]) / double(men[1]), 1.5) << "the Union's " << men[0] << " against " << men[1];
    EXPECT_LT(double(men[1]) / double(men[0]), 1.5) << "the Confederacy's " << men[1] << " against " << men[0];
}

TEST(TheatreHistory, NextRegimentNumbersFollowTheRegimentsHeld) {
    std::map<int, int> highest;
    for (const auto* oob : {&history().union1861, &history().confederacy1861})
        for (const FormationSource* regiment : regimentsOf(*oob))
            if (regiment->state != kit::NoIndex) highest[regiment->state] = std::max(highest[regiment->state], regiment->number);
    for (size_t s = 0; s < history().states.size(); ++s)
        EXPECT_EQ(history().states[s].nextRegiment, highest[int(s)] + 1) << history().states[s].name;
    EXPECT_EQ(history().states[size_t(history().stateIndex("Virginia"))].nextRegiment, 60);
    EXPECT_EQ(history().states[size_t(history().stateIndex("Delaware"))].nextRegiment, 1);
}

int formationCount(const FormationSource& formation) {
    int count = 1;
    for (const FormationSource& child : formation.children) count += formationCount(child);
    return count;
}

TEST(TheatreHistory, CountsFitTheFieldsOfTheScenarioChunks) {
    EXPECT_LE(history().states.size(), kit::MaxStates);
    EXPECT_LE(history().places.size(), kit::MaxPlaces);
    EXPECT_LE(history().waterNodes.size(), kit::MaxWaterNodes);
    for (const auto& links : kit::railAdjacency(history())) EXPECT_LE(links.size(), kit::MaxLinksOfOne);
    for (const auto& links : kit::waterAdjacency(history())) EXPECT_LE(links.size(), kit::MaxLinksOfOne);
    for (const auto& ports : kit::portsByNode(history())) EXPECT_LE(ports.size(), kit::MaxLinksOfOne);
    for (const auto* oob : {&history().union1861, &history().confederacy1861}) {
        EXPECT_LE(oob->unassigned.size(), 255u);
        int nodes = 2;  // the two side roots
        for (const FormationSource& army : oob->armies) nodes += formationCount(army);
        EXPECT_LE(nodes, 65535);
    }
    for (const auto& state : history().states) EXPECT_LE(state.nextRegiment, 255);
}

TEST(TheatreHistory, GreatCircleDistancesAreTheEarths) {
    // Washington to Richmond, about 100 miles as the crow flies.
    EXPECT_NEAR(kit::greatCircleKm(38.895, -77.036, 37.541, -77.436), 154, 2);
    EXPECT_NEAR(kit::greatCircleKm(0, 0, 0, 1), 111.2, 0.1);
    EXPECT_EQ(kit::greatCircleKm(30, -90, 30, -90), 0);
}

} // namespace
