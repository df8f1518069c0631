// How the battle's computer opponent fares: each historical battle of the built data tree, read
// as the game reads it, the computer on one side against a player who gives no order or who
// orders one attack at the start, at the recruit's settings (every realism setting 0) and at
// the general's (every setting 4), from several seeds; played headless, without a view, to its
// end. One line a battle: the outcome as the game reckons it, each side's men lost and the
// hour the battle ended. Not a timing benchmark: a table (docs/battle-opponent.md).
//
//   build/bin/bench_battle_opponent [--jobs N] [--seeds 1,2,3] [--battles bullrun,shiloh] [--hash]
//
// Each battle runs in a child process of its own, N at a time (default 3).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "battle/ai/battle_planner.h"
#include "battle/entries/install_battle.h"
#include "battle/files/battle_chunks.h"
#include "battle/game/battle_game.h"
#include "battle/game/battle_loop.h"
#include "battle/units/formation_unit.h"
#include "campaign/army/army_services.h"
#include "campaign/army/formation.h"
#include "campaign/army/side_list.h"
#include "campaign/rules/battle_outcome.h"
#include "campaign/world/encounter.h"
#include "framework/core/tick_timer.h"
#include "scratch_data_dir.h"
#include "shell/link/link_receiver.h"
#include "shell/options/game_options.h"

namespace fs = std::filesystem;

namespace {

enum class Player { Idle, Attack };

struct Case {
    fs::path file;
    std::string name;
    uint8_t computer = 1;  // the computer's side
    uint8_t level = 0;     // every realism setting
    Player player = Player::Idle;
    uint32_t seed = 1;
};

// The mean position of a side's brigades on the field (where a player can point).
MapPoint sideCentre(SideList& sides, uint8_t side) {
    int64_t x = 0, y = 0, n = 0, ax = 0, ay = 0, an = 0;
    std::vector<Formation*> stack;
    if (SideRoot* root = sides.find(side))
        for (Formation* f = root->firstChild; f; f = f->nextSibling) stack.push_back(f);
    while (!stack.empty()) {
        Formation* f = stack.back();
        stack.pop_back();
        if (f->level == LevelBrigade) {
            if (const FormationUnit* u = unitOf(f)) {
                ax += u->position.x, ay += u->position.y, ++an;
                if (u->position.x > -OnFieldHalf && u->position.x < OnFieldHalf && u->position.y > -OnFieldHalf &&
                    u->position.y < OnFieldHalf)
                    x += u->position.x, y += u->position.y, ++n;
            }
            continue;
        }
        for (Formation* c = f->firstChild; c; c = c->nextSibling) stack.push_back(c);
    }
    if (n) return {int32_t(x / n), int32_t(y / n)};
    // None on the field yet: towards all of them, but no further than the field's edge.
    if (!an) return {};
    auto edge = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -OnFieldHalf + 1, OnFieldHalf - 1)); };
    return {edge(ax / an), edge(ay / an)};
}

// The player's highest formation with a unit: an army, else a corps, a division, a brigade.
Formation* playerTop(SideList& sides, uint8_t side) {
    Formation* top = nullptr;
    std::vector<Formation*> stack;
    if (SideRoot* root = sides.find(side))
        for (Formation* f = root->firstChild; f; f = f->nextSibling) stack.push_back(f);
    while (!stack.empty()) {
        Formation* f = stack.back();
        stack.pop_back();
        if (f->level > LevelBrigade) continue;
        if (unitOf(f) && (!top || f->level < top->level)) top = f;
        for (Formation* c = f->firstChild; c; c = c->nextSibling) stack.push_back(c);
    }
    return top;
}

std::string hourOf(uint32_t timeOfDay) {
    char text[16];
    const uint32_t minutes = timeOfDay / 6000;
    std::snprintf(text, sizeof text, "%02u:%02u", minutes / 60, minutes % 60);
    return text;
}

// One battle, played to its end: its line of the table.
std::string play(const Case& c, bool withHash) {
    ScratchDataDir scratch;
    GameOptions options;
    options.players = 1;
    options.ownSide = uint8_t(c.computer ^ 3);
    for (RealismSetting& r : options.realism) r.set(c.level);
    options.seedGenerators(c.seed);
    gameOptions = &options;
    installBattleServices();
    std::string line;
    {
        CurrentBattle battle(nullptr);
        readBattleScenario(c.file.c_str(), *battle);
        battle->clock.updateRate();
        std::unique_ptr<Encounter> encounter = makeEncounterFromSides(*battle->sides);
        BattleTotals before;
        before.collect(encounter.get());
        LinkReceiver receiver{"Battle"};
        BattleLoop loop(*battle, receiver);
        // As the battle screen: the independents march in, then the computer plans.
        loop.marchIndependentsIn();
        auto planner = std::make_unique<BattlePlanner>(*battle);
        BattlePlanner* planned = planner.get();
        const bool opened = planner->openingPlan(c.computer, 1);
        if (opened) battle->aiPlanner = std::move(planner);
        if (c.player == Player::Attack)
            if (Formation* top = playerTop(*battle->sides, options.ownSide))
                unitOf(top)->queueOrder(TimedBattleOrder(OrderAttack, sideCentre(*battle->sides, c.computer), battle->clock));
        // A pass every two ticks of the game's clock (40 a second), as a quick machine plays.
        const uint32_t step = battle->clock.ticksToCentiseconds(2);
        int32_t result = BattleGoesOn;
        while (result == BattleGoesOn) {
            battle->clock.advance(step);
            loop.updateUnits(false, gameTickNow() + 0x7FFFFFFF);
            result = loop.result();
            if (battle->clock.timeOfDay >= Nightfall) result = BattleNightfall;
        }
        const uint8_t gone = result == BattleSideGone ? (battle->side1Absent ? 1 : 2) : 0;
        if (opened) planned->returnLentCommands();
        // As the game reckons it: by the losses alone.
        BattleOutcome outcome;
        outcome.compute(encounter.get(), &before, false, nullptr);
        const int64_t lost[2] = {outcome.lossesSide1(), outcome.lossesSide2()};
        const int32_t men[2] = {before.presentSide1, before.presentSide2};
        const uint8_t cs = c.computer, ps = uint8_t(c.computer ^ 3);
        auto pct = [&](uint8_t s) { return men[s - 1] ? 100.0 * double(lost[s - 1]) / men[s - 1] : 0.0; };
        const char* winner = outcome.result == ResultDraw ? "draw" : outcome.result == cs ? "computer" : "player";
        const char* end = result == BattleNightfall ? "nightfall"
                          : gone == cs              ? "computer left"
                          : gone == ps              ? "player left"
                                                    : "?";
        char text[400];
        std::snprintf(text, sizeof text,
                      "| %s | %s | %s | %s | %u | %s | %s | %s | %lld of %d (%.0f %%) | %lld of %d (%.0f %%) | %d |",
                      c.name.c_str(), cs == 1 ? "USA" : "CSA", c.level == 0 ? "Recruit" : "General",
                      c.player == Player::Idle ? "no order" : "attack", unsigned(c.seed), end,
                      hourOf(battle->clock.timeOfDay).c_str(), winner, (long long)lost[cs - 1], men[cs - 1], pct(cs),
                      (long long)lost[ps - 1], men[ps - 1], pct(ps), opened ? int(planned->posture) : -1);
        line = text;
        if (withHash) {
            char hash[40];
            std::snprintf(hash, sizeof hash, " %016llx", (unsigned long long)battleHash(*battle));
            line += hash;
        }
        battle->aiPlanner.reset();
    }
    orderOfBattleServices = {};
    battleGroundServices = {};
    gameOptions = nullptr;
    return line;
}

std::vector<std::string> splitList(const char* text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string item; std::getline(s, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    int jobs = 3;
    bool withHash = false;
    std::vector<uint32_t> seeds{1, 2, 3};
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--jobs" && i + 1 < argc) {
            jobs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--seeds" && i + 1 < argc) {
            seeds.clear();
            for (const std::string& s : splitList(argv[++i])) seeds.push_back(uint32_t(std::strtoul(s.c_str(), nullptr, 10)));
        } else if (a == "--battles" && i + 1 < argc) {
            only = splitList(argv[++i]);
        } else if (a == "--hash") {
            withHash = true;
        } else {
            std::fprintf(stderr, "usage: %s [--jobs N] [--seeds 1,2,3] [--battles NAME,...] [--hash]\n", argv[0]);
            return 2;
        }
    }
    const fs::path data = std::getenv("MRK_DATA") ? fs::path(std::getenv("MRK_DATA")) : fs::path(MRK_DATA_DIR);
    std::vector<fs::path> files;
    std::error_code missing;
    for (const auto& e : fs::directory_iterator(data / "gamedata", missing))
        if (e.path().extension() == ".BTL") files.push_back(fs::absolute(e.path()));
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no scenario files in %s/gamedata: build the data\n", data.c_str());
        return 1;
    }
    std::vector<Case> cases;
    for (const fs::path& f : files) {
        std::string name = f.stem().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) continue;
        for (uint8_t computer : {uint8_t(1), uint8_t(2)})
            for (uint8_t level : {uint8_t(0), uint8_t(4)})
                for (Player player : {Player::Idle, Player::Attack})
                    for (uint32_t seed : seeds) cases.push_back({f, name, computer, level, player, seed});
    }

    // Children N at a time, each writing its line to a pipe; lines printed in case order.
    std::vector<std::string> lines(cases.size());
    struct Child {
        pid_t pid;
        int fd;
        size_t index;
    };
    std::vector<Child> running;
    size_t next = 0;
    auto collect = [&](Child& ch) {
        std::string out;
        char buffer[512];
        for (ssize_t n; (n = read(ch.fd, buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
        close(ch.fd);
        int status = 0;
        waitpid(ch.pid, &status, 0);
        if (out.empty()) out = "| " + cases[ch.index].name + " | failed |";
        while (!out.empty() && out.back() == '\n') out.pop_back();
        lines[ch.index] = out;
        std::fprintf(stderr, "%s\n", out.c_str());
    };
    std::printf("| battle | computer | settings | player | seed | end | hour | won | computer lost | player lost | posture |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    while (next < cases.size() || !running.empty()) {
        while (next < cases.size() && int(running.size()) < jobs) {
            int fds[2];
            if (pipe(fds) != 0) return 1;
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                std::string line;
                try {
                    line = play(cases[next], withHash);
                } catch (const std::exception& e) {
                    line = "| " + cases[next].name + " | error: " + e.what() + " |";
                }
                line += "\n";
                if (write(fds[1], line.data(), line.size()) < 0) _exit(1);
                _exit(0);
            }
            close(fds[1]);
            running.push_back({pid, fds[0], next++});
        }
        // The oldest child first: its line is the next one due.
        collect(running.front());
        running.erase(running.begin());
    }
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
    return 0;
}
