// How encounters end: the odds class, the result from relative losses, orders and victory
// points afterwards, the report texts, assaults on places, and the same outcome from the same
// seed on every run and on both machines of a linked pair.
#include "campaign/rules/battle_outcome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "campaign/game/campaign_game.h"
#include "campaign/world/campaign_world.h"
#include "data/texts/names.h"
#include "framework/files/language.h"
#include "tests/campaign/rules/combat_fixture.h"
#include "tests/campaign/world/world_fixture.h"
#include "tests/framework/data_dir_fixture.h"
#include "tests/shell/link/link_pair.h"
#include "tools/kit/files/language_writer.h"

using namespace combat_test;

namespace {

// Builds the placeholder "T<n>" for text id n, so an expected report shows which text was chosen
// by its id. Sixteen characters hold "T" and any int.
std::string numbered(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "T%d", n);
    return text;
}

// Text ids mapped to the templates that the language file is built from. The format texts keep
// their %s and %ld, so substituted names and counts show up in the results. Every id in the chosen
// ranges reads T<n>.
std::map<int, std::string> reportTexts() {
    std::map<int, std::string> t = {
        {texts::ConfederateForces, "C:%s"}, {texts::UnionForces, "U:%s"}, {texts::Versus, "vs"},
        {texts::Ok, "OK"}, {texts::Hurrah, "Hurrah"}, {texts::Alas, "Alas"},
        {texts::YankeeLosses, "Y%ld"}, {texts::RebelLosses, "R%ld"}, {texts::OwnLosses, "W%ld"},
        {texts::UnknownLeader, "nobody"},
    };
    // Both bounds are included, so every text from the first to the last id of each range gets its
    // placeholder.
    for (int n = texts::CsaViewUnevenLost; n <= texts::NoLossesEitherSide; ++n) t[n] = numbered(n);
    for (int n = texts::UsaTookPlace; n <= texts::UsaHeldPlace; ++n) t[n] = numbered(n);
    for (int n : {texts::YankeeLostOne, texts::YankeeLostNone, texts::RebelLostOne, texts::RebelLostNone,
                  texts::OwnLostOne, texts::OwnLostNone})
        t[n] = numbered(n);
    return t;
}

// Records each report as "button|text", in the order the reports were shown.
class ReportSink : public CampaignReportSink {
public:
    void showReport(const char* text, const char* button) override { shown.push_back(std::string(button) + "|" + text); }
    std::vector<std::string> shown;
};

class OutcomeTest : public DataDirTest {
protected:
    // Writes the language file built from reportTexts into the data directory and reloads the
    // language, so report texts come from these templates. A fixed seed makes every random draw
    // repeat from run to run.
    void SetUp() override {
        DataDirTest::SetUp();
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(reportTexts())));
        resetLanguageForTest();
        options.options.seedGenerators(1862);
    }
    // Drops the current campaign before the data directory is torn down, so no test leaves a
    // campaign behind for the next one.
    void TearDown() override {
        makeCurrentCampaign(nullptr);
        DataDirTest::TearDown();
    }
    // Installs a fresh campaign with an empty world and routes its reports into sink. Forces are
    // then added to the returned world's sides. Tests that never call this pass currentCampaign
    // with no campaign behind it.
    CampaignWorld& startCampaign() {
        makeCurrentCampaign(std::make_unique<CampaignGame>());
        currentCampaign->world = std::make_unique<CampaignWorld>();
        currentCampaign->reportSink = &sink;
        return *currentCampaign->world;
    }
    world_test::WorldOptions options;
    SideList sides;
    ReportSink sink;
};

// Artillery of class 0 is worth one point a man.
Force guns(SideList& sides, uint8_t side, uint16_t men) {
    // With men == 0 the brigade has no regiments at all. Otherwise its one artillery regiment
    // makes the side's value equal its men.
    return addForce(sides, side, {men ? std::vector<uint16_t>{men} : std::vector<uint16_t>{}}, ArmArtillery, 0);
}

// Each case holds the side values, the viewpoint side and the expected class. Equal values,
// including 0:0, give 3. 30:10 gives 5 from side 1 but 1 from side 2. A side with men facing 0
// gets 11, and its enemy gets 0. 90:10 reaches 11 while 80:10 stops at 10. 10:39 seen from side 1
// falls to 1.
TEST_F(OutcomeTest, OddsClassFromTheViewpointSide) {
    struct Case {
        uint16_t v1, v2;
        uint8_t viewpoint, odds;
    } cases[] = {
        {0, 0, 1, 3},     {5, 0, 1, 11},    {5, 0, 2, 0},     {10, 10, 1, 3},  {10, 10, 2, 3},
        {30, 10, 1, 5},   {30, 10, 2, 1},   {90, 10, 1, 11},  {80, 10, 1, 10}, {40, 10, 2, 0},
        {10, 30, 2, 5},   {10, 39, 1, 1},
    };
    for (const Case& c : cases) {
        SideList list;
        Encounter e;
        // One artillery division per side, so oddsClass is expected to report exactly v1 and v2 as
        // the side values.
        join(e, {guns(list, 1, c.v1).division, guns(list, 2, c.v2).division});
        ResolutionContext context;
        context.encounter = &e;
        context.viewpointSide = c.viewpoint;
        oddsClass(context);
        EXPECT_EQ(context.valueSide1, c.v1);
        EXPECT_EQ(context.valueSide2, c.v2);
        EXPECT_EQ(context.odds, c.odds) << c.v1 << ":" << c.v2 << " from " << int(c.viewpoint);
    }
}

TEST_F(OutcomeTest, TheResultComesFromLossesPerMenPresent) {
    struct Case {
        uint16_t lost1, lost2;
        uint8_t result;
    } cases[] = {
        {10, 2, ResultDraw},  // 2 and 5 of 255: within 4, though side 1 lost five times the men
        {10, 3, 1},           // 2 and 7
        {30, 1, 2},           // 7 and 2
        {0, 0, ResultDraw},
    };
    // Side 1 has 1000 men and side 2 has 100, so the same raw loss weighs ten times more on side
    // 2. For example, 10 of 1000 is 2 of 255, and 2 of 100 is 5 of 255.
    for (const Case& c : cases) {
        SideList list;
        Force usa = guns(list, 1, 1000), csa = guns(list, 2, 100);
        Encounter e;
        join(e, {usa.division, csa.division});
        BattleTotals before;
        before.collect(&e);
        // Side 1's losses go to absent and side 2's to killed, so the checks below show that each
        // kind lands in its own total.
        asRegiment(usa.brigades[0]->firstChild)->menPresent -= c.lost1;
        asRegiment(usa.brigades[0]->firstChild)->menAbsent += c.lost1;
        asRegiment(csa.brigades[0]->firstChild)->menPresent -= c.lost2;
        asRegiment(csa.brigades[0]->firstChild)->menKilled += c.lost2;
        // Kept to confirm that compute without a campaign leaves the division's order type
        // unchanged.
        const OrderRecord orders = usa.division->destinationOrder;
        BattleOutcome out;
        EXPECT_EQ(out.compute(&e, &before, false, currentCampaign), 0);  // no campaign: no points
        EXPECT_EQ(out.result, c.result) << c.lost1 << " " << c.lost2;
        EXPECT_EQ(out.absentSide1, c.lost1);
        EXPECT_EQ(out.killedSide2, c.lost2);
        // The division is the highest formation of side 1 taking part, so it is expected as side
        // 1's top.
        EXPECT_EQ(out.topSide1, usa.division);
        EXPECT_EQ(usa.division->destinationOrder.type, orders.type);  // no orders either
    }
}

// Side 1's brigade has no regiments, so it has no men present. Side 2 losing half its men must
// still give result 1, with no division by zero.
TEST_F(OutcomeTest, ASideWithNobodyPresentIsNotDividedBy) {
    Force usa = guns(sides, 1, 0), csa = guns(sides, 2, 100);
    Encounter e;
    join(e, {usa.division, csa.division});
    BattleTotals before;
    before.collect(&e);
    asRegiment(csa.brigades[0]->firstChild)->menPresent -= 50;
    asRegiment(csa.brigades[0]->firstChild)->menAbsent += 50;
    BattleOutcome out;
    out.compute(&e, &before, false, currentCampaign);
    EXPECT_EQ(out.result, 1);
}

// A null totals pointer still runs the random losses: both infantry forces are expected to lose
// men.
TEST_F(OutcomeTest, WithoutTotalsBeforeRandomLossesAreTakenAnyway) {
    Force usa = addForce(sides, 1, {{800, 800}, {800}}), csa = addForce(sides, 2, {{900}, {900}});
    Encounter e;
    join(e, {usa.division, csa.division});
    BattleOutcome out;
    out.compute(&e, nullptr, false, currentCampaign);
    EXPECT_GT(out.lossesSide1(), 0);
    EXPECT_GT(out.lossesSide2(), 0);
}

// A positive diff kills diff men of side 1, a negative one kills side 2's. Points move by diff /
// 100, truncated toward zero: 199 gives 1, -199 gives -1, 99 gives 0. With 99 the result is still
// decisive, because 99 of 1000 is 25 of 255 against 0.
TEST_F(OutcomeTest, VictoryPointsMoveByWholeHundredsOfKilledAndGroupsGetTheirOrders) {
    for (int diff : {199, -199, 99}) {
        CampaignWorld& world = startCampaign();
        Force usa = guns(world.sides, 1, 1000), csa = guns(world.sides, 2, 1000);
        // The corps stand on either side of the encounter point, which lets the check below see
        // that the loser is sent somewhere other than its position.
        usa.corps->position = {50, 0};
        csa.corps->position = {-50, 0};
        Encounter e;
        e.point = {0, 0};
        join(e, {usa.brigades[0], csa.brigades[0]});
        BattleTotals before;
        before.collect(&e);
        Regiment* r = asRegiment((diff > 0 ? usa : csa).brigades[0]->firstChild);
        r->menPresent -= uint16_t(std::abs(diff));
        r->menKilled += uint16_t(std::abs(diff));
        // Each pass starts a new campaign, so points are reset to 500 for both sides before each
        // compute.
        currentCampaign->points = {500, 500};
        BattleOutcome out;
        const int32_t moved = out.compute(&e, &before, false, currentCampaign);
        EXPECT_EQ(moved, diff / 100);
        EXPECT_EQ(currentCampaign->points.csa, 500 + diff / 100);
        EXPECT_EQ(currentCampaign->points.usa, 500 - diff / 100);
        // The groups (the army, as nothing below it is independent) hold or withdraw.
        Formation* loser = out.result == 1 ? csa.army : usa.army;
        Formation* winner = out.result == 1 ? usa.army : csa.army;
        ASSERT_NE(out.result, ResultDraw);
        EXPECT_EQ(winner->destinationOrder.type, OrderHold);
        // The losing army gets order type 6 with a destination different from its current
        // position. The winning army holds.
        EXPECT_EQ(loser->destinationOrder.type, 6);
        EXPECT_NE(loser->destinationOrder.point, loser->position);
    }
}

// describeCommanders puts the viewpoint side first and separates parts with "\r". A missing top
// formation reads "nobody", and a top formation with no commander uses its generated
// commanderName.
TEST_F(OutcomeTest, ReportTextsFromBothViewpointsAndBothPlayers) {
    SideList list;
    Force usa = guns(list, 1, 10), csa = guns(list, 2, 10);
    lead(usa.corps, 0, 0)->name = "Grey";
    BattleOutcome o;
    o.topSide1 = usa.corps;
    o.topSide2 = csa.corps;  // no commander, and a generated name
    o.viewpointSide = 2;
    csa.corps->commander.reset();
    EXPECT_EQ(o.describeCommanders(), "C:" + std::string(csa.corps->commanderName()) + "\rvs\rU:Grey");
    o.topSide2 = nullptr;
    o.viewpointSide = 1;
    EXPECT_EQ(o.describeCommanders(), "U:Grey\rvs\rC:nobody");
    // A 5000-character name must still keep the whole text within BattleReportLimit.
    usa.corps->commander->name.assign(5000, 'x');
    EXPECT_LE(o.describeCommanders().size(), BattleReportLimit);

    // Each case holds the viewpoint, the result, the contested flag and the two absent counts,
    // followed by the expected text. In the last three cases one side lost nobody, and T15 is
    // appended after a space in two of them.
    struct ResultCase {
        uint8_t viewpoint, result, contested;
        int32_t lost1, lost2;
        std::string text;
    } results[] = {
        {2, 0, 1, 5, 5, "T10"}, {2, 1, 0, 5, 5, "T8"},  {2, 2, 0, 5, 5, "T9"},  {2, 1, 1, 5, 5, "T11"},
        {2, 2, 1, 5, 5, "T12"}, {1, 0, 0, 5, 5, "T16"}, {1, 2, 0, 5, 5, "T13"}, {1, 1, 0, 5, 5, "T14"},
        {1, 2, 1, 5, 5, "T17"}, {1, 1, 1, 5, 5, "T18"}, {2, 2, 0, 0, 5, "T9 T15"}, {2, 2, 1, 0, 5, "T12"},
        {1, 1, 1, 5, 0, "T18 T15"},
    };
    for (const ResultCase& c : results) {
        o.viewpointSide = c.viewpoint;
        o.result = c.result;
        o.contested = c.contested;
        o.absentSide1 = c.lost1;
        o.absentSide2 = c.lost2;
        EXPECT_EQ(o.describeResult(), c.text) << int(c.viewpoint) << int(c.result) << int(c.contested);
    }

    // The own side comes from the options, and losses are listed in lines separated by "\r". The
    // caption is "OK" on a draw, "Hurrah" when the own side won and "Alas" when it lost. 70000
    // losses print in full.
    struct LossCase {
        uint8_t own;
        int32_t lost1, lost2;
        uint8_t result;
        std::string text, caption;
    } losses[] = {
        {1, 0, 0, 0, "T19", "OK"},           {1, 5, 1, 1, "W5\rT33", "Hurrah"},
        {1, 1, 0, 2, "T36\rT34", "Alas"},    {2, 5, 1, 1, "T36\rY5", "Alas"},
        {2, 0, 70000, 2, "W70000\rT31", "Hurrah"},
    };
    for (const LossCase& c : losses) {
        options.options.ownSide = c.own;
        o.result = c.result;
        o.absentSide1 = c.lost1;
        // Side 2's loss is split between absent and killed, so the text must add both. For 1 this
        // means absent 0 and killed 1, and for 70000 it means 35000 each.
        o.absentSide2 = c.lost2 / 2;
        o.killedSide2 = c.lost2 - c.lost2 / 2;
        o.killedSide1 = 0;
        EXPECT_EQ(o.describeLosses(), c.text);
        EXPECT_EQ(o.reportCaption(), c.caption);
    }
}

// An assault of side 1 on a place of side 2 in a state of the world.
struct Assault {
    // Builds one state at index 0 and a place named "Fort" owned by side 2 with the given
    // fortification. Side 1 gets one infantry brigade, optionally with class-3 heavy guns, under a
    // division led by "Blue". Side 2 exists with no formations, and only the attackers join the
    // encounter.
    explicit Assault(uint8_t fortification, uint16_t infantry, uint16_t heavyGuns = 0) {
        world_test::addState(world, "Virginia");
        place = world_test::addPlace(world, "Fort", 2);
        place->stateId = 0;
        place->setFortification(fortification);
        attackers = addForce(world.sides, 1, {{infantry}});
        if (heavyGuns) plainRegiment(attackers.brigades[0], heavyGuns, ArmArtillery, 3);
        lead(attackers.division, 0, 100)->name = "Blue";
        addForce(world.sides, 2, {});
        join(encounter, {attackers.division});
    }
    CampaignWorld world;
    Facility* place = nullptr;
    Force attackers;
    Encounter encounter;
};

// Twenty seeds all give the same ends, because classes 11 and 0 leave nothing to chance. The taken
// report begins with the commanders, the place with its state, a blank line and T23.
TEST_F(OutcomeTest, AssaultsAtTheExtremeOddsAlwaysTakeOrAlwaysFail) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        options.options.seedGenerators(seed);
        Assault strong(0, 10000);  // 1000 against 5: class 11
        const AssaultOutcome taken = decideCityAssault(&strong.encounter, strong.place, &strong.world);
        EXPECT_EQ(taken.holder, 1);
        EXPECT_FALSE(taken.placeKept);
        EXPECT_EQ(strong.place->owner(), 2);  // the contact rules change the owner
        EXPECT_EQ(taken.text.rfind("Blue\rvs\rFort, Virginia\r\rT23\r\r", 0), 0u) << taken.text;
        Assault weak(4, 10);  // 1 against 585: class 0
        const AssaultOutcome held = decideCityAssault(&weak.encounter, weak.place, &weak.world);
        EXPECT_EQ(held.holder, 2);
        EXPECT_TRUE(held.placeKept);
        EXPECT_EQ(held.caption, "OK");
    }
}

// Each seed is set again before the second assault, so both assaults see the same draws. Heavy
// guns reach 250 with 2000 men and 20 guns, and the plain attack reaches it with 2500 men. Only
// the guns ever lower the fort's level.
TEST_F(OutcomeTest, BombardmentTakesAFortWithHeavyGunsAndLeavesItUndecidedWithout) {
    // 250 against 30 (a level-1 fort): class 10, whose first column is the bombardment test.
    int bombarded = 0, undecided = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        options.options.seedGenerators(seed);
        Assault withGuns(1, 2000, 20);
        const AssaultOutcome a = decideCityAssault(&withGuns.encounter, withGuns.place, &withGuns.world);
        EXPECT_EQ(a.holder, 1);
        if (withGuns.place->fortification() == 0) ++bombarded;
        options.options.seedGenerators(seed);
        Assault without(1, 2500);
        const AssaultOutcome b = decideCityAssault(&without.encounter, without.place, &without.world);
        EXPECT_EQ(without.place->fortification(), 1);
        // Holder 0 marks an undecided assault: the place is kept, and the text carries T24.
        if (b.holder == 0) {
            ++undecided;
            EXPECT_TRUE(b.placeKept);
            EXPECT_NE(b.text.find("T24"), std::string::npos);
        } else {
            EXPECT_EQ(b.holder, 1);
        }
    }
    EXPECT_GT(bombarded, 0);
    EXPECT_GT(undecided, 0);
}

// A level-4 fort is valued at 585 against the 1000 of 10000 infantry. The text after the last
// blank line is checked to be a single line that starts with W, the own-loss template.
TEST_F(OutcomeTest, TheAssaultReportLeavesOutASideThatLostNobody) {
    options.options.seedGenerators(3);
    Assault a(4, 10000);
    const AssaultOutcome out = decideCityAssault(&a.encounter, a.place, &a.world);
    // Only the attackers lost men, and the player is side 1: one line of our losses.
    const std::string tail = out.text.substr(out.text.rfind("\r\r") + 2);
    EXPECT_EQ(tail.find('\r'), std::string::npos);
    EXPECT_EQ(tail[0], 'W');
    // Only state 0 exists, so state id 5 is expected to raise Error.
    EXPECT_THROW(
        {
            Assault nowhere(0, 100);
            nowhere.place->stateId = 5;
            decideCityAssault(&nowhere.encounter, nowhere.place, &nowhere.world);
        },
        Error);
    // A fort that belongs to no state is reported without one.
    Assault stateless(4, 10000);
    // With NoStateId the place reads "Fort, " with nothing after the comma.
    stateless.place->stateId = NoStateId;
    EXPECT_EQ(decideCityAssault(&stateless.encounter, stateless.place, &stateless.world).text.rfind(
                  "Blue\rvs\rFort, \r\r", 0),
              0u);
    // Both an encounter with no participants and a null encounter are expected to make
    // resolveCityAssault return true.
    Encounter empty;
    EXPECT_TRUE(resolveCityAssault(&empty, a.place, currentCampaign));
    EXPECT_TRUE(resolveCityAssault(nullptr, a.place, currentCampaign));
}

// The whole automatic resolution of an encounter of two corps in a campaign.
struct Resolved {
    // Holds what one resolution produced: the points moved, a hash of the whole world and the
    // report texts, so that two runs can be compared.
    int32_t moved = 0;
    uint64_t hash = 0;
    std::string texts;
};

// Builds a corps for each side in the current campaign's world, with mixed brigades, artillery,
// cavalry and rated leaders. The corps stand 131072 units apart. It resolves them with no totals
// before and hashes the world afterwards. The texts are joined by "\n", with commanders first and
// side 2's points last.
Resolved resolveTwoCorps() {
    CampaignWorld& world = *currentCampaign->world;
    Force usa = addForce(world.sides, 1, {{600, 700, 800}, {900, 500}, {650}});
    Force csa = addForce(world.sides, 2, {{750, 750}, {820, 400, 300}});
    plainRegiment(usa.brigades[1], 120, ArmArtillery, 2);
    plainRegiment(csa.brigades[0], 300, ArmCavalry, 1);
    lead(usa.corps, 90, 200, 10, 130)->name = "Grey";
    lead(csa.corps, 200, 150, 10, 60)->name = "Brown";
    usa.corps->position = {65536, 0};
    csa.corps->position = {-65536, 0};
    Encounter e;
    join(e, {usa.corps, csa.corps});
    currentCampaign->points = {1000, 1000};
    BattleOutcome out;
    Resolved r;
    r.moved = out.compute(&e, nullptr, true, currentCampaign);
    r.hash = worldHash(world);
    r.texts = out.describeCommanders() + "\n" + out.describeResult() + "\n" + out.describeLosses() + "\n" +
              out.reportCaption() + "\n" + std::to_string(currentCampaign->points.csa);
    return r;
}

// Two runs, each on a fresh campaign seeded with 1863, must agree on the hash, the points and
// every text. "Grey" shows that the commanders line was filled in.
TEST_F(OutcomeTest, APinnedSeedResolvesAnEncounterAlikeEveryTime) {
    Resolved runs[2];
    for (Resolved& run : runs) {
        options.options.seedGenerators(1863);
        startCampaign();
        run = resolveTwoCorps();
        makeCurrentCampaign(nullptr);
    }
    EXPECT_EQ(runs[0].hash, runs[1].hash);
    EXPECT_EQ(runs[0].moved, runs[1].moved);
    EXPECT_EQ(runs[0].texts, runs[1].texts);
    EXPECT_NE(runs[0].texts.find("Grey"), std::string::npos);
}

// Each machine plays its own side with the same seed, and neither may report an error. The world
// hash and the points moved must match.
TEST(OutcomePair, BothMachinesOfALinkedPairResolveAlike) {
    LinkPair pair(7);
    Resolved results[2];
    auto script = [&](int side) {
        // side is captured by value because script's parameter is gone by the time pair.run calls
        // the returned lambda.
        return [&, side] {
            gameOptions->seedGenerators(1864);
            gameOptions->ownSide = uint8_t(side + 1);
            makeCurrentCampaign(std::make_unique<CampaignGame>());
            currentCampaign->world = std::make_unique<CampaignWorld>();
            results[side] = resolveTwoCorps();
            makeCurrentCampaign(nullptr);
        };
    };
    pair.run(script(0), script(1));
    EXPECT_EQ(pair.machine(0).error, "");
    EXPECT_EQ(pair.machine(1).error, "");
    EXPECT_EQ(results[0].hash, results[1].hash);
    EXPECT_EQ(results[0].moved, results[1].moved);
    // The texts differ only where each speaks for its own player.
    auto shared = [](const std::string& t) { return t.substr(0, t.find('\n', t.find('\n') + 1)); };
    EXPECT_EQ(shared(results[0].texts), shared(results[1].texts));
    EXPECT_FALSE(results[0].texts.empty());
}

} // namespace
