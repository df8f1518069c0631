// A whole day of movement on a small world, hour by hour: a brigade marches to a place nobody
// holds and takes it, two enemy brigades march into each other and meet, one brigade goes by
// train and one by boat and lands. Two runs from the same seed make the same world.
#include <gtest/gtest.h>

#include <vector>

#include "campaign/stepping.h"
#include "tests/campaign/movement/movement_fixture.h"

using namespace movement_test;

namespace {

enum MarchPlace : uint16_t { Ashford, Bexley, Carlow, Dover, Exeter };

struct MarchScenario {
    Formation* taker = nullptr;      // marches on Ashford
    Formation* traveller = nullptr;  // by rail from Bexley to Carlow
    Formation* sailor = nullptr;     // by water from Dover to Exeter
    Formation* northAttacker = nullptr;
    Formation* southAttacker = nullptr;
};

// Ashford (nobody's, worth 10) in the north-west; a railway from Bexley to Carlow; landings at
// Dover and Exeter on either side of the water, each with its water node. North holds the
// railway and the landings.
MarchScenario buildMarchScenario(CampaignWorld& w) {
    addPlace(w, "Ashford", 0, at(60, 20))->objectiveValue = 10;
    Facility* bexley = addPlace(w, "Bexley", 1, at(20, 100));
    Facility* carlow = addPlace(w, "Carlow", 1, at(120, 100));
    for (Facility* station : {bexley, carlow}) {
        station->railStation = 1;
        station->railLinkCount = 1;
        station->firstRailLink = uint16_t(w.railLinks.size());
        w.railLinks.push_back(station == bexley ? Carlow : Bexley);
    }
    bexley->trainsAvailable = 1;
    addPlace(w, "Dover", 1, at(190, 160))->landing = 1;
    addPlace(w, "Exeter", 1, at(270, 160))->landing = 1;
    addWaterNode(w, at(205, 160), {1}, {Dover});
    addWaterNode(w, at(262, 160), {0}, {Exeter});
    w.linkPortsToWaterNodes();

    Forces north =
        standingForces(w.sides, 1, {at(20, 20), at(20, 100), at(190, 160), at(100, 40), at(20, 20)});
    Forces south = standingForces(w.sides, 2, {at(160, 40), at(180, 60)});
    MarchScenario s;
    s.taker = north.brigades[0];
    s.traveller = north.brigades[1];
    s.sailor = north.brigades[2];
    s.northAttacker = north.brigades[3];
    s.southAttacker = south.brigades[0];
    orderTo(s.taker, 0, at(60, 20));
    orderTo(s.traveller, 0, at(130, 100), TransportRail, Bexley, Carlow);
    orderTo(s.sailor, 0, at(290, 160), TransportWater, Dover, Exeter);
    orderTo(s.northAttacker, 0, at(160, 40));
    orderTo(s.southAttacker, 0, at(100, 40));
    return s;
}

constexpr int FirstHour = 7, LastHour = 19;
constexpr uint32_t Speed = 131;  // infantry of the first class under an order of type 0

bool carried(const Formation* f) { return f->movementState > MovementAtRest; }

// A journey by train or boat seen hour by hour: aboard (or waiting to board) on the line from
// the start to the last stop, past the start once under way; then on foot from where it
// alighted, which is where it stands in the first hour off.
struct Journey {
    Formation* unit;
    MapPoint start, lastStop, alight, target;
    int firstHourUnderWay, firstHourOff;
    MapPoint onFoot;
};

void checkJourney(Journey& j, int h) {
    const Formation* f = j.unit;
    if (h < j.firstHourOff) {
        EXPECT_TRUE(carried(f)) << h;
        EXPECT_EQ(f->position.y, j.start.y) << h;
        if (h >= j.firstHourUnderWay) {
            EXPECT_GT(f->position.x, j.start.x) << h;
        }
        EXPECT_LE(f->position.x, j.lastStop.x) << h;
        return;
    }
    EXPECT_FALSE(carried(f)) << h;
    if (h == j.firstHourOff) j.onFoot = j.alight;
    stepTowards(j.onFoot, j.target, Speed, CentisecondsPerHour);
    EXPECT_EQ(f->position, j.onFoot) << h;
}

class DayOfMovementTest : public MovementTest {
protected:
    std::vector<uint64_t> runDay() {
        std::vector<uint64_t> hashes;
        for (int h = FirstHour; h <= LastHour; ++h) {
            hour(h);
            hashes.push_back(worldHash(world()));
        }
        return hashes;
    }
};

TEST_F(DayOfMovementTest, ThirteenHoursOfMarchingTakingMeetingAndTravelling) {
    CampaignWorld& w = world();
    const MarchScenario s = buildMarchScenario(w);
    Facility* ashford = w.places.at(Ashford);
    MapPoint taker = s.taker->position, north = s.northAttacker->position, south = s.southAttacker->position;
    // Waiting for the train, aboard it from 09:00, then off at Carlow and on to the point
    // beyond; aboard a boat from the first hour, across the water, landed at Exeter and on.
    Journey traveller{s.traveller, at(20, 100), at(120, 100), at(120, 100), at(130, 100), 10, 11, {}};
    Journey sailor{s.sailor, at(190, 160), at(262, 160), at(270, 160), at(290, 160), 8, 10, {}};
    bool taken = false, met = false;
    for (int h = FirstHour; h <= LastHour; ++h) {
        hour(h);
        // Marching on Ashford; the hour it comes within reach it is taken and entered.
        if (!taken) {
            stepTowards(taker, ashford->position, Speed, CentisecondsPerHour);
            taken = campaignDistance(taker, ashford->position) < cityContactRange;
            if (taken) taker = ashford->position;
        }
        EXPECT_EQ(s.taker->position, taker) << h;
        EXPECT_EQ(ashford->owner(), taken ? 1 : 0) << h;
        EXPECT_EQ(ashford->garrison, taken ? s.taker : nullptr) << h;

        // Marching into each other until they meet, then standing engaged.
        if (!met) {
            stepTowards(north, at(160, 40), Speed, CentisecondsPerHour);
            stepTowards(south, at(100, 40), Speed, CentisecondsPerHour);
            met = campaignDistance(north, south) < unitContactRange;
        }
        EXPECT_EQ(s.northAttacker->position, north) << h;
        EXPECT_EQ(s.southAttacker->position, south) << h;
        EXPECT_EQ(isEngaged(s.northAttacker), met) << h;
        EXPECT_EQ(w.encounters.count(), met ? 1 : 0) << h;

        checkJourney(traveller, h);
        checkJourney(sailor, h);
    }
    EXPECT_TRUE(taken);
    EXPECT_TRUE(met);
    EXPECT_EQ(points().usa, 160);
    EXPECT_EQ(points().csa, -160);
    ASSERT_EQ(w.encounters.count(), 1);
    EXPECT_TRUE(w.encounters.first()->hasParticipant(s.northAttacker));
    EXPECT_TRUE(w.encounters.first()->hasParticipant(s.southAttacker));
}

TEST_F(DayOfMovementTest, TwoDaysFromTheSameSeedMakeTheSameWorldHourByHour) {
    buildMarchScenario(world());
    const std::vector<uint64_t> first = runDay();

    options.options.seedGenerators(1861);
    auto game = std::make_unique<CampaignGame>();
    game->world = std::make_unique<CampaignWorld>();
    game->world->loadTerrain();
    makeCurrentCampaign(std::move(game));
    buildMarchScenario(world());
    EXPECT_EQ(runDay(), first);
    // The day changed the world every hour of the marching.
    EXPECT_NE(first.front(), first[4]);
}

} // namespace
