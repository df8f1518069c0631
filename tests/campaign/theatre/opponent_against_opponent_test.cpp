// The computer's rules playing both sides of the whole war, each against the other's moves: a
// harness of the tests, no feature of the game (a one-player game gives the computer one side).
// The war is made as the game makes one for a player of the Union, so that the game's opponent
// plays the Confederacy; a second opponent is set up for the Union as the game sets one up for a
// new campaign (its personality drawn, its armies masked, its formations' records begun). Then
// no side is the player's (the options' own side is 0), which is how the rules that ask for the
// player's side read here:
// - the enemy spotting of the day's preparations marks the formations of the side that is not
//   the player's as the player's brigades see them: with no player it marks nothing. Only the
//   map shows the mark; neither opponent reads it.
// - a formation the rules stop, turn back or move (the hourly movement, contact, a port's
//   bombardment, a battle's outcome) has its plan forgotten when it is the computer's, that is
//   not of the player's side: here a formation of either side. The game tells its one opponent,
//   whose answer touches only the formation's own record, so it drops a Union plan as the
//   Union's opponent would.
// - an arrived march of the computer's becomes a hold, and a port of the computer's that holds
//   against a fleet is marked, on both sides.
// - each side's bound of an early victory is the computer's (realism setting 8), as in a war
//   with no player of one's own.
// Each night the Union's turn is taken, then the game's day: the Confederacy's turn, the day's
// preparations, the movement, the daily pass and the battles, resolved. Nothing is saved. Each
// side is watched as the whole-war check watches the computer (war_watch.h), the map as the
// check watches it (map_watch.h); each war prints its figures and a row of the table.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "tests/campaign/theatre/war_watch.h"

namespace {

using theatre_data::MapWatch;
using theatre_data::WarFindings;
using theatre_data::WarWatch;

// The day's screens: each side's watch and the map's. The game's turn is the Confederacy's.
class BothSides : public DayScreen {
public:
    BothSides(WarWatch& usa, WarWatch& csa, MapWatch& map) : usa_(usa), csa_(csa), map_(map) {}
    void turnTaken() override { csa_.turnTaken(); }
    void encounterDone(const Encounter& encounter) override {
        usa_.encounterDone(encounter);
        csa_.encounterDone(encounter);
        map_.encounterDone(encounter);
    }

private:
    WarWatch &usa_, &csa_;
    MapWatch& map_;
};

std::string byYear(const WarFindings& f) {
    std::string years;
    for (const auto& [year, n] : f.placesByYear)
        years += (years.empty() ? "" : ", ") + std::to_string(year) + " +" + std::to_string(n.first) + "/-" +
                 std::to_string(n.second);
    return years.empty() ? "none" : years;
}

class OpponentAgainstOpponent : public theatre_data::ComputerWar {
protected:
    void playWar(uint32_t seed, int preset) {
        for (auto& setting : options_.options.realism) setting.set(uint8_t(preset));
        CampaignGame& game = start(1, seed);
        options_.options.ownSide = 0;
        options_.options.players = 2;
        game.computeVictoryShares();
        options_.options.players = 1;
        ComputerOpponent usa;
        usa.setUp(*game.world, 1, false);

        const auto wallStart = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        MapWatch map(game, 3);
        WarWatch usaWatch(game, 1, usa, map), csaWatch(game, 2, *game.opponent, map);
        for (WarWatch* w : {&usaWatch, &csaWatch}) {
            w->findings.computer = w == &usaWatch ? 1 : 2;
            w->findings.preset = preset;
            w->findings.seed = seed;
        }
        BothSides screens(usaWatch, csaWatch, map);
        int night = 0;
        while (!game.endOfWar()) {
            ++night;
            game.startMorning();
            usa.takeTurn(*game.world, &game.clock);
            usaWatch.turnTaken();
            playCampaignDay(game, screens, false);
            map.endOfDay(night);
            usaWatch.endOfDay(night);
            csaWatch.endOfDay(night);
        }
        for (WarWatch* w : {&usaWatch, &csaWatch}) {
            w->finish(night);
            w->closeWindow(night);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const WarFindings &u = usaWatch.findings, &c = csaWatch.findings;
        const theatre_data::MapFindings& m = map.findings;
        const WarEnd end = *game.endOfWar();
        const char* winner = end.winner == 1 ? "the Union won" : "the Confederacy won";
        const std::string ended = std::string(end.kind == WarEndEarly ? "early, " : "") + winner;
        std::string fails;
        auto failing = [&](const char* what, size_t n) {
            if (n) fails += (fails.empty() ? "" : ", ") + std::string(what) + " " + std::to_string(n);
        };
        failing("Union rests", u.unexplainedRests.size());
        failing("Confederate rests", c.unexplainedRests.size());
        failing("water", m.onWater.size());
        failing("still battles", m.stillBattles.size());
        failing("storming again", m.assaultsAgain.size());
        failing("flipping", m.flipping.size());
        failing("coming back", m.rounds.size());
        const double per100 = 100.0 / night;
        std::printf("war: both sides the computer's, preset %d seed %u, %d days, %s\n  the Union: %s\n"
                    "  the Confederacy: %s\n  the map: %s\n",
                    preset, unsigned(seed), night, ended.c_str(), theatre_data::describe(u).c_str(),
                    theatre_data::describe(c).c_str(), theatre_data::describe(m).c_str());
        std::printf("table: | %u | %d | %.1f + %.1f (%d) | %d | %d | %s | %s | %s | %.1f | %.1f | %s |\n",
                    unsigned(seed), preset, c.battles * per100, c.assaults * per100, c.lastBattle, u.lastMove,
                    c.lastMove, byYear(u).c_str(), byYear(c).c_str(), ended.c_str(), wall, cpu,
                    fails.empty() ? "passes" : fails.c_str());
        std::fflush(stdout);
        makeCurrentCampaign(nullptr);
    }
};

// Seeds 1861 to 1865 at presets 0, 2 and 4 (MRK_WAR_SEED one seed, MRK_WAR_PRESET one preset):
// each war's figures and its row of the table (scripts/whole_wars.sh gathers them).
TEST_F(OpponentAgainstOpponent, TheWars) {
    if (!longWars()) GTEST_SKIP() << "MRK_LONG_WARS=1 plays them";
    const char* only = std::getenv("MRK_WAR_PRESET");
    for (const uint32_t seed : theatre_data::warSeeds(1861, 1865))
        for (const int preset : {0, 2, 4})
            if (!only || std::atoi(only) == preset) playWar(seed, preset);
}

} // namespace
