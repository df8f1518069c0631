#include "campaign/rules/campaign_rules.h"

#include <gtest/gtest.h>

#include "data/texts/names.h"
#include "tests/campaign/rules/stores_fixture.h"

namespace {

constexpr int32_t units(double mapUnits) { return int32_t(mapUnits * MapUnit); }

struct DistanceCase {
    const char* name;
    int32_t raw;
    double mapUnits;
};

TEST(CampaignRules, DistancesInMapUnits) {
    const DistanceCase cases[] = {
        {"attach side", attachDistanceByLevel[0], 937.5},  {"attach army", attachDistanceByLevel[1], 37.5},
        {"attach corps", attachDistanceByLevel[2], 18.75}, {"attach division", attachDistanceByLevel[3], 9.375},
        {"attach brigade", attachDistanceByLevel[4], 3.75}, {"city contact", cityContactRange, 15.0},
        {"displacement", displacementDistance, 30.0},      {"city entry", cityEntryDistance, 3.75},
        {"unit contact range", unitContactRange, 15.0},    {"unit contact", unitContactDistance, 3.75},
        {"encounter merge", encounterMergeRadius, 7.5},    {"encounter join", encounterJoinRadius, 15.0},
        {"supply", supplyRadius, 56.25},                   {"spotting", spottingRadius, 65.625},
    };
    for (const DistanceCase& c : cases) EXPECT_EQ(c.raw, units(c.mapUnits)) << c.name;
}

TEST(CampaignRules, EachRuleComparesInItsOwnSense) {
    const MapPoint parent{units(100.0), units(200.0)};
    // A division's brigade: away, it rejoins at exactly 9.375, also along a diagonal (6.25 +
    // 6.25 / 2); not away, it strays one step beyond.
    const MapPoint edge = parent + MapPoint{614400, 0};
    const MapPoint diagonal = parent + MapPoint{-409600, 409600};
    const MapPoint beyond = parent + MapPoint{0, 614401};
    EXPECT_TRUE(rejoinsParent(campaignDistance(edge, parent), 3));
    EXPECT_TRUE(rejoinsParent(campaignDistance(diagonal, parent), 3));
    EXPECT_FALSE(strayedFromParent(campaignDistance(edge, parent), 3));
    EXPECT_TRUE(strayedFromParent(campaignDistance(beyond, parent), 3));
    EXPECT_FALSE(rejoinsParent(campaignDistance(beyond, parent), 3));
    EXPECT_TRUE(rejoinsParent(campaignDistance(beyond, parent), 2));   // a corps reaches 18.75

    // Encounters: a contact exactly 7.5 away opens a new one, a step nearer joins the old one;
    // a brigade exactly 15.0 away takes part in a new one but does not march into an old one.
    EXPECT_FALSE(mergesIntoEncounter(encounterMergeRadius));
    EXPECT_TRUE(mergesIntoEncounter(encounterMergeRadius - 1));
    EXPECT_TRUE(takesPartInEncounter(encounterJoinRadius));
    EXPECT_FALSE(takesPartInEncounter(encounterJoinRadius + 1));
    EXPECT_FALSE(movedIntoEncounter(encounterJoinRadius));
    EXPECT_TRUE(movedIntoEncounter(encounterJoinRadius - 1));

    EXPECT_FALSE(withinSupply(supplyRadius));
    EXPECT_TRUE(withinSupply(supplyRadius - 1));
    EXPECT_FALSE(withinSpotting(spottingRadius));
    EXPECT_TRUE(withinSpotting(spottingRadius - 1));
}

struct ProfileCase {
    int kind;
    uint8_t supply;
    StoresVector pool;   // one day's production at full level into an empty pool
};

using ProductionProfiles = SupplyTest;

TEST_F(ProductionProfiles, IntoPoolsOfEachSetting) {
    const ProfileCase cases[] = {
        {0, 4, storesOf(255, 64, 100, 255)}, {1, 3, storesOf(64, 128, 255, 96)},
        {2, 2, storesOf(250, 0, 200, 150)},  {3, 2, storesOf(256, 0, 128, 128)},
        {0, 1, storesOf(319, 0, 355, 0)},    {1, 0, storesOf(543, 0, 0, 0)},
        {2, 0, storesOf(600, 0, 0, 0)},      {3, 4, storesOf(128, 128, 128, 128)},
    };
    for (const ProfileCase& c : cases) {
        supply(c.supply);
        StoresVector pool;
        pool.addCapped(cityProductionProfiles[c.kind]);
        EXPECT_EQ(pool, c.pool) << "kind " << c.kind << " supply " << int(c.supply);
    }
}

struct SpeedCase {
    int arm, grade;
    int32_t speed;
};

TEST(CampaignRules, MarchSpeeds) {
    const SpeedCase cases[] = {
        {0, 0, 262}, {0, 1, 223}, {0, 2, 273}, {0, 3, 223}, {1, 0, 347}, {1, 1, 397},
        {1, 2, 372}, {1, 3, 322}, {2, 0, 297}, {2, 1, 322}, {2, 2, 347}, {2, 3, 297},
    };
    for (const SpeedCase& c : cases) {
        EXPECT_EQ(regimentSpeeds[c.arm][c.grade], c.speed) << c.arm << "/" << c.grade;
        // The road march of the hourly movement outpaces every regiment.
        EXPECT_LT(c.speed, baseMarchSpeed);
    }
}

TEST(CampaignRules, BuildKinds) {
    for (int kind = 0; kind < BuildKindCount; ++kind) {
        const uint8_t flags = buildKinds[kind].flags;
        // Regiments and ships come several at a time, from cities; only regiments are sped up
        // by the production improvements; plain facilities build recruits, fortifications, a
        // training camp and a depot.
        EXPECT_EQ(bool(flags & BuildSeveral), kind < BuildRecruits) << kind;
        EXPECT_EQ(bool(flags & BuildScaledTime), kind < BuildFirstShips) << kind;
        const bool plain = kind == BuildRecruits || kind == BuildFortification || kind == BuildTrainingCamp ||
                           kind == BuildRailDepot;
        EXPECT_EQ(bool(flags & BuildCityOnly), !plain) << kind;
    }
    struct Row {
        int kind;
        StoresVector cost;
        uint8_t days;
        int16_t name;
        uint8_t level;
    } rows[] = {
        {3, storesOf(100, 20, 0, 300), 84, texts::InfantryClass + 3, 3},
        {6, storesOf(200, 200, 0, 4000), 168, texts::CavalryClass + 2, 2},
        {11, storesOf(100, 0, 0, 1000), 140, texts::ArtilleryClass + 3, 3},
        {13, storesOf(40, 0, 0, 2400), 126, texts::ShipKind + 1, 3},
        {16, storesOf(20, 100, 160, 40), 14, texts::ImprovementKind, 3},
        {22, storesOf(100, 20, 0, 400), 56, texts::InfantryClass + 4, 4},
        {25, storesOf(0, 0, 0, 1000), 28, texts::ImprovementKind + 8, 4},
    };
    for (const Row& r : rows) {
        const BuildKind& k = buildKinds[r.kind];
        EXPECT_EQ(k.cost, r.cost) << r.kind;
        EXPECT_EQ(k.days, r.days) << r.kind;
        EXPECT_EQ(k.name, r.name) << r.kind;
        EXPECT_EQ(k.level, r.level) << r.kind;
    }
}

} // namespace
