#include "campaign/transport/transport_places.h"

#include <gtest/gtest.h>

#include "campaign/army/formation.h"
#include "tests/campaign/transport/transport_fixture.h"

using namespace transport_test;

namespace {

class TransportPlaces : public ::testing::Test {
protected:
    TransportPlaces() { forces = world_test::addForces(world.sides, 1, {at(0, 0)}); }
    Facility* station(int x, int y, uint8_t owner) {
        Facility* p = world_test::addPlace(world, "Station", owner, at(x, y));
        p->railStation = 1;
        return p;
    }
    Formation* unit() { return forces.brigades[0]; }

    world_test::WorldOptions options;
    CampaignWorld world;
    world_test::Forces forces;
};

TEST_F(TransportPlaces, StationsWithinReachTheOwnSideFirst) {
    station(200, 0, 1);  // beyond 187.5 map units
    EXPECT_EQ(nearestRailStation(world, *unit(), 1), NoPlaceId);
    station(100, 0, 2);
    station(50, 50, 2);
    EXPECT_EQ(nearestRailStation(world, *unit(), 1), 2);  // only the enemy's: the nearest of them
    station(150, 0, 1);
    EXPECT_EQ(nearestRailStation(world, *unit(), 1), 3);  // an own one, however much farther
    EXPECT_EQ(nearestRailStation(world, *unit(), 0), 2);  // nobody's side fears no one
}

TEST_F(TransportPlaces, LandingsAvoidTheEnemyAndWaterPlacesDoNot) {
    Facility* enemy = world_test::addPlace(world, "Near", 2, at(10, 0));
    enemy->landing = 1;
    enemy->waterNode = 0;
    EXPECT_EQ(nearestLanding(world, *unit(), 1), NoPlaceId);
    Facility* far = world_test::addPlace(world, "Far", 0, at(900, 900));
    far->landing = 1;
    EXPECT_EQ(nearestLanding(world, *unit(), 1), 1);
    EXPECT_EQ(nearestWaterPlace(world, at(0, 0)), 0);
    EXPECT_THROW(railEndNear(world, 7, at(0, 0)), Error);
}

TEST_F(TransportPlaces, RailEndsNearTheTargetWithoutEnteringDeadEnds) {
    // 0 - 1 - 2 - 3 - 4 in a row 20 units apart, and a dead end 5 off place 1 next to the target.
    addRailPlaces(world, {at(0, 0), at(20, 0), at(40, 0), at(60, 0), at(80, 0), at(20, 78)},
                  {{1}, {0, 2, 5}, {1, 3}, {2, 4}, {3}, {1}});
    struct Case {
        uint16_t from;
        MapPoint target;
        uint16_t expected;
    };
    const Case cases[] = {
        {0, at(62, 0), 3},     // along the line, within six levels
        {1, at(22, 0), 2},     // from 1 only 2 is open: 0 and 5 are dead ends
        {1, at(42, 3), 2},     // a neighbour within 5.625 units is taken at once
        {0, at(20, 80), 1},    // the dead end 5 is never stepped into from 1
        {5, at(20, 0), 1},     // but from a dead end the one link is followed
        {4, at(0, 0), 1},      // back along the line, short of the dead end 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(railEndNear(world, c.from, c.target), c.expected)
            << c.from << " " << c.target.x / MapUnit;
}

} // namespace
