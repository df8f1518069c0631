// What a whole war against an idle player came to, watched night by night: places taken each
// year, the last day the balance moved, how it ended, and the signs of a stalled opponent
// (brigades marching on their own ground, journeys that never go on, seize tasks held for
// ever, orders that swap night after night), with every save of the war loaded again and
// played on beside the unbroken war.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "campaign/army/formation_classes.h"
#include "campaign/files/campaign_files.h"
#include "campaign/files/campaign_files.h"
#include "campaign/rules/campaign_rules.h"
#include "framework/core/error.h"
#include "framework/files/chunk_file.h"
#include "shell/options/game_options.h"
#include "tests/campaign/theatre/computer_war.h"

namespace theatre_data {

// An enemy brigade this close (60 of the opponent's steps) means there is something to fight.
constexpr int32_t EnemyNear = 60 * 122880;

struct WarFindings {
    uint8_t computer = 0;
    int preset = 0;
    int days = 0;
    std::map<int, std::pair<int, int>> placesByYear;  // the computer's gains and losses
    int balanceLastMoved = 0;
    std::optional<WarEnd> end;
    int changesLast400 = 0;       // places changing hands in the last 400 nights
    int stuckLast400 = 0;         // formations stuck at some time in the last 400 nights
    int balanceMovesLast400 = 0;
    // Longest runs in days, and how many formations passed the limit the war must keep.
    int ownGroundLongest = 0, ownGroundOver2 = 0;          // brigades marching on the spot, no enemy near
    int transitLongest = 0, hqTransitOver30 = 0;           // headquarters carried by rail or water
    int journeyStuckLongest = 0, journeyStuckOver10 = 0;   // a journey's order that does not go on
    int seizeLongest = 0, seizeOver60 = 0;                 // one seize target held
    int swapLongest = 0, swapping = 0;                     // orders swapping night by night (ABAB...)
    int mapSwapNights = 0;                                 // the world as it was two nights before
    int haltedLow = 0;                                     // brigades halted below half strength at the end
    std::string worst;                                     // who held each longest run, and when it ended
    int maxUnassigned = 0;
    // The largest of each count the saved game bounds, over both sides and the whole war.
    int maxGenerals = 0, maxQueue = 0, maxNodeFleets = 0, maxFleets = 0, maxShips = 0, maxTransports = 0,
        maxTrains = 0, maxFormations = 0;
    int saves = 0, saveFailures = 0, firstSaveFailure = -1;
    int loads = 0, loadMismatches = 0, firstLoadMismatch = -1;
};

class WarWatch {
public:
    WarWatch(CampaignGame& game, uint8_t computer) : game_(game), computer_(computer) { look(0, true); }

    // After the computer's turn: the orders it left its formations with.
    void afterTurn(int day) {
        std::unordered_map<const Formation*, Seen> now;
        forEach(computer_, [&](Formation* f) {
            if (!f->aiState || !f->hasOwnOrders() || f->level > LevelBrigade) return;
            Seen s = orders_.count(f) ? orders_[f] : Seen{};
            const OrderRecord o = (f->flags & FormationPendingDispatch) ? f->destinationOrder : f->currentOrder;
            // Swapping between two destinations; a garrison drawing another stance where it
            // stands does not count.
            auto same = [](const OrderRecord& a, const OrderRecord& b) {
                return a.category() == b.category() && a.transport == b.transport && a.point == b.point;
            };
            const bool swapped = s.count >= 2 && same(o, s.twoAgo) && !(o.point == s.last.point);
            s.run = swapped ? s.run + 1 : 0;
            day_ = day;
            longest(s.run, findings.swapLongest, "swap", f);
            if (s.run == 4) ++findings.swapping;
            if (s.run == 4 && std::getenv("MRK_WAR_WORST"))
                std::printf("swap day %d %s [%x]: %d %.2f,%.2f / %d %.2f,%.2f\n", day, f->name(true), encodeUnitRef(game_.world->sides, f), o.type, o.point.x / 65536.0, o.point.y / 65536.0, s.last.type, s.last.point.x / 65536.0, s.last.point.y / 65536.0);
            s.twoAgo = s.last;
            s.last = o;
            ++s.count;
            now[f] = s;
        });
        orders_.swap(now);
        (void)day;
    }

    // At the end of the day, the night to come.
    void endOfDay(int day) { look(day, false); }

    void finish(int days) {
        findings.days = days;
        findings.end = game_.endOfWar();
        forEach(computer_, [&](Formation* f) {
            if (f->level != LevelBrigade) return;
            const auto& b = static_cast<const Brigade&>(*f);
            StrengthSummary s;
            s.setFilter(1, 0);
            f->strengthSummary(s);
            if ((b.state & BrigadeHaltedFromExhaustion) && s.men * 2 < s.men + s.absent) ++findings.haltedLow;
        });
    }

    WarFindings findings;

private:
    struct Seen {
        OrderRecord last, twoAgo;
        int count = 0, run = 0;
    };
    struct Runs {
        MapPoint position;
        int ownGround = 0, transit = 0, journey = 0, seize = 0, halted = 0;
        const Facility* seizeTarget = nullptr;
    };

    template <class Visit>
    void forEach(uint8_t side, Visit visit) {
        const SideRoot* root = game_.world->sides.find(side);
        if (!root) return;
        std::vector<Formation*> stack;
        for (Formation* a = root->firstChild; a; a = a->nextSibling) stack.push_back(a);
        while (!stack.empty()) {
            Formation* f = stack.back();
            stack.pop_back();
            visit(f);
            if (f->level < LevelBrigade)
                for (Formation* c = f->firstChild; c; c = c->nextSibling) stack.push_back(c);
        }
    }

    bool enemyNear(const MapPoint& at) const {
        for (const MapPoint& e : enemyBrigades_)
            if (campaignDistance(e, at) < EnemyNear) return true;
        return false;
    }

    void countBounded(const CampaignWorld& world) {
        auto most = [](int& m, size_t n) { m = std::max(m, int(n)); };
        int formations = 0;
        for (const Formation* r = world.sides.first; r; r = r->nextSibling) {
            const auto* root = static_cast<const SideRoot*>(r);
            most(findings.maxUnassigned, size_t(root->unassignedUnitCount()));
            most(findings.maxGenerals, root->unassignedGenerals.size());
            std::vector<const Formation*> stack{r};
            while (!stack.empty()) {
                const Formation* f = stack.back();
                stack.pop_back();
                ++formations;
                for (const Formation* c = f->firstChild; c; c = c->nextSibling) stack.push_back(c);
            }
        }
        most(findings.maxFormations, size_t(formations));
        most(findings.maxQueue, size_t(world.buildQueue.count()));
        size_t fleets = 0;
        for (const auto& n : world.waterNetwork.nodes) {
            fleets += n->fleets.size();
            most(findings.maxNodeFleets, n->fleets.size());
            for (uint8_t k : n->ships.ships) most(findings.maxShips, k);
        }
        most(findings.maxFleets, fleets);
        most(findings.maxTransports, world.waterNetwork.transports.size());
        most(findings.maxTrains, std::max(world.railNetwork.trains.size(), world.railNetwork.requests.size()));
    }

    void longest(int run, int& most, const char* what = nullptr, const Formation* f = nullptr) {
        if (run <= most) return;
        most = run;
        if (!what || !f || !std::getenv("MRK_WAR_WORST")) return;
        const char* name = f->name(true);
        char ref[16];
        std::snprintf(ref, sizeof ref, " [%x]", encodeUnitRef(game_.world->sides, f));
        worst_[what] = std::string(name ? name : "?") + ref + " to day " + std::to_string(day_);
    }
    std::map<std::string, std::string> worst_;
    // The last day each formation was stuck: on one task for ever, in transit or on a journey
    // that does not go on, halted below half strength for a month.
    std::map<const Formation*, int> stuckLast_;
    void stuck(const Formation* f) { stuckLast_[f] = day_; }
    int day_ = 0;

    void look(int day, bool first) {
        day_ = day;
        CampaignWorld& world = *game_.world;
        // Places.
        std::vector<uint8_t> owners;
        for (const auto& p : world.places) owners.push_back(p ? p->owner() : 0);
        if (!first) {
            const int year = game_.date.year;
            for (size_t i = 0; i < owners.size() && i < owners_.size(); ++i) {
                if (owners[i] == owners_[i]) continue;
                if (owners[i] == computer_) ++findings.placesByYear[year].first;
                if (owners_[i] == computer_) ++findings.placesByYear[year].second;
                changes_.push_back(day);
            }
            if (game_.balance != balance_) {
                findings.balanceLastMoved = day;
                balanceMoves_.push_back(day);
            }
        }
        owners_ = owners;
        balance_ = game_.balance;
        // The whole map as it was two nights before, and not as it was last night.
        const uint64_t h = campaignHash(game_);
        hashes_.push_back(h);
        const size_t n = hashes_.size();
        if (n >= 3 && hashes_[n - 1] == hashes_[n - 3] && hashes_[n - 1] != hashes_[n - 2]) ++findings.mapSwapNights;
        countBounded(world);

        enemyBrigades_.clear();
        forEach(uint8_t(computer_ ^ 3), [&](Formation* f) {
            if (f->level == LevelBrigade) enemyBrigades_.push_back(f->position);
        });
        std::unordered_map<const Formation*, Runs> now;
        forEach(computer_, [&](Formation* f) {
            const auto was = runs_.find(f);
            Runs r = was != runs_.end() ? was->second : Runs{f->position};
            const bool still = was != runs_.end() && r.position == f->position;
            const OrderRecord& o = f->currentOrder;
            if (f->level == LevelBrigade) {
                // Its group has come to rest with a march, advance or attack still its order and
                // nothing to fight near: a group still under way (waiting for a halted brigade
                // of its own) is not counted.
                const Formation* g = f->independentAncestor();
                const OrderRecord& go = g->currentOrder;
                r.ownGround = still && g->movementState == MovementAtRest && go.category() == 0 &&
                                      go.transport == TransportRoad && !enemyNear(g->position)
                                  ? r.ownGround + 1
                                  : 0;
                longest(r.ownGround, findings.ownGroundLongest, "own ground", f);
                if (r.ownGround == 3) ++findings.ownGroundOver2;
            }
            if (f->level < LevelBrigade) {
                r.transit = f->movementState == MovementInTransit ? r.transit + 1 : 0;
                longest(r.transit, findings.transitLongest, "transit", f);
                if (r.transit == 31) ++findings.hqTransitOver30;
            }
            r.journey = still && o.transport != TransportRoad ? r.journey + 1 : 0;
            longest(r.journey, findings.journeyStuckLongest, "journey", f);
            if (r.journey == 11) ++findings.journeyStuckOver10;
            const AiUnitState* s = f->aiState.get();
            const bool goingFor = s && (s->task == AiTaskSeize || s->task == AiTaskOffensive) && s->target;
            if (goingFor && s->target == r.seizeTarget)
                ++r.seize;
            else
                r.seize = 0;
            r.seizeTarget = goingFor ? s->target : nullptr;
            if (f->level == LevelBrigade) {
                StrengthSummary sum;
                sum.setFilter(1, 0);
                f->strengthSummary(sum);
                const bool low = (static_cast<const Brigade&>(*f).state & BrigadeHaltedFromExhaustion) &&
                                 sum.men * 2 < sum.men + sum.absent;
                r.halted = low ? r.halted + 1 : 0;
                if (r.halted > 30) stuck(f);
            }
            if (r.seize > 60 || r.transit > 30 || r.journey > 10) stuck(f);
            longest(r.seize, findings.seizeLongest, "seize", f);
            if (r.seize == 61) ++findings.seizeOver60;
            r.position = f->position;
            now[f] = r;
        });
        runs_.swap(now);
    }

public:
    // The figures of the last 400 nights, once the war is over.
    void closeWindow(int lastDay) {
        for (const auto& [what, who] : worst_) findings.worst += std::string("; ") + what + ": " + who;
        for (int d : changes_)
            if (d > lastDay - 400) ++findings.changesLast400;
        for (int d : balanceMoves_)
            if (d > lastDay - 400) ++findings.balanceMovesLast400;
        for (const auto& [f, d] : stuckLast_)
            if (d > lastDay - 400) ++findings.stuckLast400;
    }

private:
    CampaignGame& game_;
    uint8_t computer_;
    std::vector<uint8_t> owners_;
    uint8_t balance_ = 0;
    std::vector<uint64_t> hashes_;
    std::vector<int> changes_, balanceMoves_;
    std::vector<MapPoint> enemyBrigades_;
    std::unordered_map<const Formation*, Seen> orders_;
    std::unordered_map<const Formation*, Runs> runs_;
};

// A saved campaign read as the main menu's Load reads it, made current.
inline CampaignGame& loadSavedWar(const char* file, CampaignReportSink* sink) {
    ChunkReader reader(file, AnyChunkFile);
    reader.findChunk(fourCC('G', 'A', 'M', 'E'));
    std::vector<uint8_t> chunk(GameChunkSize);
    reader.read(chunk.data(), GameChunkSize);
    if (!applyGameChunk(chunk)) throw Error::format("not a saved game");
    makeCurrentCampaign(std::make_unique<CampaignGame>());
    currentCampaign->createWorldFromStartFile();
    readSavedCampaign(reader, *currentCampaign);
    currentCampaign->resumeAfterLoad();
    currentCampaign->reportSink = sink;
    return *currentCampaign;
}

inline std::string describe(const WarFindings& f) {
    std::string years;
    for (const auto& [year, n] : f.placesByYear) {
        char part[40];
        std::snprintf(part, sizeof part, "%s%d +%d/-%d", years.empty() ? "" : ", ", year, n.first, n.second);
        years += part;
    }
    char line[1200];
    std::snprintf(line, sizeof line,
                  "war: computer %s preset %d, %d days, ended %s; places %s; balance last moved day %d (%d moves and "
                  "%d places changing hands and %d formations stuck in the last 400); own ground %d (longest %d), hq in transit over 30 days "
                  "%d (longest %d), journeys stuck %d (longest %d), seize or offensive on one target over 60 days %d (longest %d), orders swapping "
                  "%d (longest %d), map swaps %d, halted below half %d; most unassigned %d, generals %d, queued %d, fleets "
                  "%d (%d at a node), ships of a class %d, water journeys %d, trains %d, formations %d; saves %d failed "
                  "%d (first day %d), loads %d differing %d (first day %d)",
                  f.computer == 1 ? "USA" : "CSA", f.preset, f.days,
                  !f.end ? "not"
                  : f.end->kind == WarEndEarly ? (f.end->winner == f.computer ? "early, computer won" : "early, player won")
                  : f.end->winner == f.computer ? "on the calendar, computer won"
                                                : "on the calendar, player won",
                  years.c_str(), f.balanceLastMoved, f.balanceMovesLast400, f.changesLast400, f.stuckLast400, f.ownGroundOver2,
                  f.ownGroundLongest, f.hqTransitOver30, f.transitLongest, f.journeyStuckOver10, f.journeyStuckLongest,
                  f.seizeOver60, f.seizeLongest, f.swapping, f.swapLongest, f.mapSwapNights, f.haltedLow,
                  f.maxUnassigned, f.maxGenerals, f.maxQueue, f.maxFleets, f.maxNodeFleets, f.maxShips, f.maxTransports,
                  f.maxTrains, f.maxFormations, f.saves, f.saveFailures, f.firstSaveFailure, f.loads, f.loadMismatches,
                  f.firstLoadMismatch);
    return line + f.worst;
}

} // namespace theatre_data
