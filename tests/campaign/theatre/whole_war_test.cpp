// Whole wars against a player who gives no orders, played as the game plays them headless (the
// game's own day, every battle question left to its time-out): the computer on either side, at
// several realism presets and seeds, to the calendar's end, saved every few nights. Every save
// must succeed, and each one, loaded as the main menu loads it in a program just started (the
// generators elsewhere), must play on night by night with the hashes of the unbroken war. The
// opponent must not stall (war_watch.h): no formation of the computer stands unmoved and
// unfought for more than a hundred nights unless a rule of the campaign rests it, none stays
// halted on an enemy place nobody holds, no journey or headquarters stays in transit for ever,
// no formation's orders come back night after night. CI plays short wars; MRK_LONG_WARS=1 plays
// the thirty wars to November 1864 and prints a line of figures for each.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/campaign/theatre/war_watch.h"

namespace {

using theatre_data::WarFindings;
using theatre_data::WarWatch;

struct WarPlan {
    uint8_t computer = 1;
    int preset = 0;
    int days = 0;        // to the calendar's end when longer than the war
    int saveEvery = 20;  // 0: no saves
    int nightsAfterLoad = 2;
    uint32_t seed = 1861;
    bool frozen = false;  // the computer takes no turn
    // Before the first night, on the new campaign.
    std::function<void(CampaignGame&)> setUp;
    // A frozen computer's orders of the night (day counts from 1), given in place of its turn.
    std::function<void(CampaignGame&, int)> orders;
};

// A short war of a computer that takes no turn, unsaved: what the check's fault tests play.
WarPlan frozenWar(uint8_t computer, int days) {
    WarPlan plan;
    plan.computer = computer;
    plan.days = days;
    plan.saveEvery = 0;
    plan.frozen = true;
    return plan;
}

// The seeds of the long wars: MRK_WAR_SEED names one.
std::vector<uint32_t> warSeeds() {
    if (const char* seed = std::getenv("MRK_WAR_SEED")) return {uint32_t(std::strtoul(seed, nullptr, 10))};
    return {1861, 1862, 1863, 1864, 1865};
}

class WholeWar : public theatre_data::ComputerWar {
protected:
    // One night and day as the game plays them; a frozen computer takes no turn, and has the
    // plan's orders instead when it gives some.
    void playNight(CampaignGame& game, theatre_data::IdlePlayer& screen, const WarPlan* frozen = nullptr, int day = 0) {
        std::unique_ptr<ComputerOpponent> asleep;
        if (frozen) {
            asleep = std::move(game.opponent);
            if (frozen->orders) {
                frozen->orders(game, day);
                screen.turnTaken();
            }
        }
        theatre_data::playNightAndDay(game, screen);
        if (frozen) game.opponent = std::move(asleep);
    }

    WarFindings playWar(const WarPlan& plan) {
        for (auto& setting : options_.options.realism) setting.set(uint8_t(plan.preset));
        CampaignGame& game = start(uint8_t(plan.computer ^ 3), plan.seed);
        if (plan.setUp) plan.setUp(game);
        WarWatch watch(game, plan.computer);
        watch.findings.computer = plan.computer;
        watch.findings.preset = plan.preset;
        watch.findings.seed = plan.seed;
        // MRK_WAR_HASHES=FILE: the night lines `mrk` writes to MRK_HASH, to compare the two wars.
        const char* hashFile = std::getenv("MRK_WAR_HASHES");
        FILE* hashOut = hashFile && *hashFile ? std::fopen(hashFile, "a") : nullptr;
        auto writeHash = [&] {
            if (hashOut)
                std::fprintf(hashOut, "night %u %016llx\n", unsigned(game.clock.day),
                             static_cast<unsigned long long>(campaignHash(game)));
        };
        writeHash();
        std::vector<uint64_t> hashes{campaignHash(game)};
        std::vector<int> saved;
        int day = 0;
        while (day < plan.days) {
            ++day;
            playNight(game, watch, plan.frozen ? &plan : nullptr, day);
            hashes.push_back(campaignHash(game));
            watch.endOfDay(day);
            const bool over = game.endOfWar().has_value();
            if (!over) writeHash();
            if (!over && plan.saveEvery && day % plan.saveEvery == 0) {
                ++watch.findings.saves;
                try {
                    saveCampaign(saveName(day).c_str(), game);
                    saved.push_back(day);
                } catch (const Error& e) {
                    ++watch.findings.saveFailures;
                    if (watch.findings.firstSaveFailure < 0) watch.findings.firstSaveFailure = day;
                }
            }
            if (over) break;
        }
        if (hashOut) std::fclose(hashOut);
        watch.finish(day);
        watch.closeWindow(day);
        WarFindings f = watch.findings;
        makeCurrentCampaign(nullptr);
        for (int at : saved) {
            ++f.loads;
            // A program just started: its generators are not the war's.
            options_.options.seedGenerators(uint32_t(at) * 7919u);
            bool same = false;
            try {
                CampaignGame& loaded = theatre_data::loadSavedWar(saveName(at).c_str(), &reports_);
                same = campaignHash(loaded) == hashes[size_t(at)];
                for (int k = 1; same && k <= plan.nightsAfterLoad && size_t(at + k) < hashes.size(); ++k) {
                    playNight(loaded, idle_);
                    same = campaignHash(loaded) == hashes[size_t(at + k)];
                }
            } catch (const Error&) {
                // A save that cannot be loaded differs from its war.
            }
            makeCurrentCampaign(nullptr);
            std::remove(saveName(at).c_str());
            if (!same) {
                ++f.loadMismatches;
                if (f.firstLoadMismatch < 0) f.firstLoadMismatch = at;
            }
        }
        return f;
    }

    static std::string saveName(int day) { return "war" + std::to_string(day) + ".sav"; }
};

// Every save succeeds, holds no more than its counts can, loads, and plays on as the war.
void expectSavedAndLoaded(const WarFindings& f) {
    EXPECT_GT(f.saves, 0);
    EXPECT_EQ(f.saveFailures, 0) << "first on day " << f.firstSaveFailure;
    EXPECT_EQ(f.loads, f.saves);
    EXPECT_EQ(f.loadMismatches, 0) << "first the save of day " << f.firstLoadMismatch;
    EXPECT_LE(f.maxUnassigned, MaxUnassigned);
    EXPECT_LE(f.maxGenerals, MaxUnassigned);
}

std::string lines(const std::vector<std::string>& all) {
    std::string text;
    for (const std::string& l : all) text += "\n  " + l;
    return text;
}

// The computer does not stall: what rests, a rule rests; nothing halts on an open place; no
// journey, headquarters or order goes round for ever.
void expectNoStall(const WarFindings& f) {
    EXPECT_TRUE(f.unexplainedRests.empty()) << "resting with no rule to rest them:" << lines(f.unexplainedRests);
    EXPECT_TRUE(f.haltedOpen.empty()) << "halted on places nobody holds:" << lines(f.haltedOpen);
    EXPECT_EQ(f.hqTransitOver30, 0) << "longest " << f.transitLongest;
    EXPECT_EQ(f.swapping, 0) << "longest " << f.swapLongest;
    EXPECT_EQ(f.seizeOver60, 0) << "longest " << f.seizeLongest;
}

// The computer playing the Union at General filled its pool of unassigned regiments in about a
// year, and from then on no save of the war could be written.
TEST_F(WholeWar, AGeneralWarPastItsSixHundredthDaySavesAndLoadsEveryFiftyDays) {
    WarPlan plan;
    plan.computer = 1;
    plan.preset = 4;
    plan.days = 620;
    plan.saveEvery = 50;
    const WarFindings f = playWar(plan);
    expectSavedAndLoaded(f);
    expectNoStall(f);
    EXPECT_EQ(f.saves, 12);
    EXPECT_GE(f.maxUnassigned, 200) << "the war fills its pool";
    EXPECT_GT(f.battles, 0);
}

// Saved at many nights, both sides and several presets, each save loaded in a program just
// started plays the next nights with the unbroken war's hashes.
TEST_F(WholeWar, ASavedWarPlaysOnAsTheUnbrokenWar) {
    for (const uint8_t computer : {uint8_t(1), uint8_t(2)})
        for (const int preset : {0, 4}) {
            SCOPED_TRACE(testing::Message() << "computer " << int(computer) << " preset " << preset);
            WarPlan plan;
            plan.computer = computer;
            plan.preset = preset;
            plan.days = 120;
            plan.saveEvery = 10;
            plan.nightsAfterLoad = 3;
            const WarFindings f = playWar(plan);
            expectSavedAndLoaded(f);
            expectNoStall(f);
        }
}

// A computer that never takes its turn leaves its armies where the war began: the check names
// them once they have stood for more than a hundred nights.
TEST_F(WholeWar, AComputerThatGivesNoOrdersFailsTheCheck) {
    for (const uint8_t computer : {uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(testing::Message() << "computer " << int(computer));
        WarPlan plan = frozenWar(computer, theatre_data::RestLimit + 2);
        const WarFindings f = playWar(plan);
        EXPECT_FALSE(f.unexplainedRests.empty()) << theatre_data::describe(f);
    }
}

// A formation of the computer halted on an enemy place that nobody holds is named after the
// fourth night, with the place; on a place the enemy holds it is not.
TEST_F(WholeWar, AnArmyHaltedOnAnOpenEnemyPlaceFailsTheCheck) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "open");
        std::string where;
        WarPlan plan = frozenWar(2, theatre_data::HaltLimit + 2);
        plan.setUp = [&](CampaignGame& game) {
            // The computer's first army on the player's place nearest to it, with or without a
            // garrison.
            Formation* army = game.world->sides.find(2)->firstChild;
            Facility* place = nullptr;
            for (const auto& p : game.world->places)
                if (p && p->owner() == 1 && bool(p->garrison) == held &&
                    (!place || campaignDistance(p->position, army->position) <
                                   campaignDistance(place->position, army->position)))
                    place = p.get();
            ASSERT_NE(place, nullptr);
            where = place->name();
            OrderRecord hold;
            hold.set(OrderHold, TransportRoad, place->position);
            army->setPositionDown(place->position);
            army->setOrdersDown(hold);
            attachToPlace(place, army, AttachedHalted);
        };
        const WarFindings f = playWar(plan);
        if (held) {
            EXPECT_TRUE(f.haltedOpen.empty()) << lines(f.haltedOpen);
        } else {
            ASSERT_EQ(f.haltedOpen.size(), 1u) << theatre_data::describe(f);
            EXPECT_NE(f.haltedOpen[0].find(where), std::string::npos) << f.haltedOpen[0];
        }
    }
}

// A formation of the computer sent to seize one place night after night, gaining no ground on
// it, is named after the sixtieth; one that gains ground as it goes is not, nor is a brigade
// following its command, the seize left on its record.
TEST_F(WholeWar, OneSeizeTargetGoneForMoreThanSixtyNightsFailsTheCheck) {
    struct Case {
        const char* what;
        bool follower, gainsGround;
        int named;
    } cases[] = {
        {"the army's seize, where it stood each night", false, false, 1},
        {"the army's seize, gaining ground", false, true, 0},
        {"a follower's record", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WarPlan plan = frozenWar(2, 62);
        Facility* place = nullptr;
        MapPoint stood;
        plan.orders = [&](CampaignGame& game, int day) {
            // The enemy's place farthest from the computer's first army, never reached.
            Formation* army = game.world->sides.find(2)->firstChild;
            if (day == 1) {
                stood = army->position;
                for (const auto& p : game.world->places)
                    if (p && p->owner() == 1 && (!place || campaignDistance(p->position, army->position) >
                                                               campaignDistance(place->position, army->position)))
                        place = p.get();
            }
            if (!c.gainsGround) army->setPositionDown(stood);
            OrderRecord advance;
            advance.set(OrderAdvance, TransportRoad, place->position);
            army->setOrdersDown(advance);
            Formation* seizing = army;
            while (c.follower && seizing->level < LevelBrigade) seizing = seizing->firstChild;
            ASSERT_EQ(seizing->hasOwnOrders(), !c.follower);
            seizing->destinationOrder.point = place->position;  // its command's way, over the place
            seizing->aiState->task = AiTaskSeize;
            seizing->aiState->target = place;
        };
        const WarFindings f = playWar(plan);
        EXPECT_EQ(f.seizeOver60, c.named) << theatre_data::describe(f);
    }
}

// The check weighs what a roll of the odds may send as the computer's rule rolls it: the share
// of thresholds (and the rating, without a commander) that answer go, or anything but hold.
TEST(WarWatchOdds, TheCheckReadsEachChanceAsTheComputerRollsIt) {
    struct Case {
        int rating;  // below 0: no commander
        int32_t own, enemy, bonus;
    } cases[] = {
        {0, 100, 0, 0},    {255, 0, 100, 0},  {255, 400, 100, 0}, {255, 10, 40, 0},  {0, 100, 100, 0},
        {255, 100, 100, 0}, {128, 150, 100, 40}, {255, 200, 100, 0}, {90, 299, 100, 0}, {0, 300, 100, 0},
        {200, 100, 300, 0}, {199, 100, 300, 0}, {190, 100, 300, 10}, {255, 100, 150, 0}, {-1, 391, 380, 0},
        {-1, 300, 100, 0},  {-1, 100, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rating " << c.rating << ", " << c.own << " against " << c.enemy);
        General g;
        int go = 0, notHeld = 0, rolls = 0;
        for (int rating = c.rating < 0 ? 0 : c.rating; rating <= (c.rating < 0 ? 255 : c.rating); ++rating) {
            g.ratings[1] = uint8_t(rating);
            for (int threshold = 0; threshold < 256; ++threshold, ++rolls) {
                const uint8_t d = AiPlayer::oddsDecision(&g, c.own, c.enemy, uint8_t(threshold), c.bonus);
                go += d == DecideAttack;
                notHeld += d != DecideHold;
            }
        }
        g.ratings[1] = uint8_t(std::max(c.rating, 0));
        const General* leader = c.rating < 0 ? nullptr : &g;
        EXPECT_DOUBLE_EQ(theatre_data::oddsChance(leader, c.own, c.enemy, c.bonus, false), double(go) / rolls);
        EXPECT_DOUBLE_EQ(theatre_data::oddsChance(leader, c.own, c.enemy, c.bonus, true), double(notHeld) / rolls);
    }
}

// A formation of the computer sent round two or four places, one a night, is named; one sent
// to a new place every night is not.
TEST_F(WholeWar, OrdersThatComeBackEveryFewNightsFailTheCheck) {
    // A round of marches fails; sent somewhere new every night it does not, nor does a hold
    // where it stands at a point that shifts by a fraction each night (a headquarters stands at
    // the mean of its brigades, which shuffle), nor a round of places that change hands between,
    // nor a defence of own places each threatened as it is sent there, nor an engagement of
    // enemy formations standing where it is sent.
    enum Task { NoTask, Defence, Engagement };
    struct Case {
        const char* what;
        int8_t type;
        size_t places;  // the round's places; none: where it stands
        bool changeHands;
        Task task;
        bool enemyThere;  // an enemy formation heads for (a defence) or stands at (an engagement) it
        int off;          // an engagement's points: this many map units east or south of the army
        int swapping;
    } cases[] = {
        {"a march round two places", OrderMarch, 2, false, NoTask, false, 0, 1},
        {"a march round four places", OrderMarch, 4, false, NoTask, false, 0, 1},
        {"a march to a new place each night", OrderMarch, 12, false, NoTask, false, 0, 0},
        {"a hold where it stands", OrderHold, 0, false, NoTask, false, 0, 0},
        {"a march round two places that change hands", OrderMarch, 2, true, NoTask, false, 0, 0},
        {"a defence round two own places nobody threatens", OrderMarch, 2, false, Defence, false, 0, 1},
        {"a defence round two own places, each threatened", OrderMarch, 2, false, Defence, true, 0, 0},
        {"an engagement round two points the enemy has left", OrderAdvance, 2, false, Engagement, false, 10, 1},
        {"an engagement round two enemy formations where they stand", OrderAdvance, 2, false, Engagement, true, 10, 0},
        {"an engagement round two enemy formations beyond its reach", OrderAdvance, 2, false, Engagement, true, 130, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WarPlan plan = frozenWar(2, 12);
        MapPoint stands;
        plan.orders = [&](CampaignGame& game, int day) {
            Formation* army = game.world->sides.find(2)->firstChild;
            if (day == 1) stands = army->position;
            std::vector<Facility*> places;
            for (const auto& p : game.world->places)
                if (p && places.size() < c.places && (c.task != Defence || p->owner() == 2)) places.push_back(p.get());
            if (c.changeHands)
                for (Facility* p : places) p->setOwner(p->owner() == 1 ? 2 : 1);
            if (places.empty()) army->position.x = stands.x + day % 3;
            Facility* place = places.empty() ? nullptr : places[size_t(day) % places.size()];
            MapPoint to = place ? place->position : army->position;
            // An engagement by turns east and south of the army.
            if (c.task == Engagement)
                to = day % 2 ? MapPoint{stands.x + c.off * MapUnit, stands.y} : MapPoint{stands.x, stands.y + c.off * MapUnit};
            OrderRecord order;
            order.set(OrderType(c.type), TransportRoad, to);
            army->giveOrder(order);
            if (c.task == NoTask) return;
            army->aiState->task = c.task == Defence ? AiTaskDefend : AiTaskEngage;
            army->aiState->target = c.task == Defence ? place : nullptr;
            // The enemy stands and heads far off, but for its first army, which heads for the place
            // the army is sent to defend, or stands where the army is sent to engage it.
            std::function<void(Formation*)> away = [&](Formation* e) {
                for (; e; e = e->nextSibling) {
                    e->position = e->currentOrder.point = MapPoint{};
                    if (e->level < LevelBrigade) away(e->firstChild);
                }
            };
            Formation* enemy = game.world->sides.find(1)->firstChild;
            away(enemy);
            if (c.enemyThere) (c.task == Defence ? enemy->currentOrder.point : enemy->position) = to;
        };
        const WarFindings f = playWar(plan);
        EXPECT_EQ(f.swapping, c.swapping) << theatre_data::describe(f);
    }
}

// The thirty wars to the calendar's end, saved every 20 days: both sides, presets 0, 2 and 4,
// seeds 1861 to 1865. MRK_WAR=computer,preset plays one side and preset, MRK_WAR_SEED one seed;
// MRK_WAR_WORST=1 names who held each longest run.
TEST_F(WholeWar, TheWarsToTheCalendarsEnd) {
    if (!longWars()) GTEST_SKIP() << "MRK_LONG_WARS=1 plays them";
    for (const uint32_t seed : warSeeds())
        for (const uint8_t computer : {uint8_t(1), uint8_t(2)})
            for (const int preset : {0, 2, 4}) {
                int onlyComputer = 0, onlyPreset = 0;
                if (const char* w = std::getenv("MRK_WAR");
                    w && std::sscanf(w, "%d,%d", &onlyComputer, &onlyPreset) == 2 &&
                    (onlyComputer != computer || onlyPreset != preset))
                    continue;
                SCOPED_TRACE(testing::Message() << "computer " << int(computer) << " preset " << preset << " seed "
                                                << seed);
                WarPlan plan;
                plan.computer = computer;
                plan.preset = preset;
                plan.days = 2000;
                plan.seed = seed;
                const WarFindings f = playWar(plan);
                std::printf("%s\n", theatre_data::describe(f).c_str());
                std::fflush(stdout);
                expectSavedAndLoaded(f);
                expectNoStall(f);
            }
}

} // namespace
