// The route markers of a transport order drawn headless through the map view into an image
// and read back pixel by pixel; the picture is also left as a PNG in the test temp directory.
#include "campaign/screens/route_markers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/army/formation.h"
#include "campaign/screens/map_view.h"
#include "framework/graphics/viewport.h"
#include "platform/headless/png_writer.h"
#include "tests/campaign/transport/transport_fixture.h"

using namespace transport_test;

namespace {

constexpr int W = 120, H = 80;
constexpr uint8_t Marker = 255, Line = 23;

class RouteMarkers : public ::testing::Test {
protected:
    RouteMarkers() {
        // Stations at (30, 40), (50, 40) and (80, 40); the brigade at (20, 60).
        addRailPlaces(world, {at(30, 40), at(50, 40), at(80, 40)}, {{1}, {0, 2}, {1}});
        forces = world_test::addForces(world.sides, 1, {at(20, 60)});
        state.world = &world;
        state.view = &view;
        state.markers = &markers;
        state.selected = forces.brigades[0];
        state.transport = TransportRail;
        view.world = &world;
    }
    void draw() {
        image = std::make_unique<OwnedViewport>(Point(W, H));
        image->clear(0);
        for (OrderMarker* m = markers.head; m; m = m->next) view.addItem(m);
        view.drawItems(*image);
        std::vector<uint8_t> rgb;
        for (int i = 0; i < W * H; ++i) {
            const uint8_t c = image->image->pixels[i];
            rgb.insert(rgb.end(), {c, c == Line ? uint8_t(0) : c, c == Line ? uint8_t(0) : c});
        }
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        platform::writePng(::testing::TempDir() + "route_markers_" + name + ".png", W, H, rgb.data());
    }
    uint8_t px(int x, int y) const { return image->image->pixels[y * W + x]; }
    int count(uint8_t colour) const {
        int n = 0;
        for (int i = 0; i < W * H; ++i) n += image->image->pixels[i] == colour;
        return n;
    }

    world_test::WorldOptions options;
    CampaignWorld world;
    world_test::Forces forces;
    MapView view{MapDetailView, {}, Point(W, H)};
    OrderMarkerList markers;
    TransportOrderState state;
    std::unique_ptr<OwnedViewport> image;
};

TEST_F(RouteMarkers, ARailOrderShowsItsStationDestinationAndRoute) {
    updateTransportMarkers(state);
    EXPECT_EQ(state.startPlace, 0);
    ASSERT_TRUE(state.start && state.destination);
    EXPECT_EQ(view.redrawRequested, 1);
    state.endPlace = 2;
    ASSERT_EQ(railRoute(world, 0, 2, 1, &state.labels), 1);
    state.routeState = RouteFound;
    draw();
    EXPECT_EQ(px(28, 38), Marker);  // the station's square
    EXPECT_EQ(px(25, 50), Line);    // from the brigade to the station
    EXPECT_EQ(px(20, 56), Line);    // the cross on the brigade
    EXPECT_EQ(px(16, 60), Line);
    EXPECT_EQ(px(78, 38), Marker);  // the end place's square in the route's colour
    EXPECT_EQ(px(40, 40), Marker);  // the rail route between the stations
    EXPECT_EQ(px(65, 40), Marker);

    state.markersVisible = false;
    draw();
    EXPECT_EQ(count(Marker) + count(Line), 0);
}

TEST_F(RouteMarkers, RoadOrdersGetNoMarkersAndFarStationsNoStartMarker) {
    updateTransportMarkers(state);
    EXPECT_NE(markers.head, nullptr);
    state.transport = TransportRoad;
    updateTransportMarkers(state);
    EXPECT_EQ(markers.head, nullptr);
    EXPECT_EQ(state.startPlace, NoRoute);

    state.transport = TransportRail;
    forces.brigades[0]->position = at(400, 400);
    updateTransportMarkers(state);
    EXPECT_EQ(state.start, nullptr);  // the destination is still chosen on the map
    EXPECT_EQ(markers.head, state.destination);

    // By water without a landing the start node is none; with one it is the landing's node.
    state.transport = TransportWater;
    updateTransportMarkers(state);
    EXPECT_EQ(state.startWaterNode, NoRoute);
    world.places.at(1)->landing = 1;
    world.places.at(1)->waterNode = 0;
    addWaterNodes(world, {at(50, 30)}, {{}});
    updateTransportMarkers(state);
    EXPECT_EQ(state.startPlace, 1);
    EXPECT_EQ(state.startWaterNode, 0);
    draw();
    EXPECT_EQ(px(50, 35), Line);  // from the landing to its node
}

} // namespace
