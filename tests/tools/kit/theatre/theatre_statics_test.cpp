// The committed history turned into the scenario's fixed chunks on the committed map.
#include "tools/kit/theatre/theatre_statics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Statics {
    kit::TheatreSources sources;
    kit::geo::MapProjection projection;
    kit::ScenarioStatics statics;
};

const Statics& made() {
    static const Statics all = [] {
        Statics read;
        std::string error;
        read.sources = kit::readTheatreSources(MRK_SOURCE_DIR "/data/campaign", error);
        EXPECT_EQ(error, "");
        EXPECT_TRUE(kit::geo::readProjection(MRK_SOURCE_DIR "/data/geo/projection.txt", read.projection, error)) << error;
        read.statics = kit::theatreStatics(read.sources, read.projection);
        return read;
    }();
    return all;
}

TEST(TheatreStatics, PlacesKeepTheirFieldsAndStandAtTheirProjectedPixels) {
    const auto& places = made().statics.places;
    ASSERT_EQ(places.size(), made().sources.places.size());
    const int richmondId = made().sources.placeIndex("Richmond");
    const kit::ScenarioPlace& richmond = places[size_t(richmondId)];
    kit::geo::XY pixel = kit::geo::projectPixels(made().projection, {37.541, -77.436});
    EXPECT_EQ(richmond.position.x, int32_t(std::lround(pixel.x * 65536)));
    EXPECT_EQ(richmond.position.y, int32_t(std::lround(pixel.y * 65536)));
    EXPECT_EQ(richmond.typeFlags, 0x80 | kit::WorksArsenal | kit::WorksFactory | kit::WorksWorkshops);
    EXPECT_EQ(richmond.stateId, made().sources.stateIndex("Virginia"));
    EXPECT_EQ(richmond.owner, kit::OwnerCsa);
    EXPECT_EQ(richmond.production, 2 | 40 << 2);
    EXPECT_EQ(richmond.stores[3], 40 * kit::StartingStoresPerLevel);
    EXPECT_EQ(richmond.landing, 1);
    EXPECT_EQ(richmond.waterNode, made().sources.waterNodeIndex("Richmond"));
    const kit::ScenarioPlace& sumter = places[size_t(made().sources.placeIndex("Fort Sumter"))];
    EXPECT_EQ(sumter.typeFlags, 0);
    EXPECT_EQ(sumter.owner, kit::OwnerUsa);
    EXPECT_EQ(sumter.railLinkCount, 0);
    EXPECT_EQ(sumter.firstRailLink, 0xFFFF);
    EXPECT_EQ(sumter.railStation, 0);
}

TEST(TheatreStatics, RunsOfLinksAndPortsCoverTheirTablesInOrder) {
    const auto& statics = made().statics;
    const auto rail = kit::railAdjacency(made().sources);
    size_t next = 0;
    for (size_t p = 0; p < statics.places.size(); ++p) {
        const kit::ScenarioPlace& place = statics.places[p];
        ASSERT_EQ(place.railLinkCount, rail[p].size()) << place.name;
        if (place.railLinkCount == 0) continue;
        EXPECT_EQ(place.firstRailLink, next) << place.name;
        for (size_t i = 0; i < rail[p].size(); ++i) EXPECT_EQ(statics.railLinks[next + i], rail[p][i]);
        EXPECT_EQ(place.railStation, made().sources.places[p].station) << place.name;
        next += place.railLinkCount;
    }
    EXPECT_EQ(next, statics.railLinks.size());
    size_t links = 0, ports = 0;
    for (const kit::ScenarioWaterNode& node : statics.waterNodes) {
        EXPECT_EQ(node.firstLink, links);
        EXPECT_EQ(node.firstPort, ports);
        for (size_t i = 0; i < node.portCount; ++i)
            EXPECT_EQ(statics.places[statics.waterPorts[ports + i]].waterNode, &node - statics.waterNodes.data());
        links += node.linkCount;
        ports += node.portCount;
    }
    EXPECT_EQ(links, statics.waterLinks.size());
    EXPECT_EQ(ports, statics.waterPorts.size());
    // Every record goes into its chunk: 37 bytes and a counted name a place.
    size_t bytes = 4;
    for (const kit::ScenarioPlace& place : statics.places) bytes += 37 + 1 + place.name.size();
    EXPECT_EQ(kit::encodePlacesChunk(statics.places).size(), bytes);
}

} // namespace
