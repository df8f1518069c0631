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
    MapPoint traveller, sailor;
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

        // Waiting for the train, aboard it (it leaves at 09:00), then off at Carlow and on to
        // the point beyond.
        if (h < 11) {
            EXPECT_TRUE(carried(s.traveller)) << h;
            EXPECT_EQ(s.traveller->position.y, at(0, 100).y) << h;
            if (h == 10) {
                EXPECT_GT(s.traveller->position.x, at(20, 0).x);
            }
            EXPECT_LT(s.traveller->position.x, at(120, 0).x) << h;
            traveller = w.places.at(Carlow)->position;
        } else {
            stepTowards(traveller, at(130, 100), Speed, CentisecondsPerHour);
            EXPECT_FALSE(carried(s.traveller)) << h;
            EXPECT_EQ(s.traveller->position, traveller) << h;
        }

        // Aboard from the first hour, across the water, landed at Exeter and marching east.
        if (h < 10) {
            EXPECT_TRUE(carried(s.sailor)) << h;
            EXPECT_EQ(s.sailor->position.y, at(0, 160).y) << h;
            if (h > 7) {
                EXPECT_GT(s.sailor->position.x, at(200, 0).x) << h;
            }
            EXPECT_LE(s.sailor->position.x, at(262, 0).x) << h;
            sailor = w.places.at(Exeter)->position;
        } else {
            stepTowards(sailor, at(290, 160), Speed, CentisecondsPerHour);
            EXPECT_FALSE(carried(s.sailor)) << h;
            EXPECT_EQ(s.sailor->position, sailor) << h;
        }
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
