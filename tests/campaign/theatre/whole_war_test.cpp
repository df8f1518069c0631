// Whole wars against a player who gives no orders, played as the game plays them headless (the
// game's own day, every battle question left to its time-out): the computer on either side, at
// several realism presets and seeds, to the calendar's end, saved every few nights. Every save
// must succeed, and each one, loaded as the main menu loads it in a program just started (the
// generators elsewhere), must play on night by night with the hashes of the unbroken war. The
// opponent must not stall (war_watch.h): no formation of the computer stands unmoved and
// unfought for more than a hundred nights unless a rule of the campaign rests it, none stays
// halted on an enemy place nobody holds, no journey or headquarters stays in transit for ever,
// no formation's orders come back night after night. CI plays short wars; MRK_LONG_WARS=1 plays
// the thirty wars to November 1864 and prints a line of figures for each. Nor may the map show
// what a player would not believe of either side (map_watch.h): formations left standing in
// the sea, still forces fighting night after night, a place stormed again within the day, towns
// changing hands again and again with no fight, formations coming back to one point for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <memory>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/campaign/theatre/war_watch.h"
#include "tests/campaign/world/forces_fixture.h"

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
    // A saved campaign to play on from instead of a new one: its side, settings and generators
    // are the save's.
    std::string from;
    // Before the first night, on the new campaign.
    std::function<void(CampaignGame&)> setUp;
    // A frozen computer's orders of the night (day counts from 1), given in place of its turn.
    std::function<void(CampaignGame&, int)> orders;
    // After every hour of the day's movement.
    std::function<void(CampaignGame&)> hourly;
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

class WholeWar : public theatre_data::ComputerWar {
protected:
    // One night and day as the game plays them; a frozen computer takes no turn, and has the
    // plan's orders instead when it gives some.
    void playNight(CampaignGame& game, DayScreen& screen, const WarPlan* frozen = nullptr, int day = 0) {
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
        CampaignGame& game = plan.from.empty() ? start(uint8_t(plan.computer ^ 3), plan.seed)
                                               : theatre_data::loadSavedWar(plan.from.c_str(), &reports_);
        if (!game.opponent) {
            ADD_FAILURE() << plan.from << ": the computer plays no side of this war";
            return {};
        }
        const uint8_t computer = game.opponent->side;
        if (plan.setUp) plan.setUp(game);
        const auto wallStart = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        theatre_data::MapWatch map(game, computer);
        WarWatch watch(game, computer, *game.opponent, map);
        struct Hourly : DayScreen {
            CampaignGame& game;
            const WarPlan& plan;
            Hourly(CampaignGame& game, const WarPlan& plan) : game(game), plan(plan) {}
            void hourMoved() override {
                if (plan.hourly) plan.hourly(game);
            }
        } hourly(game, plan);
        theatre_data::SharedDay day({&watch, &map, &hourly});
        watch.findings.computer = computer;
        watch.findings.preset = options_.options.realism[0].value();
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
        int night = 0;
        while (night < plan.days) {
            ++night;
            playNight(game, day, plan.frozen ? &plan : nullptr, night);
            hashes.push_back(campaignHash(game));
            map.endOfDay(night);
            watch.endOfDay(night);
            const bool over = game.endOfWar().has_value();
            if (!over) writeHash();
            if (!over && plan.saveEvery && night % plan.saveEvery == 0) {
                ++watch.findings.saves;
                try {
                    saveCampaign(saveName(night).c_str(), game);
                    saved.push_back(night);
                } catch (const Error& e) {
                    ++watch.findings.saveFailures;
                    if (watch.findings.firstSaveFailure < 0) watch.findings.firstSaveFailure = night;
                }
            }
            if (over) break;
        }
        if (hashOut) std::fclose(hashOut);
        watch.finish(night);
        watch.closeWindow(night);
        WarFindings f = watch.findings;
        f.map = map.findings;
        f.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        f.cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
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

    // Wars to the calendar's end at each seed, both sides and each preset, saved every 20 days,
    // each with its line of figures and its row of the table; all must pass the check.
    // MRK_WAR=computer,preset plays one side and preset, MRK_WAR_SEED one seed.
    void playLongWars(const std::vector<uint32_t>& seeds, std::initializer_list<int> presets);
    // One war to the calendar's end, with its figures, under every watch.
    void playLongWar(WarPlan plan);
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
    EXPECT_EQ(f.swapping, 0) << "longest " << f.swapLongest << ", coming back:" << lines(f.swaps);
    EXPECT_EQ(f.seizeOver60, 0) << "longest " << f.seizeLongest;
}

// Nothing on the map a player would not believe: no formation left standing in the sea, no
// still forces fighting night after night, no place storming again within the day, no town
// changing hands again and again with no fight, no formation coming back to a point for ever.
void expectBelievable(const theatre_data::MapFindings& m) {
    EXPECT_TRUE(m.onWater.empty()) << "standing on the water:" << lines(m.onWater);
    EXPECT_TRUE(m.stillBattles.empty()) << "fighting at one point night after night:" << lines(m.stillBattles);
    EXPECT_TRUE(m.assaultsAgain.empty()) << "storming a place again within the day:" << lines(m.assaultsAgain);
    EXPECT_TRUE(m.flipping.empty()) << "changing hands with no fight:" << lines(m.flipping);
    EXPECT_TRUE(m.rounds.empty()) << "coming back to a point again and again:" << lines(m.rounds);
}

// Points of the map on a grid of `step` map units, within `reach` of a point each way, that the
// test keeps, nearest first to the point.
std::vector<MapPoint> gridPoints(const MapPoint& from, int reach, int step,
                                 const std::function<bool(const MapPoint&)>& keep) {
    std::vector<MapPoint> points;
    const int32_t x0 = from.x / MapUnit, y0 = from.y / MapUnit;
    for (int32_t x = std::max(x0 - reach, step); x < std::min(x0 + reach, MapWidth / MapUnit); x += step)
        for (int32_t y = std::max(y0 - reach, step); y < std::min(y0 + reach, MapHeight / MapUnit); y += step)
            if (const MapPoint p{x * MapUnit, y * MapUnit}; keep(p)) points.push_back(p);
    std::stable_sort(points.begin(), points.end(), [&](const MapPoint& a, const MapPoint& b) {
        return campaignDistance(a, from) < campaignDistance(b, from);
    });
    return points;
}

// The first of the points that lie `apart` map units or more from each other and from those given.
std::vector<MapPoint> spacedOut(const std::vector<MapPoint>& points, size_t n, int apart, std::vector<MapPoint> taken = {}) {
    std::vector<MapPoint> chosen;
    for (const MapPoint& p : points) {
        if (chosen.size() == n) break;
        if (std::all_of(taken.begin(), taken.end(),
                        [&](const MapPoint& q) { return campaignDistance(p, q) >= apart * MapUnit; })) {
            chosen.push_back(p);
            taken.push_back(p);
        }
    }
    return chosen;
}

// Water all round the point, as far as `reach` map units.
bool openWater(const CampaignWorld& world, const MapPoint& p, int reach = 12) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (!world.isImpassable(MapPoint{p.x + dx * reach * MapUnit, p.y + dy * reach * MapUnit})) return false;
    return true;
}

// Ground that can be crossed, with no brigade and no place within 70 map units.
std::function<bool(const MapPoint&)> emptyGround(const CampaignWorld& world) {
    auto taken = std::make_shared<std::vector<MapPoint>>();
    for (const auto& p : world.places)
        if (p) taken->push_back(p->position);
    auto brigade = [&](const Formation* f) {
        if (f->level == LevelBrigade) taken->push_back(f->position);
    };
    for (Formation* root = world.sides.first; root; root = root->nextSibling) theatre_data::forEachBelow(root, brigade);
    return [&world, taken](const MapPoint& p) {
        return !world.isImpassable(p) && std::all_of(taken->begin(), taken->end(), [&](const MapPoint& q) {
            return campaignDistance(p, q) >= 70 * MapUnit;
        });
    };
}

// The brigades of the side, in tree order.
std::vector<Formation*> brigadesOf(const CampaignWorld& world, uint8_t side) {
    std::vector<Formation*> brigades, stack{world.sides.find(side)};
    while (!stack.empty()) {
        Formation* f = stack.back();
        stack.pop_back();
        if (f->level == LevelBrigade) brigades.push_back(f);
        std::vector<Formation*> children;
        for (Formation* c = f->firstChild; c && f->level < LevelBrigade; c = c->nextSibling) children.push_back(c);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return brigades;
}

// The formation, with those it leads, standing at the point with its own order there.
void standAt(Formation* f, const MapPoint& at, OrderType type = OrderHold) {
    OrderRecord order;
    order.set(type, TransportRoad, at);
    f->setPositionDown(at);
    f->giveOwnOrder(order);
}

// A brigade of the side, the last that has one, and water where its march back to where it
// stands now would be stopped: no boat or train serves it there.
std::pair<Formation*, MapPoint> strandedWhere(const CampaignWorld& w, uint8_t side) {
    const std::vector<Formation*> brigades = brigadesOf(w, side);
    for (auto b = brigades.rbegin(); b != brigades.rend(); ++b) {
        Formation* brigade = *b;
        const MapPoint home = brigade->position;
        for (const MapPoint& p : gridPoints(home, 2400, 12, [&](const MapPoint& p) { return w.isImpassable(p); })) {
            brigade->position = p;
            const bool stops = strandedJourney(w, *brigade, home).stops;
            brigade->position = home;
            if (stops) return {brigade, p};
        }
    }
    return {nullptr, {}};
}

// Some line names it.
bool names(const std::vector<std::string>& lines, const std::string& who) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(who) != std::string::npos; });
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
    expectBelievable(f.map);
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
            expectBelievable(f.map);
        }
}

// A computer that never takes its turn leaves its armies where the war began: the check names
// them once they have stood for more than a hundred nights, also a brigade whose point shifts a
// unit back and forth each night on open ground, and (the Confederacy's: water that stops it lies near
// its last brigade) a brigade put on the water with its last sending across it (it never walked,
// so nothing stopped it there).
TEST_F(WholeWar, AComputerThatGivesNoOrdersFailsTheCheck) {
    for (const uint8_t computer : {uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(testing::Message() << "computer " << int(computer));
        WarPlan plan = frozenWar(computer, theatre_data::RestLimit + 2);
        Formation* shifting = nullptr;
        MapPoint stood;
        std::vector<std::string> who;
        plan.setUp = [&](CampaignGame& game) {
            const CampaignWorld& w = *game.world;
            shifting = brigadesOf(w, computer).front();
            stood = gridPoints(shifting->position, 300, 25, emptyGround(w)).front();
            who.push_back(theatre_data::unitName(w, shifting));
            if (computer == 1) return;
            // Water from which the brigade's march to where it stands finds no boat or train.
            const auto [onWater, at] = strandedWhere(w, computer);
            ASSERT_NE(onWater, nullptr);
            onWater->aiState->sent = true;
            onWater->aiState->sentTo = onWater->position;
            standAt(onWater, at);
            who.push_back(theatre_data::unitName(w, onWater));
        };
        plan.orders = [&](CampaignGame&, int night) { standAt(shifting, MapPoint{stood.x + (night % 2) * MapUnit, stood.y}); };
        const WarFindings f = playWar(plan);
        EXPECT_FALSE(f.unexplainedRests.empty()) << theatre_data::describe(f);
        for (const std::string& name : who) EXPECT_TRUE(names(f.unexplainedRests, name)) << theatre_data::describe(f);
    }
}

// The turn's review holds a group with a tenth of its men away where it stands, and the hold
// stands for the night: a brigade of the computer holding with a quarter of its men away each
// night rests by that rule; the same brigade with all its men there, free for the turn, is named
// (a garrison the defence sent out and back every night stood a hundred nights between a rule
// and this one, and was named for the nights it gathered its men).
TEST_F(WholeWar, AGroupHeldToGatherItsMenRestsOnlyWhileATenthOfThemAreAway) {
    WarPlan plan = frozenWar(2, theatre_data::RestLimit + 2);
    Formation *gathering = nullptr, *free = nullptr;
    MapPoint gatheringAt, freeAt;
    std::string gatheringName, freeName;
    plan.setUp = [&](CampaignGame& game) {
        const CampaignWorld& w = *game.world;
        const std::vector<Formation*> ours = brigadesOf(w, 2);
        gathering = ours.front();
        free = ours.back();
        const std::vector<MapPoint> ground = gridPoints(gathering->position, 300, 25, emptyGround(w));
        ASSERT_GE(ground.size(), 2u);
        gatheringAt = ground[0], freeAt = ground[1];
        gatheringName = theatre_data::unitName(w, gathering);
        freeName = theatre_data::unitName(w, free);
    };
    plan.orders = [&](CampaignGame&, int) {
        standAt(gathering, gatheringAt);
        standAt(free, freeAt);
        for (Formation* r = gathering->firstChild; r; r = r->nextSibling)
            if (Regiment* regiment = asRegiment(r)) regiment->menAbsent = uint16_t(regiment->menPresent / 4);
    };
    const WarFindings f = playWar(plan);
    EXPECT_FALSE(names(f.unexplainedRests, gatheringName)) << theatre_data::describe(f);
    EXPECT_TRUE(names(f.unexplainedRests, freeName)) << theatre_data::describe(f);
}

// A formation of the computer halted on an enemy place that nobody holds is named after the
// fourth night, with the place, also when the place is its own at the end of every other day
// (given back to the enemy each night); on a place the enemy holds it is not.
TEST_F(WholeWar, AnArmyHaltedOnAnOpenEnemyPlaceFailsTheCheck) {
    struct Case {
        const char* what;
        bool held, changingHands;
    } cases[] = {{"open", false, false}, {"open, changing hands", false, true}, {"held", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool held = c.held;
        std::string where;
        WarPlan plan = frozenWar(2, theatre_data::HaltLimit + 2);
        Facility* halted = nullptr;
        if (c.changingHands) {
            plan.orders = [&](CampaignGame&, int) { halted->setOwner(1); };
            plan.hourly = [&](CampaignGame& game) {
                if (game.clock.timeOfDay == EveningTime - CentisecondsPerHour && game.clock.day % 2) halted->setOwner(2);
            };
        }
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
            halted = place;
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

// The check weighs a seize as the computer's own rule gives its order once the odds let the
// group go: under the personality whose commanders seize, a group with no commander above it is
// never sent (its result is drawn 0 to 2), one with a commander as often as his result is 3 or
// more; under the others a group is sent unless its commander withdraws. Read as sure, a
// commanderless army standing by an enemy town it was never to seize seemed held by the odds
// alone, 186 nights running.
TEST(WarWatchOdds, TheCheckReadsASeizesOrderAsTheComputersRuleGivesIt) {
    struct Case {
        uint8_t personality;
        int rating;  // below 0: no commander; else his second and third ratings
    } cases[] = {{10, -1}, {10, 0}, {10, 128}, {10, 255}, {7, -1}, {7, 0}, {7, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "personality " << int(c.personality) << ", rating " << c.rating);
        world_test::WorldOptions options;
        options.options.players = 1;
        CampaignWorld w;
        Facility* place = world_test::addPlace(w, "Chambersburg", 1, world_test::at(300, 100));
        world_test::addForces(w.sides, 1, {world_test::at(900, 900)});
        Formation* army = world_test::addForces(w.sides, 2, {world_test::at(320, 100)}).army;
        if (c.rating >= 0) {
            army->commander = std::make_unique<General>();
            army->commander->ratings[1] = army->commander->ratings[2] = uint8_t(c.rating);
        }
        ComputerOpponent ai;
        ai.setUp(w, 2, true);
        ai.personality = c.personality;
        constexpr int Tries = 4000;
        int sent = 0;
        options.options.seedGenerators(1869);
        for (int i = 0; i < Tries; ++i) {
            army->aiState->task = AiTaskNone;
            ai.sendByCode(AiTaskSeize, place->position, army, place, nullptr);
            sent += army->aiState->task == AiTaskSeize;
        }
        EXPECT_NEAR(double(sent) / Tries, theatre_data::seizeOrderChance(c.personality, army), 0.02);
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

// A formation of either side standing on the water, not carried, is named after the tenth
// night: one holding there, one whose point shifts a unit a night, a division with the brigades
// placed beside it. One moving five units a night is not, nor one the transport choice stopped
// there (no boat or train serves it), nor the division's following brigades: those two are
// reported. The hour walk takes them all to the nearest ground: put back after every hour, they
// stand as a rule that left them there would have them.
TEST_F(WholeWar, StandingOnTheWaterFailsTheCheck) {
    WarPlan plan = frozenWar(2, theatre_data::WaterLimit + 2);
    struct Stander {
        const char* what;
        Formation* f = nullptr;
        MapPoint at{};
        int shift = 0;  // map units east on even nights
        std::string name{};
        MapPoint now{};  // where it stands tonight
    };
    std::vector<Stander> standers = {{"the computer's brigade holding"}, {"the player's brigade holding"},
                                     {"a brigade shifting a unit a night", nullptr, {}, 1},
                                     {"a brigade moving five units a night", nullptr, {}, 5},
                                     {"a division holding"}, {"a brigade stopped by the transport choice"}};
    std::vector<std::string> following;
    OrderRecord march;  // the stopped brigade's, back to where it stood
    plan.setUp = [&](CampaignGame& game) {
        const CampaignWorld& w = *game.world;
        const std::vector<Formation*> ours = brigadesOf(w, 2), theirs = brigadesOf(w, 1);
        standers[0].f = ours[0];
        standers[1].f = theirs[0];
        standers[2].f = ours[1];
        standers[3].f = ours[2];
        standers[5].f = ours.back();
        // A division of the computer's whose brigades none of those is.
        for (Formation* b : ours)
            if (b->parent->level == LevelDivision && b->parent->childCount >= 2 && b->parent != ours[0]->parent &&
                b->parent != ours[1]->parent && b->parent != ours[2]->parent && b->parent != ours.back()->parent)
                standers[4].f = b->parent;
        ASSERT_NE(standers[4].f, nullptr);
        // Water where the stopped brigade's march toward where it stands now finds no boat nor
        // train, and open water far from it and from each other for the rest.
        Formation* stopped = standers[5].f;
        const MapPoint home = stopped->position;
        const auto [brigade, at] = strandedWhere(w, 2);
        ASSERT_EQ(brigade, stopped);
        standers[5].at = at;
        const std::vector<MapPoint> open =
            spacedOut(gridPoints(standers[5].at, 800, 16, [&](const MapPoint& p) { return openWater(w, p); }), 5, 100,
                      {standers[5].at});
        ASSERT_EQ(open.size(), 5u);
        for (size_t i = 0; i < 5; ++i) standers[i].at = open[i];
        for (Stander& s : standers) {
            s.name = theatre_data::unitName(w, s.f);
            s.now = s.at;
            standAt(s.f, s.at, &s == &standers[5] ? OrderMarch : OrderHold);
        }
        march.set(OrderMarch, TransportRoad, home);
        stopped->giveOwnOrder(march);
        for (Formation* b = standers[4].f->firstChild; b; b = b->nextSibling) following.push_back(theatre_data::unitName(w, b));
    };
    plan.orders = [&](CampaignGame&, int night) {
        for (Stander& s : standers)
            if (s.shift) {
                s.now = MapPoint{s.at.x + (night % 2 ? 0 : s.shift * MapUnit), s.at.y};
                standAt(s.f, s.now);
            }
    };
    plan.hourly = [&](CampaignGame&) {
        for (const Stander& s : standers) s.f->setPositionDown(s.now);
        standers[5].f->giveOwnOrder(march);
    };
    const theatre_data::MapFindings m = playWar(plan).map;
    for (const Stander& s : standers) {
        SCOPED_TRACE(s.what);
        const bool fails = s.shift != 5 && &s != &standers[5];
        EXPECT_EQ(names(m.onWater, s.name), fails) << theatre_data::describe(m);
    }
    EXPECT_TRUE(names(m.stoppedOnWater, standers[5].name)) << theatre_data::describe(m);
    EXPECT_TRUE(std::any_of(following.begin(), following.end(), [&](const std::string& b) { return names(m.followingOnWater, b); }))
        << theatre_data::describe(m);
    EXPECT_EQ(m.onWater.size(), 4u) << theatre_data::describe(m);
}

// Two enemy brigades put together at one point every night with orders to attack fight there
// night after night: named after the tenth night. A pair put together five units further on
// each night is not.
TEST_F(WholeWar, StillForcesFightingNightAfterNightFailTheCheck) {
    WarPlan plan = frozenWar(2, theatre_data::StillBattleLimit + 2);
    struct Pair {
        Formation *ours = nullptr, *theirs = nullptr;
        MapPoint at{};
        int step = 0;  // map units east each night
        std::string name{};
    } pairs[2];
    plan.setUp = [&](CampaignGame& game) {
        const CampaignWorld& w = *game.world;
        const std::vector<Formation*> ours = brigadesOf(w, 2), theirs = brigadesOf(w, 1);
        const std::vector<MapPoint> ground = spacedOut(gridPoints(ours[0]->position, 600, 25, emptyGround(w)), 2, 200);
        ASSERT_EQ(ground.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            pairs[i] = {ours[size_t(i)], theirs[size_t(i)], ground[size_t(i)], i * 5, theatre_data::unitName(w, ours[size_t(i)])};
        }
    };
    plan.orders = [&](CampaignGame&, int night) {
        for (const Pair& p : pairs) {
            const MapPoint at{p.at.x + night * p.step * MapUnit, p.at.y};
            standAt(p.ours, at, OrderAttack);
            standAt(p.theirs, at, OrderAttack);
        }
    };
    const theatre_data::MapFindings m = playWar(plan).map;
    EXPECT_TRUE(names(m.stillBattles, pairs[0].name)) << theatre_data::describe(m);
    EXPECT_FALSE(names(m.stillBattles, pairs[1].name)) << theatre_data::describe(m);
    EXPECT_GT(m.battleLongest, theatre_data::StillBattleLimit);
}

// A brigade sent in again and again against an enemy place within the day (after each hour
// let out of what its assault left it in: the siege, or the place it took, given back) is
// named; storming it once a day, as the engaged mark allows, it is not.
TEST_F(WholeWar, StormingOnePlaceAgainWithinTheDayFailsTheCheck) {
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "again within the day" : "once a day");
        WarPlan plan = frozenWar(2, 2);
        Formation* brigade = nullptr;
        Facility* place = nullptr;
        std::string name;
        plan.setUp = [&](CampaignGame& game) {
            CampaignWorld& w = *game.world;
            brigade = brigadesOf(w, 2)[0];
            // The player's place with no garrison farthest from the computer's first brigade.
            for (const auto& p : w.places)
                if (p && p->owner() == 1 && !p->garrison &&
                    (!place || campaignDistance(p->position, brigade->position) >
                                   campaignDistance(place->position, brigade->position)))
                    place = p.get();
            ASSERT_NE(place, nullptr);
            name = theatre_data::unitName(w, brigade);
            standAt(brigade, MapPoint{place->position.x + MapUnit, place->position.y}, OrderAttack);
            brigade->destinationOrder.point = place->position;
        };
        if (again)
            plan.hourly = [&](CampaignGame&) {
                if (brigade->place) attachToPlace(brigade->place, brigade, AttachedNone);
                place->setOwner(1);
                for (Formation* f = brigade; f; f = f == brigade ? brigade->firstChild : f->nextSibling)
                    f->flags2 &= uint8_t(~FormationEngaged);
                brigade->setOwnCurrentOrder(OrderAttack, place->position);
            };
        const theatre_data::MapFindings m = playWar(plan).map;
        EXPECT_EQ(names(m.assaultsAgain, name), again) << theatre_data::describe(m);
        EXPECT_EQ(m.assaultsMost > 1, again) << theatre_data::describe(m);
    }
}

// A place changing hands every night with no fight, by no rule or stormed empty, is named after
// the seventh change within sixty nights, with the rule of each change; one changing hands six
// times is not.
TEST_F(WholeWar, APlaceChangingHandsAgainAndAgainWithNoFightFailsTheCheck) {
    WarPlan plan = frozenWar(2, theatre_data::FlipLimit + 2);
    Facility *flipped = nullptr, *stormed = nullptr, *sixTimes = nullptr;
    Formation* stormers[3] = {};  // by side
    std::string placeNames[3];    // kept for when the war is gone
    plan.setUp = [&](CampaignGame& game) {
        CampaignWorld& w = *game.world;
        std::vector<Facility*> open;
        const auto empty = emptyGround(w);
        for (const auto& p : w.places)
            if (p && p->owner() && !p->garrison && empty(MapPoint{p->position.x + 80 * MapUnit, p->position.y}))
                open.push_back(p.get());
        ASSERT_GE(open.size(), 3u);
        flipped = open[0], stormed = open[1], sixTimes = open[2];
        for (size_t i = 0; i < 3; ++i) placeNames[i] = open[i]->name();
        stormed->setFortification(0);
        stormers[1] = brigadesOf(w, 1)[0];
        stormers[2] = brigadesOf(w, 2)[0];
        for (Formation* b : {stormers[1], stormers[2]}) standAt(b, MapPoint{stormed->position.x + 80 * MapUnit, stormed->position.y});
    };
    plan.orders = [&](CampaignGame&, int night) {
        flipped->setOwner(uint8_t(flipped->owner() ^ 3));
        if (night <= theatre_data::FlipLimit) sixTimes->setOwner(uint8_t(sixTimes->owner() ^ 3));
        // Whoever took it last stands off; the other side storms it.
        const uint8_t taker = uint8_t(stormed->owner() ^ 3);
        standAt(stormers[taker ^ 3], MapPoint{stormed->position.x + 80 * MapUnit, stormed->position.y});
        standAt(stormers[taker], MapPoint{stormed->position.x + MapUnit, stormed->position.y}, OrderAttack);
    };
    const theatre_data::MapFindings m = playWar(plan).map;
    EXPECT_TRUE(names(m.flipping, placeNames[0] + " changed hands")) << theatre_data::describe(m);
    EXPECT_TRUE(names(m.flipping, placeNames[1] + " changed hands")) << theatre_data::describe(m);
    EXPECT_FALSE(names(m.flipping, placeNames[2] + " changed hands")) << theatre_data::describe(m);
    // Each change with the rule that made it.
    EXPECT_TRUE(names(m.flipping, "stormed, no fight")) << theatre_data::describe(m);
    EXPECT_TRUE(names(m.flipping, "no rule told of it, no fight")) << theatre_data::describe(m);
}

// A brigade of the computer sent back and forth between two points comes back to the first an
// eleventh time within 300 nights: named. The same round between a post it holds and where it
// goes when released is the post's (reported, not named); one sent somewhere new every night
// is not.
TEST_F(WholeWar, AFormationComingBackToOnePointAgainAndAgainFailsTheCheck) {
    WarPlan plan = frozenWar(2, 2 * theatre_data::ArrivalLimit + 2);
    struct Rounder {
        Formation* f = nullptr;
        MapPoint at{};
        bool posted = false, onward = false;
        std::string name{};
    } rounders[3];
    plan.setUp = [&](CampaignGame& game) {
        const CampaignWorld& w = *game.world;
        const std::vector<Formation*> ours = brigadesOf(w, 2);
        // Ground ten units east of them too: on the water there, the hour walk took the brigade to
        // the nearest ground, short of where it was sent.
        const auto empty = emptyGround(w);
        const std::vector<MapPoint> ground = spacedOut(gridPoints(ours[0]->position, 600, 25,
                                                                  [&](const MapPoint& p) {
                                                                      return empty(p) && !w.isImpassable({p.x + 10 * MapUnit, p.y});
                                                                  }),
                                                       3, 300);
        ASSERT_EQ(ground.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            rounders[i] = {ours[i], ground[i], i == 1, i == 2, theatre_data::unitName(w, ours[i])};
    };
    plan.orders = [&](CampaignGame&, int night) {
        for (const Rounder& r : rounders) {
            const int32_t east = r.onward ? night * 10 * MapUnit : night % 2 ? 0 : 10 * MapUnit;
            standAt(r.f, MapPoint{r.at.x + east, r.at.y});
            if (r.posted) {
                r.f->aiState->flags = uint8_t(night % 2 ? r.f->aiState->flags | AiPosted : r.f->aiState->flags & ~AiPosted);
            }
        }
    };
    const theatre_data::MapFindings m = playWar(plan).map;
    EXPECT_TRUE(names(m.rounds, rounders[0].name)) << theatre_data::describe(m);
    EXPECT_FALSE(names(m.rounds, rounders[1].name)) << theatre_data::describe(m);
    EXPECT_TRUE(names(m.postRounds, rounders[1].name)) << theatre_data::describe(m);
    EXPECT_FALSE(names(m.rounds, rounders[2].name)) << theatre_data::describe(m);
}

void WholeWar::playLongWars(const std::vector<uint32_t>& seeds, std::initializer_list<int> presets) {
    for (const uint32_t seed : seeds)
        for (const uint8_t computer : {uint8_t(1), uint8_t(2)})
            for (const int preset : presets) {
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
                plan.seed = seed;
                playLongWar(plan);
            }
}

void WholeWar::playLongWar(WarPlan plan) {
    plan.days = 2000;
    const WarFindings f = playWar(plan);
    std::printf("%s\n  %s\n%s\n", theatre_data::describe(f).c_str(), theatre_data::describe(f.map).c_str(),
                theatre_data::tableRow(f).c_str());
    std::fflush(stdout);
    expectSavedAndLoaded(f);
    expectNoStall(f);
    expectBelievable(f.map);
}

// The thirty wars: both sides, presets 0, 2 and 4, seeds 1861 to 1865. MRK_WAR_WORST=1 names
// who held each longest run.
TEST_F(WholeWar, TheWarsToTheCalendarsEnd) {
    if (!longWars()) GTEST_SKIP() << "MRK_LONG_WARS=1 plays them";
    playLongWars(theatre_data::warSeeds(1861, 1865), {0, 2, 4});
}

// The hundred wars: both sides, presets 0 to 4, seeds 1861 to 1870 (scripts/whole_wars.sh plays
// them side by side and gathers their table).
TEST_F(WholeWar, TheHundredWars) {
    if (!longWars()) GTEST_SKIP() << "MRK_LONG_WARS=1 plays them";
    playLongWars(theatre_data::warSeeds(1861, 1870), {0, 1, 2, 3, 4});
}

// The war a player began in `mrk` and saved on the orders screen (MRK_WAR_FROM=FILE), played on
// from the save to the calendar's end against an idle player (scripts/player_wars.sh compares its
// nights with the program's own and gathers what the check finds).
TEST_F(WholeWar, TheWarFromASave) {
    const char* from = std::getenv("MRK_WAR_FROM");
    if (!from || !*from) GTEST_SKIP() << "MRK_WAR_FROM=FILE names the saved war";
    WarPlan plan;
    plan.from = from;
    plan.seed = 0;  // the save's own generators play it
    try {
        playLongWar(plan);
    } catch (const Error& e) {
        FAIL() << from << ": " << (e.message() ? e.message() : "not a saved war");
    }
}

// A group rested by a rule for a hundred nights and sent elsewhere on the last one sets out (it
// boards at its port, or is under way) without yet leaving its stand: its rest ends there and
// it is not named (a corps held 146 nights in its defence was named for the night it boarded for
// Norfolk, where it landed the next). One that has not gone by the next night is named, even
// held by a rule again (sent on foot across water, stopped, held to gather and sent again).
TEST_F(WholeWar, AGroupSentOnTheNightItsRestEndsIsNamedOnlyIfItHasNotGoneByTheNext) {
    const int days = theatre_data::RestLimit + 3;
    struct Case {
        int sentOn;
        bool named;
    };
    for (const Case c : {Case{days, false}, Case{days - 1, true}}) {
        SCOPED_TRACE(testing::Message() << "sent on night " << c.sentOn);
        WarPlan plan = frozenWar(2, days);
        Formation* brigade = nullptr;
        MapPoint at, away;
        std::string name;
        int night = 0;
        plan.setUp = [&](CampaignGame& game) {
            const CampaignWorld& w = *game.world;
            brigade = brigadesOf(w, 2).front();
            const std::vector<MapPoint> ground = gridPoints(brigade->position, 300, 25, emptyGround(w));
            ASSERT_GE(ground.size(), 2u);
            at = ground.front(), away = ground.back();
            name = theatre_data::unitName(w, brigade);
        };
        plan.orders = [&](CampaignGame&, int n) {
            night = n;
            const bool sent = n == c.sentOn;
            if (sent)
                standAt(brigade, away, OrderMarch), brigade->setPositionDown(at);
            else
                standAt(brigade, at);
            // Held to gather its men on every night but the one it is sent.
            for (Formation* r = brigade->firstChild; r; r = r->nextSibling)
                if (Regiment* regiment = asRegiment(r)) regiment->menAbsent = uint16_t(regiment->menPresent / 4);
        };
        // Setting out, it has not yet left where it stood when the night ends.
        plan.hourly = [&](CampaignGame&) {
            if (night == c.sentOn) brigade->setPositionDown(at);
        };
        const WarFindings f = playWar(plan);
        EXPECT_EQ(names(f.unexplainedRests, name), c.named) << theatre_data::describe(f);
    }
}

// A brigade of the computer (the Confederacy) standing on its own near an enemy place whose
// garrison is a little stronger than it (no roll of the odds sends it there by itself), and
// brigades of the computer set by to help it: the fixture of the tests of what a gathering may
// take and what contests a place.
struct ByAHeldPlace {
    Facility* place = nullptr;
    Formation* garrison = nullptr;
    Formation* brigade = nullptr;
    MapPoint at;
    std::string name;
};

// The formation or one it leads.
bool within(const Formation* f, const Formation* tree) {
    for (; f; f = f->parent)
        if (f == tree) return true;
    return false;
}

// The computer's brigades but those kept busy with a defence: no gathering takes them.
void busyBut(CampaignGame& game, const std::vector<Formation*>& kept) {
    for (Formation* b : brigadesOf(*game.world, 2))
        if (b->aiState && std::find(kept.begin(), kept.end(), b) == kept.end()) b->aiState->task = AiTaskDefend;
}

// The brigade's men, scaled to the combat value given, none away.
void scaleTo(Formation* brigade, uint32_t value) {
    const double by = double(value) / std::max<uint32_t>(combatValue(brigade), 1);
    for (Formation* r = brigade->firstChild; r; r = r->nextSibling)
        if (Regiment* regiment = asRegiment(r)) {
            regiment->menPresent = uint16_t(std::clamp(regiment->menPresent * by, 1.0, 60000.0));
            regiment->menAbsent = 0;
        }
}

// A spot from `nearSteps` to `farSteps` from a garrisoned enemy place that the brigade `lone`
// reaches from it, the nearest place it could take there, with no other enemy formation within
// 60 steps of it or 30 of the place, no other brigade of the computer by the place (those
// `moved` are set by later), and when `nextOpen`, the place after it open; the brigade's men
// scaled to three quarters of the garrison's worth.
ByAHeldPlace standByAHeldPlace(CampaignGame& game, Formation* lone, int nearSteps, int farSteps, bool nextOpen,
                               const std::vector<Formation*>& moved) {
    const CampaignWorld& w = *game.world;
    const ComputerOpponent& ai = *game.opponent;
    const std::vector<Formation*> ours = brigadesOf(w, 2);
    for (const auto& p : w.places) {
        if (!p || p->owner() != 1 || !p->garrison) continue;
        const Formation* g = p->garrison;
        const uint32_t worth = combatValue(g);
        if (worth == 0 || std::any_of(ours.begin(), ours.end(), [&](const Formation* b) {
                return b != lone && std::find(moved.begin(), moved.end(), b) == moved.end() &&
                       withinSteps(campaignDistance(b->position, p->position), EngagedReach + 20);
            }))
            continue;
        auto notGarrison = [&](const Formation* e) { return within(e, g); };
        if (ai.nearestFormation(1, p->position, ContestedReach, notGarrison)) continue;
        for (const MapPoint& at : gridPoints(p->position, farSteps * 2, 4, [&](const MapPoint& q) {
                 const int32_t steps = distanceInSteps(campaignDistance(q, p->position));
                 return steps >= nearSteps && steps <= farSteps && !w.isImpassable(q);
             })) {
            if (!ai.reaches(at, *p) || ai.nearestFormation(1, at, EngageReach, notGarrison)) continue;
            if (ai.nearestPlaceToTake(at, UnlimitedSteps, [](const Facility&) { return false; }) != p.get()) continue;
            const Facility* next =
                ai.nearestPlaceToTake(at, UnlimitedSteps, [&](const Facility& q) { return &q == p.get(); });
            if (nextOpen && (!next || next->garrison)) continue;
            scaleTo(lone, worth * 3 / 4);
            return {p.get(), p->garrison, lone, at, theatre_data::unitName(w, lone)};
        }
    }
    return {};
}

// A gathering takes no brigade the review holds for the night to gather its men: a brigade of
// the computer by an enemy garrison it cannot match alone, with a brigade five times the
// garrison's worth within a gathering's reach, is named after a hundred nights when the helper
// is free, and rests by the odds while the helper holds with a quarter of its men away (the
// check counted it, and named a group the turn could not send).
TEST_F(WholeWar, AGatheringTakesNoBrigadeTheReviewHolds) {
    struct Case {
        const char* what;
        bool helperAway;
        bool named;
    } cases[] = {{"the helper free", false, true}, {"the helper gathering its men", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WarPlan plan = frozenWar(2, theatre_data::RestLimit + 2);
        ByAHeldPlace by;
        Formation* helper = nullptr;
        MapPoint helperAt;
        plan.setUp = [&](CampaignGame& game) {
            game.opponent->personality = 0;
            const std::vector<Formation*> ours = brigadesOf(*game.world, 2);
            helper = ours.front();
            by = standByAHeldPlace(game, ours.back(), 35, 50, false, {helper});
            ASSERT_NE(by.place, nullptr);
            const std::vector<MapPoint> near = gridPoints(by.place->position, 200, 4, [&](const MapPoint& q) {
                const int32_t steps = distanceInSteps(campaignDistance(q, by.place->position));
                return steps >= 100 && steps <= 150 && game.opponent->reaches(q, by.place->position) &&
                       !game.world->isImpassable(q);
            });
            ASSERT_FALSE(near.empty());
            helperAt = near.front();
            scaleTo(helper, combatValue(by.garrison) * 5);
        };
        plan.orders = [&](CampaignGame& game, int) {
            if (!by.place) return;
            busyBut(game, {by.brigade, helper});
            standAt(by.brigade, by.at);
            standAt(helper, helperAt);
            for (Formation* r = helper->firstChild; r; r = r->nextSibling)
                if (Regiment* regiment = asRegiment(r))
                    regiment->menAbsent = c.helperAway ? uint16_t(regiment->menPresent / 4) : 0;
        };
        const WarFindings f = playWar(plan);
        EXPECT_EQ(names(f.unexplainedRests, by.name), c.named) << theatre_data::describe(f);
    }
}

// A place is contested as the seize sees it: the offensive marks an enemy it gathers against as
// engaged after the seize has looked, and the turn keeps the mark only on an enemy with a force
// of the computer within 60 steps. A brigade of the computer 62 to 100 steps from an enemy place
// whose garrison it cannot match, the place after it open, rests by the odds while the garrison
// contests the place, marked or not, with no force of the computer near; it is named when a
// brigade of the computer stands by the marked garrison and the place is open to a seize.
TEST_F(WholeWar, AGarrisonMarkedEngagedContestsItsPlaceUnlessAForceStandsByIt) {
    struct Case {
        const char* what;
        bool marked, forceBy;
        bool named;
    } cases[] = {
        {"unmarked", false, false, false},
        {"marked, no force near", true, false, false},
        {"marked, a force by it", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WarPlan plan = frozenWar(2, theatre_data::RestLimit + 2);
        ByAHeldPlace by;
        Formation* watcher = nullptr;
        MapPoint watcherAt;
        plan.setUp = [&](CampaignGame& game) {
            game.opponent->personality = 0;
            const std::vector<Formation*> ours = brigadesOf(*game.world, 2);
            watcher = ours.front();
            by = standByAHeldPlace(game, ours.back(), 62, 100, true, c.forceBy ? std::vector<Formation*>{watcher} : std::vector<Formation*>{});
            ASSERT_NE(by.place, nullptr);
            watcherAt = by.place->position;
            watcherAt.x += 60 * MapUnit;  // 32 steps off
            ASSERT_FALSE(game.world->isImpassable(watcherAt));
            scaleTo(watcher, combatValue(by.garrison) / 10);
        };
        plan.orders = [&](CampaignGame& game, int) {
            if (!by.place) return;
            busyBut(game, {by.brigade, watcher});
            standAt(by.brigade, by.at);
            if (c.forceBy) standAt(watcher, watcherAt);
            if (!c.marked) return;
            std::vector<Formation*> marking{by.garrison};
            while (!marking.empty()) {
                Formation* e = marking.back();
                marking.pop_back();
                if (!e->aiState) e->aiState = std::make_unique<AiUnitState>();
                e->aiState->flags |= AiEngaged;
                for (Formation* below = e->firstChild; below && e->level < LevelBrigade; below = below->nextSibling)
                    marking.push_back(below);
            }
        };
        const WarFindings f = playWar(plan);
        EXPECT_EQ(names(f.unexplainedRests, by.name), c.named) << theatre_data::describe(f);
    }
}

// The formation's brigades scaled alike, its combat value to about the value given.
void scaleTreeTo(Formation* f, uint32_t value) {
    std::vector<Formation*> brigades;
    std::function<void(Formation*)> visit = [&](Formation* b) {
        if (b->level == LevelBrigade) return brigades.push_back(b);
        for (Formation* child = b->firstChild; child; child = child->nextSibling) visit(child);
    };
    visit(f);
    for (int round = 0; round < 4 && combatValue(f) > 0; ++round) {
        const double by = double(value) / combatValue(f);
        for (Formation* b : brigades) scaleTo(b, uint32_t(std::max(combatValue(b) * by, 1.0)));
    }
}

// An army whose offensive draws two to four extra tries gathers against the nearest places
// before it attacks the place after them. An army of the computer with no enemy within 60 steps,
// the three places nearest it within a gathering's reach: the first held by a small garrison, the
// second open, the third held by a garrison a third stronger than the army. One draw in three
// attacks that garrison and one gathers against it, neither of which the odds let go, so the
// rolls may hold the army and it rests by them; with the third open too (and the fourth), every
// draw takes a place, and it is named. (The check took one gathering before the attack whatever
// the draw, and named both.)
TEST_F(WholeWar, AnArmyWhoseOffensiveGathersFirstIsNotNamed) {
    struct Case {
        const char* what;
        bool thirdHeld;
        bool named;
    } cases[] = {{"the third place held", true, false}, {"the third place open", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WarPlan plan = frozenWar(2, theatre_data::RestLimit + 2);
        Formation* army = nullptr;
        std::vector<Formation*> own;
        MapPoint at{};
        std::string name;
        plan.setUp = [&](CampaignGame& game) {
            game.opponent->personality = 2;  // two to four extra tries
            const CampaignWorld& w = *game.world;
            const ComputerOpponent& ai = *game.opponent;
            army = w.sides.find(2)->firstChild;
            ASSERT_NE(army, nullptr);
            name = theatre_data::unitName(w, army);
            for (Formation* b : brigadesOf(w, 2))
                if (within(b, army)) own.push_back(b);
            // The places an offensive from the point goes through, nearest first.
            auto sequence = [&](const MapPoint& q) {
                std::vector<Facility*> seq;
                for (int i = 0; i < 4; ++i) {
                    Facility* p = ai.nearestPlaceToTake(q, UnlimitedSteps, [&](const Facility& f) {
                        return std::find(seq.begin(), seq.end(), &f) != seq.end();
                    });
                    if (!p) break;
                    seq.push_back(p);
                }
                return seq;
            };
            for (const MapPoint& q : gridPoints(army->position, 2400, 16, [&](const MapPoint& q) {
                     return !w.isImpassable(q) && !ai.nearestFormation(1, q, EngageReach);
                 })) {
                const std::vector<Facility*> seq = sequence(q);
                auto steps = [&](const Facility* p) { return distanceInSteps(campaignDistance(p->position, q)); };
                if (seq.size() < 4 || !seq[0]->garrison || steps(seq[0]) <= EngageReach || seq[1]->garrison ||
                    !!seq[2]->garrison != c.thirdHeld || (!c.thirdHeld && seq[3]->garrison) || steps(seq[2]) > GatherReach)
                    continue;
                at = q;
                army->setPositionDown(at);
                // The army gathers four times what the first place and the open ones need.
                scaleTreeTo(seq[0]->garrison, 100);
                const uint32_t need = 100 + uint32_t(fortificationValue(seq[0]) + fortificationValue(seq[1]) +
                                                     fortificationValue(seq[2]));
                scaleTreeTo(army, need * 5);
                const uint32_t worth = combatValue(army);
                ASSERT_GT(worth, 4 * (combatValue(seq[0]->garrison) + uint32_t(fortificationValue(seq[0]))));
                if (c.thirdHeld) scaleTreeTo(seq[2]->garrison, worth * 4 / 3);
                return;
            }
            army = nullptr;
        };
        plan.orders = [&](CampaignGame& game, int) {
            if (!army) return;
            busyBut(game, own);
            standAt(army, at);
        };
        const WarFindings f = playWar(plan);
        ASSERT_NE(army, nullptr) << "no point with places so";
        EXPECT_GT(f.restLongest, theatre_data::RestLimit);
        EXPECT_EQ(names(f.unexplainedRests, name), c.named) << theatre_data::describe(f);
    }
}

// Two enemy brigades put together at one point every second night, the enemy's away on the
// nights between, fight there on more than StillBattleLimit of StillBattleWindow nights: named,
// though no run of nights passes the limit. A pair put together five units further on at each
// meeting is not.
TEST_F(WholeWar, StillForcesFightingEverySecondNightFailTheCheck) {
    WarPlan plan = frozenWar(2, 2 * theatre_data::StillBattleLimit + 4);
    struct Pair {
        Formation *ours = nullptr, *theirs = nullptr;
        MapPoint at{};
        int step = 0;  // map units east at each meeting
        std::string name{};
    } pairs[2];
    MapPoint away{};
    plan.setUp = [&](CampaignGame& game) {
        const CampaignWorld& w = *game.world;
        const std::vector<Formation*> ours = brigadesOf(w, 2), theirs = brigadesOf(w, 1);
        const std::vector<MapPoint> ground = spacedOut(gridPoints(ours[0]->position, 600, 25, emptyGround(w)), 3, 200);
        ASSERT_EQ(ground.size(), 3u);
        for (int i = 0; i < 2; ++i)
            pairs[i] = {ours[size_t(i)], theirs[size_t(i)], ground[size_t(i)], i * 5, theatre_data::unitName(w, ours[size_t(i)])};
        away = ground[2];
    };
    plan.orders = [&](CampaignGame&, int night) {
        for (const Pair& p : pairs) {
            const MapPoint at{p.at.x + night * p.step * MapUnit, p.at.y};
            standAt(p.ours, at, OrderAttack);
            if (night % 2 == 0)
                standAt(p.theirs, at, OrderAttack);
            else
                standAt(p.theirs, away);
        }
    };
    const theatre_data::MapFindings m = playWar(plan).map;
    EXPECT_TRUE(names(m.stillBattles, pairs[0].name)) << theatre_data::describe(m);
    EXPECT_FALSE(names(m.stillBattles, pairs[1].name)) << theatre_data::describe(m);
    EXPECT_LE(m.battleLongest, theatre_data::StillBattleLimit) << theatre_data::describe(m);
    EXPECT_GT(m.battleOftenest, theatre_data::StillBattleLimit) << theatre_data::describe(m);
}

// A defence come to its place with a tenth of its men away holds there to gather them and goes
// on (the turn's review): a brigade of the computer defending its own place far from the enemy,
// standing at it with a quarter of its men away each night, rests by that rule; with all its men
// there, or away from its place, nothing keeps the defence and it is named (Huger's Division
// at Kingstree was named for the nights a brigade come back to it brought its stragglers).
TEST_F(WholeWar, ADefenceAtItsPlaceGatheringItsMenRestsByTheReview) {
    struct Case {
        const char* what;
        bool atItsPlace;
        bool menAway;
        bool named;
    } cases[] = {{"at its place, gathering its men", true, true, false},
                 {"at its place, its men all there", true, false, true},
                 {"away from its place, gathering its men", false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WarPlan plan = frozenWar(2, theatre_data::RestLimit + 2);
        Formation* brigade = nullptr;
        Facility* place = nullptr;
        MapPoint standing;
        std::string name;
        plan.setUp = [&](CampaignGame& game) {
            const CampaignWorld& w = *game.world;
            // The own place without a garrison farthest from every enemy brigade and its order.
            std::vector<MapPoint> enemy;
            for (const Formation* e : brigadesOf(w, 1)) enemy.insert(enemy.end(), {e->position, e->currentOrder.point});
            int32_t best = 0;
            for (const auto& p : w.places) {
                if (!p || p->owner() != 2 || p->garrison) continue;
                int32_t nearest = INT32_MAX;
                for (const MapPoint& e : enemy) nearest = std::min(nearest, campaignDistance(p->position, e));
                if (nearest > best) best = nearest, place = p.get();
            }
            ASSERT_NE(place, nullptr);
            ASSERT_GT(distanceInSteps(best), 150);
            brigade = brigadesOf(w, 2).front();
            const std::vector<MapPoint> ground = gridPoints(place->position, 300, 25, emptyGround(w));
            ASSERT_FALSE(ground.empty());
            standing = c.atItsPlace ? place->position : ground.front();
            name = theatre_data::unitName(w, brigade);
        };
        plan.orders = [&](CampaignGame&, int) {
            standAt(brigade, standing);
            brigade->aiState->task = AiTaskDefend;
            brigade->aiState->target = place;
            for (Formation* r = brigade->firstChild; r; r = r->nextSibling)
                if (Regiment* regiment = asRegiment(r))
                    regiment->menAbsent = c.menAway ? uint16_t(regiment->menPresent / 4) : 0;
        };
        const WarFindings f = playWar(plan);
        EXPECT_EQ(names(f.unexplainedRests, name), c.named) << theatre_data::describe(f);
    }
}

// Two enemy brigades put together at one point every seventh night fight there on more than
// StillBattleLongLimit of StillBattleLongWindow nights, though never on more than StillBattleLimit
// of StillBattleWindow: named. A pair put together every eighth night is not.
TEST_F(WholeWar, StillForcesFightingEveryWeekFailTheCheck) {
    WarPlan plan = frozenWar(2, theatre_data::StillBattleLongWindow + 20);
    struct Pair {
        Formation *ours = nullptr, *theirs = nullptr;
        MapPoint at{};
        int every = 0;  // nights between meetings
        bool named = false;
        std::string name{};
    } pairs[] = {{nullptr, nullptr, {}, 7, true}, {nullptr, nullptr, {}, 8, false}};
    MapPoint away{};
    plan.setUp = [&](CampaignGame& game) {
        const CampaignWorld& w = *game.world;
        const std::vector<Formation*> ours = brigadesOf(w, 2), theirs = brigadesOf(w, 1);
        const std::vector<MapPoint> ground = spacedOut(gridPoints(ours[0]->position, 600, 25, emptyGround(w)), 3, 200);
        ASSERT_EQ(ground.size(), 3u);
        for (size_t i = 0; i < 2; ++i) {
            pairs[i].ours = ours[i];
            pairs[i].theirs = theirs[i];
            pairs[i].at = ground[i];
            pairs[i].name = theatre_data::unitName(w, ours[i]);
        }
        away = ground[2];
    };
    plan.orders = [&](CampaignGame&, int night) {
        for (const Pair& p : pairs) {
            standAt(p.ours, p.at, OrderAttack);
            if (night % p.every == 0)
                standAt(p.theirs, p.at, OrderAttack);
            else
                standAt(p.theirs, away);
        }
    };
    const theatre_data::MapFindings m = playWar(plan).map;
    for (const Pair& p : pairs) EXPECT_EQ(names(m.stillBattles, p.name), p.named) << p.every << "\n" << theatre_data::describe(m);
    EXPECT_LE(m.battleOftenest, theatre_data::StillBattleLimit) << theatre_data::describe(m);
    EXPECT_GT(m.battleOftenestLong, theatre_data::StillBattleLongLimit) << theatre_data::describe(m);
}

// The check passes over, for a group on no task, a place another formation of the computer is
// seizing (the turn's mark on it), as the turn's seize and offensive pass it over; not one an
// offensive marked (the last phase may mark it after the group's try). Read as the army's to
// seize, a town another army was seizing seemed to hold the army back by the odds alone.
TEST(WarWatchOdds, TheCheckPassesOverAPlaceAnotherFormationIsSeizing) {
    struct Case {
        const char* what;
        bool marked;
        bool other;    // another army points at the place, else nobody does
        uint8_t task;  // the other army's
        bool passed;
    } cases[] = {
        {"another army's seize of the place", true, true, AiTaskSeize, true},
        {"another army's offensive on it", true, true, AiTaskOffensive, false},
        {"another army's seize the turn did not mark", false, true, AiTaskSeize, false},
        {"another army's defence pointing at it", true, true, AiTaskDefend, false},
        {"marked by a try that sent nobody", true, false, AiTaskNone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world_test::WorldOptions options;
        options.options.players = 1;
        CampaignWorld w;
        Facility* near = world_test::addPlace(w, "Cumberland", 1, world_test::at(300, 100));
        Facility* far = world_test::addPlace(w, "Hagerstown", 1, world_test::at(300, 400));
        world_test::addForces(w.sides, 1, {world_test::at(900, 900)});
        const world_test::Forces own = world_test::addForces(w.sides, 2, {world_test::at(320, 100)});
        Formation* other = own.root->createChild(world_test::at(340, 100), nullptr);
        ComputerOpponent ai;
        ai.setUp(w, 2, true);
        ASSERT_TRUE(own.army->aiState && other->aiState);
        if (c.other) {
            other->aiState->task = c.task;
            other->aiState->target = near;
        }
        if (c.marked) near->ownerByte |= PlaceTargeted;
        EXPECT_EQ(theatre_data::nearestPlaceLeft(ai, own.root, own.army, own.army->position), c.passed ? far : near);
        // The group's own seize of it, marked, leaves it the group's.
        other->aiState->task = AiTaskNone;
        own.army->aiState->task = AiTaskSeize;
        own.army->aiState->target = near;
        EXPECT_EQ(theatre_data::nearestPlaceLeft(ai, own.root, own.army, own.army->position), near);
    }
}

} // namespace
