// What a whole war against an idle player came to, watched night by night as a player sees it:
// the battles, the places taken each year, the last night the points moved, how it ended, the
// computer's pool of unassigned regiments and the regiments it placed; and the signs of a
// stalled opponent. The watch plays the day as the game's idle player does (it is the day's
// screen), and checks two things of every formation of the computer that stands on the map:
// - one that has neither moved nor fought for more than RestLimit nights must be rested by a
//   rule of the campaign, recomputed from the war as it stands: a siege it lays, a post it holds
//   (the post's release barred), a place it defends with an enemy within reach of it, or, with
//   no task, that every search of the turn that could send it finds nothing it may go for (no
//   enemy within reach, no place to take, the odds against each). Any other rest is a stall,
//   written with the formation, its place, order, task and nights;
// - one halted on an enemy place that nobody holds may stand there HaltLimit nights at most.
// A formation moves when it leaves the point it stood at by MoveDistance (map_watch.h): one whose
// point shifts by a unit or two stands. What a player watching the map would not believe of
// either side (formations standing in the sea, still forces fighting night after night, towns
// changing hands with no fight, assaults again within the day, rounds) is MapWatch's.
// Further stall signs: brigades at rest with a march still to go, journeys that never go on,
// headquarters carried for ever, one seize target held for ever without gaining ground on it
// (an advance in column is slow by its rule), orders that come back to
// where they were a few nights before.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "campaign/army/formation_classes.h"
#include "campaign/entries/saved_games.h"
#include "campaign/files/campaign_files.h"
#include "campaign/movement/transport_choice.h"
#include "campaign/opponent/opponent_reaches.h"
#include "campaign/opponent/personalities.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/rules/combat_strength.h"
#include "framework/core/error.h"
#include "framework/files/chunk_file.h"
#include "shell/options/game_options.h"
#include "tests/campaign/theatre/computer_war.h"
#include "tests/campaign/theatre/map_watch.h"

namespace theatre_data {

// Nights a computer formation may stand unmoved and unfought before a rule must rest it, and
// nights it may stand halted on an enemy place nobody holds.
constexpr int RestLimit = 100;
constexpr int HaltLimit = 3;

struct WarFindings {
    uint8_t computer = 0;
    int preset = 0;
    uint32_t seed = 0;
    int days = 0;
    std::map<int, std::pair<int, int>> placesByYear;  // the computer's gains and losses
    int balanceLastMoved = 0;
    int pointsLastMoved = 0;
    std::optional<WarEnd> end;
    int battles = 0, assaults = 0;
    int lastBattle = 0;        // the last night with a battle or an assault
    int lastMove = 0;          // the last night a formation of the computer moved
    int movedLast400 = 0;      // formations of the computer that moved in the last 400 nights
    int unassignedAtEnd = 0;   // the computer's pool of regiments outside its armies
    int regimentsPlaced = 0;   // regiments of its pool that joined a brigade
    int changesLast400 = 0;       // places changing hands in the last 400 nights
    int stuckLast400 = 0;         // formations stuck at some time in the last 400 nights
    int balanceMovesLast400 = 0;
    // The rest check: the formations it found resting with no rule to rest them (a line each),
    // how many rested over the limit by each rule, the longest rest.
    std::vector<std::string> unexplainedRests;
    std::map<std::string, int> restedBy;
    int restLongest = 0;
    std::vector<std::string> haltedOpen;  // halted on an undefended enemy place over the limit
    int haltedLongest = 0;
    // Longest runs in days, and how many formations passed the limit the war must keep.
    int ownGroundLongest = 0, ownGroundOver2 = 0;          // groups at rest with a march still to go
    int transitLongest = 0, hqTransitOver30 = 0;           // headquarters carried by rail or water
    int journeyStuckLongest = 0, journeyStuckOver10 = 0;   // a journey's order that does not go on
    int seizeLongest = 0, seizeOver60 = 0;                 // one seize target held, no ground gained
    std::vector<std::string> seizesHeld;                   // who held each, on what, to its latest night
    int swapLongest = 0, swapping = 0;                     // orders coming back night after night
    std::vector<std::string> swaps;                        // who swapped, its task, its orders, to its latest night
    int mapSwapNights = 0;                                 // the world as it was two nights before
    int haltedLow = 0;                                     // brigades halted below half strength at the end
    std::string worst;                                     // who held each longest run, and when it ended
    int maxUnassigned = 0;
    // The largest of each count the saved game bounds, over both sides and the whole war.
    int maxGenerals = 0, maxQueue = 0, maxNodeFleets = 0, maxFleets = 0, maxShips = 0, maxTransports = 0,
        maxTrains = 0, maxFormations = 0;
    int saves = 0, saveFailures = 0, firstSaveFailure = -1;
    int loads = 0, loadMismatches = 0, firstLoadMismatch = -1;
    MapFindings map;
    double wallSeconds = 0, cpuSeconds = 0;  // the war's nights, its loads left out
};

// The chance, out of 1, that the odds rule answers go (or, with anyButHold, anything but hold):
// its threshold is a random byte, and without a commander so is his rating.
inline double oddsChance(const General* leader, int64_t own, int64_t enemy, int32_t bonus, bool anyButHold) {
    own = std::max<int64_t>(own, 0);
    enemy = std::max<int64_t>(enemy, 0);
    if (enemy == 0) return 1;
    if (own == 0) return 0;
    const int64_t q = own / enemy, p = enemy / own;
    if (q == 0 && p >= 4) return anyButHold ? 1 : 0;
    if (q > 3) return 1;
    auto byteAtMost = [](int64_t x) { return double(std::clamp<int64_t>(x + 1, 0, 256)) / 256; };
    const int first = leader ? leader->ratings[1] : 0, last = leader ? leader->ratings[1] : 255;
    double sum = 0;
    for (int rating = first; rating <= last; ++rating) {
        const int64_t b = int64_t(rating) + bonus;
        if (q == 3) sum += byteAtMost(b * 128 / 255 + 128);
        else if (q == 2) sum += byteAtMost(b * 26 / 255 + 51);
        else if (q == 1) sum += byteAtMost(b * 26 / 255 + 13);
        else if (p == 3) sum += b >= 200 ? 1 : 0;
        else if (p == 2)
            for (uint32_t r = 0; r < 11; ++r) sum += byteAtMost(int64_t(uint32_t((26 - r) * uint32_t(b)) / 255 + 2)) / 11;
    }
    return sum / (last - first + 1);
}

// The chance that the seize's own rule gives the group an order once the odds let it go: in the
// personality whose commanders seize, its top commander's result must be 3 or more (a group with
// no commander above it draws 0 to 2, and is never sent); in the others its own commander must
// not choose to withdraw (a group without one never does).
inline double seizeOrderChance(uint8_t personality, const Formation* g) {
    if (personalityTraits(personality).commanderSeizes) {
        const General* top = AiPlayer::topCommander(g);
        return top ? double(100 - std::clamp(60 - top->ratings[2] * 55 / 255, 0, 100)) / 100 : 0;
    }
    const General* own = g->commander.get();
    return own ? 1 - double(std::max(30 - own->ratings[1] * 25 / 255, 0)) / 100 : 1;
}

// What the turn could send a group to do: the chance that it sends it nowhere, each thing it
// could do counted as a draw of its own, and the likeliest of them.
struct Chances {
    double none = 1;
    double best = 0;
    std::string why;
    void add(double chance, const std::string& what) {
        if (chance <= 0) return;
        none *= 1 - chance;
        if (chance > best) best = chance, why = what;
    }
    bool sure() const { return none <= 0; }
};

// Another formation of the side is on a seize of the place, and the turn marked it targeted: the
// review marks a seize that goes on before the seize phase, and a group whose seize tried the
// place first marked it itself, so the seize and the offensive passed it over for the group. An
// offensive's mark is not read: given in the last phase, it may have come after the group's.
inline bool sentToTakeByAnother(Formation* root, const Facility& p, const Formation* g) {
    if (!(p.ownerByte & PlaceTargeted)) return false;
    bool found = false;
    forEachFormation(root, [&](Formation* f) {
        const AiUnitState* s = f->aiState.get();
        found = found || (f != g && s && s->target == &p && s->task == AiTaskSeize);
    });
    return found;
}

// The place the side may take and reach nearest to the point, any distance (the offensive's
// search in its phase), the places left out when given, and for the group g those another
// formation is seizing. The other marks a turn leaves on places are not read: they stand for
// what the turn did, not for what it looked at when.
inline const Facility* nearestPlaceLeft(const ComputerOpponent& ai, Formation* root, const Formation* g,
                                        const MapPoint& at, const Facility* besides = nullptr,
                                        const Facility* orBesides = nullptr) {
    return ai.nearestPlaceToTake(at, UnlimitedSteps, [&](const Facility& p) {
        return &p == besides || &p == orBesides || (g && sentToTakeByAnother(root, p, g));
    });
}

// Rests held by rolls of the odds alone fail once every roll holding has a chance below this.
constexpr double RollsHeldLimit = 0.01;

class WarWatch : public IdlePlayer {
public:
    // The computer's side and its opponent (kept while a frozen war's turns are not taken); the
    // watch of the map, whose stops on the water rest a formation.
    WarWatch(CampaignGame& game, uint8_t computer, const ComputerOpponent& opponent, const MapWatch& map)
        : game_(game), computer_(computer), opponent_(opponent), map_(map) {
        look(0, true);
    }

    // The computer has given its orders: who went back to where it was sent a few nights ago,
    // and what rests each formation near the end of its rest as the turn leaves it (the day's
    // contacts may clear a task the turn gives again every night).
    void turnTaken() override {
        afterTurn(night_ + 1);
        judged_.clear();
        forEach(computer_, [&](Formation* f) {
            const auto r = runs_.find(f);
            if (!isGroup(f) || r == runs_.end() || r->second.rest < RestLimit) return;
            Judged& j = judged_[f];
            j.rule = restingRule(f, j.why);
            j.acts = rollChance_;
            if (f->aiState) j.task = std::string(taskName(f->aiState->task)) + " " + placeName(f->aiState->target);
        });
        if (night_ + 1 != groupsShownAt_) return;
        forEach(computer_, [&](Formation* f) {
            if (!isGroup(f)) return;
            const auto r = runs_.find(f);
            std::string why;
            const std::string rule = restingRule(f, why);
            std::printf("group day %d %s %s: %s\n", night_ + 1, computer_ == 1 ? "USA" : "CSA",
                        describeGroup(f, r != runs_.end() ? r->second.rest : 0, r != runs_.end() ? r->second.restSince : 0).c_str(),
                        rule.empty() ? ("no rule: " + why).c_str() : rule.c_str());
        });
    }

    // After the day's battles, the night to come.
    void endOfDay(int day) {
        if (battles + assaults > findings.battles + findings.assaults) findings.lastBattle = day;
        findings.battles = battles;
        findings.assaults = assaults;
        look(day, false);
        fought.clear();
    }

    void finish(int days) {
        findings.days = days;
        findings.end = game_.endOfWar();
        if (const SideRoot* root = game_.world->sides.find(computer_)) findings.unassignedAtEnd = root->unassignedUnitCount();
        forEach(computer_, [&](Formation* f) {
            if (f->level != LevelBrigade) return;
            const auto& b = static_cast<const Brigade&>(*f);
            const StrengthSummary s = summaryOf(f);
            if ((b.state & BrigadeHaltedFromExhaustion) && s.men * 2 < s.men + s.absent) ++findings.haltedLow;
        });
    }

    // The figures of the last 400 nights, once the war is over.
    void closeWindow(int lastDay) {
        for (const auto& [what, who] : worst_) findings.worst += std::string("; ") + what + ": " + who;
        for (int d : changes_)
            if (d > lastDay - 400) ++findings.changesLast400;
        for (int d : balanceMoves_)
            if (d > lastDay - 400) ++findings.balanceMovesLast400;
        for (const auto& [f, d] : stuckLast_)
            if (d > lastDay - 400) ++findings.stuckLast400;
        for (const auto& [f, d] : movedLast_)
            if (d > lastDay - 400) ++findings.movedLast400;
    }

    WarFindings findings;

private:
    struct Seen {
        std::vector<OrderRecord> before;  // the orders after the last turns, the latest last
        std::vector<int> hands;           // how often the place each went to had changed hands
        std::vector<int> nights;          // the night each was given
        int run = 0;
        size_t line = 0;                  // its line in the findings while a run over the limit goes on
    };
    struct Judged {
        std::string rule, why, task;
        double acts = 0;  // rested by the odds' rolls: the chance the turn sent it somewhere
    };
    std::unordered_map<const Formation*, Judged> judged_;
    struct Runs {
        MapPoint position;  // last night's
        Stand stand;
        int ownGround = 0, transit = 0, journey = 0, seize = 0, halted = 0;
        const Facility* seizeTarget = nullptr;
        int32_t seizeNearest = 0;              // the nearest it has come to it in this run
        const Facility* besieged = nullptr;    // as the day left it
        const Facility* garrisoned = nullptr;  // likewise
        int rest = 0, restSince = 0, haltedOpen = 0;
        const Facility* haltedAt = nullptr;   // where that halt began
        OrderRecord order{};                  // last night's
        std::string settingOut{};             // the rest's line, if it has not gone by the next night
        double allHeld = 1;  // the chance that every roll of the odds in this rest held
        int rollNights = 0;
    };
    // An order coming back within this many nights counts as swapping.
    static constexpr size_t SwapWindow = 8;

    static StrengthSummary summaryOf(const Formation* f) {
        StrengthSummary s;
        s.setFilter(1, 0);
        f->strengthSummary(s);
        return s;
    }

    // The group's men and supply as the turn's review finds them: as the last day left them.
    StrengthSummary reviewed(const Formation* g) const {
        const auto r = reviewed_.find(g);
        return r != reviewed_.end() ? r->second : summaryOf(g);
    }
    std::unordered_map<const Formation*, StrengthSummary> reviewed_;

    // Stands on the map as a whole: an army, or a formation gone its own way.
    static bool isGroup(const Formation* f) {
        return f->level >= LevelArmy && f->level <= LevelBrigade && (f->level == LevelArmy || f->isIndependent());
    }

    void afterTurn(int day) {
        std::unordered_map<const Formation*, Seen> now;
        day_ = day;
        forEach(computer_, [&](Formation* f) {
            if (!f->aiState || !f->hasOwnOrders() || f->level > LevelBrigade) return;
            Seen s = orders_.count(f) ? orders_[f] : Seen{};
            const OrderRecord o = (f->flags & FormationPendingDispatch) ? f->destinationOrder : f->currentOrder;
            // Back to a destination of a few nights before; a garrison drawing another stance
            // where it stands does not count. Nor does any hold, defence or entrenchment where
            // the formation stands (a stance takes the point the formation stands at): it is no
            // destination, and a headquarters stands at the mean of its brigades, which shifts by
            // a fraction as they shuffle, so the same hold would seem to come back.
            auto same = [](const OrderRecord& a, const OrderRecord& b) {
                return a.category() == b.category() && a.transport == b.transport && a.point == b.point;
            };
            const bool whereItStands = o.category() == 1 && campaignDistance(o.point, f->position) < cityEntryDistance;
            // Nor does going back to a place that has changed hands since: contact gives a place
            // left empty to whoever stands by, and the turn goes for it again as a new place.
            const int hands = handsChanged(o.point);
            // Nor a defence sent to an own place threatened now: the turn's first phase answers
            // each night's threats afresh, and the enemy standing about a few places draws the
            // defence from one to the next.
            const AiUnitState* task = f->aiState.get();
            const bool answersThreat = task->task == AiTaskDefend && task->target &&
                                       task->target->owner() == computer_ &&
                                       campaignDistance(o.point, task->target->position) < cityEntryDistance &&
                                       threatTo(*task->target);
            // Nor an order at an enemy formation standing where it points: the engagement answers
            // an enemy within its reach (60 steps) and hunting the nearest enemy no force is sent against,
            // afresh each night, and which enemies count as engaged changes as the computer's
            // formations come and go near them (an offensive on a place points at the place).
            const bool atEnemy = o.category() == 0 &&
                                 ((task->task == AiTaskEngage &&
                                   withinSteps(campaignDistance(f->position, o.point), EngageReach)) ||
                                  (task->task == AiTaskOffensive &&
                                   !(task->target && campaignDistance(o.point, task->target->position) < cityEntryDistance))) &&
                                 enemyStandingAt(o.point);
            bool back = false;
            if (!whereItStands && !answersThreat && !atEnemy && !s.before.empty() && !(o.point == s.before.back().point))
                for (size_t i = 0; i + 1 < s.before.size(); ++i)
                    back = back || (same(o, s.before[i]) && s.hands[i] == hands);
            s.run = back ? s.run + 1 : 0;
            longest(s.run, findings.swapLongest, "swap", f);
            if (s.run == 4) ++findings.swapping;
            if (s.run == 4) {
                s.line = findings.swaps.size();
                findings.swaps.emplace_back();
            }
            if (s.run >= 4) {
                // The run to its latest night: the order now, then the orders it came back from.
                std::string was;
                for (size_t i = 0; i < s.before.size(); ++i)
                    was += (i ? "; " : "") + nightDate(s.nights[i]) + " " + orderText(s.before[i]);
                std::string line = who(f) + " at " + placeNear(f->position) + ", task " + taskName(task->task);
                if (task->target) line += " " + placeName(task->target);
                findings.swaps[s.line] = line + ", run " + std::to_string(s.run) + " to " + nightDate(day) + ": " +
                                         orderText(o) + ", after " + was;
            }
            s.before.push_back(o);
            s.hands.push_back(hands);
            s.nights.push_back(day);
            if (s.before.size() > SwapWindow) {
                s.before.erase(s.before.begin());
                s.hands.erase(s.hands.begin());
                s.nights.erase(s.nights.begin());
            }
            now[f] = std::move(s);
        });
        orders_.swap(now);
    }

    template <class Visit>
    void forEach(uint8_t side, Visit visit) {
        if (SideRoot* root = game_.world->sides.find(side)) forEachBelow(root, visit);
    }

    // --- names ----------------------------------------------------------------------------
    std::string who(const Formation* f) const { return unitName(*game_.world, f); }
    // How often the place at the point has changed hands in the war; -1 for no place there.
    int handsChanged(const MapPoint& at) const {
        const Facility* p = nearestFacility(game_.world->places, at, cityEntryDistance);
        const size_t i = p ? game_.world->places.indexOf(p) : handsChanged_.size();
        return i < handsChanged_.size() ? handsChanged_[i] : -1;
    }
    std::string placeNear(const MapPoint& at) const {
        const Facility* p = nearestFacility(game_.world->places, at, 60 * MapUnit);
        if (!p) {
            char xy[40];
            std::snprintf(xy, sizeof xy, "(%.0f, %.0f)", at.x / 65536.0, at.y / 65536.0);
            return xy;
        }
        const char* side = p->owner() == computer_ ? "own" : p->owner() ? "enemy" : "nobody's";
        const bool on = campaignDistance(p->position, at) < cityEntryDistance;
        return std::string(on ? "" : "near ") + p->name() + " (" + side + ")";
    }
    static std::string placeName(const Facility* p) { return p ? p->name() : "none"; }
    std::string orderText(const OrderRecord& o) const {
        static const char* const ways[] = {"", " by rail", " by water"};
        return std::string(orderName(o.type)) + (o.transport < 3 ? ways[o.transport] : " by ?") + " to " + placeNear(o.point);
    }
    static const char* taskName(uint8_t task) { return aiTaskName(task); }
    std::string describeGroup(const Formation* g, int nights, int since) const {
        const AiUnitState* s = g->aiState.get();
        std::string line = who(g) + " at " + placeNear(g->position) + ", order " + orderText(g->currentOrder);
        if (s) {
            line += std::string(", task ") + taskName(s->task);
            if (s->target) line += " " + placeName(s->target);
            if (s->flags & AiPosted) line += ", posted";
        }
        static const char* const attachments[] = {"", ", garrison of ", ", besieging ", ", halted at "};
        if (g->place && g->attachment > 0 && g->attachment < 4) line += attachments[g->attachment] + placeName(g->place);
        // The review of the turn passes over a formation that follows its parent's orders.
        if (!g->hasOwnOrders()) line += ", no orders of its own";
        return line + ", " + std::to_string(nights) + " nights since " + nightDate(since);
    }

    // --- the rules that rest a formation of the computer ----------------------------------------
    Formation* enemyWithin(const MapPoint& at, uint16_t steps) const {
        return opponent_.nearestFormation(uint8_t(computer_ ^ 3), at, steps);
    }
    // The place the side may take and reach nearest to the point (`nearestPlaceLeft`); for the
    // group g, none another formation is seizing.
    const Facility* nearestForeign(const MapPoint& at, const Facility* besides = nullptr,
                                   const Facility* orBesides = nullptr, const Formation* g = nullptr) const {
        return nearestPlaceLeft(opponent_, game_.world->sides.find(computer_), g, at, besides, orBesides);
    }
    // An enemy formation heading within its threat reach of the place (70 steps for a division
    // and above, 60 for a brigade, from the point of its order): the defence of the turn's first
    // phase stands the place's garrison to it again every turn.
    const Formation* threatTo(const Facility& place) const {
        const SideRoot* root = game_.world->sides.find(uint8_t(computer_ ^ 3));
        const Formation* found = nullptr;
        std::function<void(const Formation*)> visit = [&](const Formation* e) {
            for (; e && !found; e = e->nextSibling) {
                const uint16_t reach = e->level <= LevelDivision ? ArmyThreatReach : BrigadeThreatReach;
                if (e->aiState && withinSteps(campaignDistance(e->currentOrder.point, place.position), reach))
                    found = e;
                else if (e->level < LevelBrigade && e->hasDescendantWithOwnOrders())
                    visit(e->firstChild);
            }
        };
        if (root) visit(root->firstChild);
        return found;
    }
    // An enemy formation within the seize's reach of the place, as the seize saw them: the marks
    // of the engagement and the offensive come after it (a garrison gathered against is marked
    // engaged), and the turn passes over only the marks it kept, on enemies with a force of the
    // side near them.
    bool contested(const MapPoint& at) {
        std::vector<AiUnitState*> later;
        forEach(uint8_t(computer_ ^ 3), [&](Formation* e) {
            AiUnitState* s = e->aiState.get();
            if (s && (s->flags & AiEngaged) && !opponent_.nearestFormation(computer_, e->position, EngagedReach)) {
                s->flags &= uint8_t(~AiEngaged);
                later.push_back(s);
            }
        });
        const bool found = opponent_.nearestFormation(uint8_t(computer_ ^ 3), at, ContestedReach) != nullptr;
        for (AiUnitState* s : later) s->flags |= AiEngaged;
        return found;
    }
    // An enemy formation standing at the point.
    bool enemyStandingAt(const MapPoint& at) {
        bool found = false;
        forEach(uint8_t(computer_ ^ 3), [&](Formation* e) {
            found = found || campaignDistance(e->position, at) < cityEntryDistance;
        });
        return found;
    }
    // The enemy's objective place nearest to the point: what a posted formation keeps watch on.
    const Facility* nearestEnemyCity(const MapPoint& at) const {
        const Facility* best = nullptr;
        int32_t bestDistance = 0;
        for (const auto& p : game_.world->places) {
            if (!p || p->owner() != uint8_t(computer_ ^ 3) || !p->objectiveValue) continue;
            const int32_t d = campaignDistance(p->position, at);
            if (!best || d < bestDistance) best = p.get(), bestDistance = d;
        }
        return best;
    }
    // What a gathering could send to the point in the phase: the computer's brigades within its
    // reach, whose march gets there, whose own, division's, corps' and army's tasks leave them
    // free for the phase.
    int64_t gatherable(const MapPoint& at, uint8_t phase) {
        int64_t total = 0;
        forEach(computer_, [&](Formation* b) {
            if (b->level != LevelBrigade || !b->aiState || !withinSteps(campaignDistance(b->position, at), GatherReach) ||
                !opponent_.reaches(b->position, at))
                return;
            for (const Formation* f = b; f && f->level >= LevelArmy; f = f->parent)
                if ((f->aiState && f->aiState->task != AiTaskNone && f->aiState->task <= phase) || heldByReview(f))
                    return;
            total += combatValue(b);
        });
        return total;
    }
    // The review holds a formation on its own orders, standing on the road, for the night while a
    // tenth of its men are away (its supply up), or while, short of supply and on no defence, it
    // is sent to the nearest own city its march reaches and stands away from it: no step of the
    // turn sends it, and no gathering takes a brigade below it.
    // A detachment the review held is sent back to its command by the turn's last sweep all the
    // same: the review read it on its own orders, as the day left it.
    bool heldByReview(const Formation* f) const {
        const bool ownOrders = f->hasOwnOrders() || (f->level > LevelArmy && reviewed_.count(f));
        if (!ownOrders || f->attachment == AttachedHalted) return false;
        const OrderRecord& way = (f->flags & FormationPendingDispatch) ? f->destinationOrder : f->currentOrder;
        if (way.transport != TransportRoad) return false;
        const StrengthSummary sum = reviewed(f);
        if ((sum.men == 0 ? 255 : sum.supply) >= 80) return sum.absent > sum.men / 10;
        if (!f->aiState || f->aiState->task == AiTaskDefend) return false;
        const Facility* city = supplyCity(f);
        return city && campaignDistance(city->position, f->position) >= cityEntryDistance;
    }
    // Where the review sends a group short of supply: the computer's objective place nearest to
    // the point of its order (the first of equals) that its march on foot reaches. The review's
    // own search (nearestCityReached) marks places as it goes; the check leaves the game alone.
    const Facility* supplyCity(const Formation* f) const {
        std::vector<std::pair<int32_t, const Facility*>> near;
        for (const auto& p : game_.world->places)
            if (p && p->owner() == computer_ && p->objectiveValue)
                near.emplace_back(campaignDistance(f->currentOrder.point, p->position), p.get());
        std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [d, p] : near)
            if (opponent_.reachesOnFoot(f->position, *p)) return p;
        return nullptr;
    }
    // What a seize must match: the garrison, times the works' level when it has works.
    int64_t seizeNeed(const Facility& c) const {
        if (!c.garrison) return 0;
        const int64_t fort = c.fortification();
        return combatValue(c.garrison) * std::max<int64_t>(fort, 1);
    }
    // The group sent against the place by itself: only the odds against its garrison hold it back.
    double strikeChance(Formation* g, const Facility& c) const {
        return c.garrison ? oddsChance(g->commander.get(), combatValue(g), combatValue(c.garrison), 0, true) : 1;
    }
    // A force gathered against the place.
    double gatherChance(Formation* g, const Facility& c) {
        const int64_t need = (c.garrison ? combatValue(c.garrison) : 0) + fortificationValue(&c);
        return oddsChance(AiPlayer::topCommander(g), gatherable(c.position, AiTaskOffensive), need,
                          opponent_.placeBonus(&c), false);
    }

    // What the turn could send a group on no task to do.
    Chances couldAct(Formation* g) {
        const uint8_t enemySide = uint8_t(computer_ ^ 3);
        Chances c;
        // The engagement: the enemy formation nearest within its reach, answered by the group or
        // by the brigades gathered near it; a command whose troops have all gone, and an enemy on
        // a withdrawal, are passed over.
        if (Formation* e = opponent_.nearestFormation(enemySide, g->position, EngageReach, engagementPassesOver)) {
            const int64_t need = combatValue(e);
            const General* leader = AiPlayer::topCommander(g);
            const double itself = g->level < LevelBrigade ? oddsChance(leader, combatValue(g), need, 0, true) : 0;
            const double gathered = oddsChance(leader, gatherable(e->position, AiTaskEngage), need, 0, false);
            c.add(1 - (1 - itself) * (1 - gathered), "could engage " + who(e));
        }
        const PersonalityTraits& traits = personalityTraits(opponent_.personality);
        if (traits.hunts)
            if (Formation* e = opponent_.huntedFrom(g->position))
                c.add(oddsChance(g->commander.get(), combatValue(g), combatValue(e), 0, true), "could hunt " + who(e));
        // A place another group is seizing is passed over: that group's seize marked it.
        const Facility* first = nearestForeign(g->position, nullptr, nullptr, g);
        if (!first) return c;
        // A group (an army as well as a detachment) seizes a place near it that no enemy stands
        // by, its garrison's strength times the works' level to match; a seize tried, gone or
        // not, leaves the place targeted for the turn, so the offensive strikes at the next place.
        const bool near = withinSteps(campaignDistance(first->position, g->position), GatherReach) &&
                          !contested(first->position);
        if (near)
            c.add(oddsChance(AiPlayer::topCommander(g), combatValue(g), seizeNeed(*first),
                             opponent_.placeBonus(first), true) *
                      seizeOrderChance(opponent_.personality, g),
                  "could seize " + placeName(first));
        const Facility* struck = near ? nearestForeign(g->position, first, nullptr, g) : first;
        if (!struck) return c;
        if (g->level > LevelArmy) {
            c.add(strikeChance(g, *struck), "could strike at " + placeName(struck));
            return c;
        }
        // An army's offensive, one draw of its extra tries a night: each extra try beyond the first
        // gathers a force against the nearest place left (one that fails ends the offensive, one
        // sent takes its place out), and the army then attacks the place after them.
        const int spread = std::max(int(traits.extraTriesSpread), 1);
        Formation* root = game_.world->sides.find(computer_);
        double sent = 0, best = -1;
        std::string what;
        for (int extra = traits.extraTriesBase; extra < traits.extraTriesBase + spread; ++extra) {
            std::vector<const Facility*> gathered;
            const Facility* at = struck;
            double chance = 1;
            for (int i = 1; i < extra && at; ++i) {
                chance *= gatherChance(g, *at);
                gathered.push_back(at);
                at = opponent_.nearestPlaceToTake(g->position, UnlimitedSteps, [&](const Facility& p) {
                    return (near && &p == first) || std::find(gathered.begin(), gathered.end(), &p) != gathered.end() ||
                           sentToTakeByAnother(root, p, g);
                });
            }
            chance = at ? chance * strikeChance(g, *at) : 0;
            sent += chance / spread;
            if (chance > best) {
                best = chance;
                what = "could ";
                for (const Facility* p : gathered) what += "gather against " + placeName(p) + " and ";
                what += "attack " + (at ? placeName(at) : std::string("nothing"));
            }
        }
        c.add(sent, what);
        return c;
    }

    // The rule that rests the group, or empty with the reason none does in why.
    static constexpr const char* RolledRule = "the odds' rolls, each holding";
    double rollChance_ = 0;  // the last rule's, when it is RolledRule

    std::string restingRule(Formation* g, std::string& why) {
        rollChance_ = 0;
        const AiUnitState* s = g->aiState.get();
        const OrderRecord& o = g->currentOrder;
        // Besieging, or besieging when the day ended and sent in from its siege by the turn.
        const Facility* siege = g->attachment == AttachedBesieging ? g->place : nullptr;
        if (const auto r = runs_.find(g); !siege && r != runs_.end() && r->second.besieged &&
                                          r->second.besieged->owner() == uint8_t(computer_ ^ 3))
            siege = r->second.besieged;
        if (siege) {
            if (siege->garrison) return "a siege";
            // Its assault on the works failed; the turn sends it in again.
            if (s && (s->task == AiTaskSeize || s->task == AiTaskOffensive) && s->target == siege)
                return "a siege of works that held against its assault";
        }
        // A march, advance or attack touching an enemy place that is held ends in a battle, a
        // siege or an assault within the hour.
        if (o.category() == 0)
            for (const auto& p : game_.world->places)
                if (p && p->owner() == uint8_t(computer_ ^ 3) && p->garrison &&
                    campaignDistance(p->position, g->position) < cityEntryDistance) {
                    why = "its order stands at " + placeName(p.get()) + ", held by " + who(p->garrison) +
                          ", with neither battle nor siege";
                    return {};
                }
        if (!s) {
            why = "no record of the computer";
            return {};
        }
        // Its headquarters goes where its first child stands, all its children going their own
        // ways: each of them is judged as a group of its own.
        if (g->isCommandWithoutTroops()) return "a command whose troops have all gone their own ways";
        // On ground nobody can cross, stopped there by the transport choice (a station near that
        // leads nowhere, no boat to take) since it came onto it: it waits for orders.
        if (map_.stoppedOnWater(g)) return "stopped on ground nobody can cross, with no boat or train to take";
        const OrderRecord& given = (g->flags & FormationPendingDispatch) ? g->destinationOrder : o;
        if (g->movementState == MovementWaitingForTransport || g->movementState == MovementInTransit) {
            why = "waiting for its transport, or aboard, all that time";
            return {};
        }
        if (s->flags & AiPosted) {
            // The turn's last step releases posts below the armies only.
            if (g->level == LevelArmy) return "a post held by an army";
            if (enemyWithin(g->position, EngagedReach)) return "a post with the enemy near";
            const Facility* city = nearestEnemyCity(g->currentOrder.point);
            if (!city || distanceInSteps(campaignDistance(city->position, g->position)) < PostedReach)
                return "a post near the enemy's city";
            why = "posted, but the enemy's nearest city " + placeName(city) + " lies " +
                  std::to_string(distanceInSteps(campaignDistance(city->position, g->position))) +
                  " steps away and no enemy within 60: the post is to be given up";
            return {};
        }
        switch (s->task) {
        case AiTaskDefend: {
            // The review goes on with a defence short of supply or with the enemy near its place,
            // unless a tenth of the men are away (the formation then holds and the task ends, but
            // at its place it holds there to gather them and the defence goes on); the defence of
            // the turn's first phase gives it again while the place is threatened.
            // The review reads the men and supply as the night left them, before the turn's
            // building placed new regiments.
            for (const StrengthSummary& sum : {reviewed(g), summaryOf(g)}) {
                const uint8_t supply = sum.men == 0 ? 255 : sum.supply;
                if (!g->hasOwnOrders()) continue;
                if (sum.absent <= sum.men / 10) {
                    if (supply < 100) return "a defence short of supply";
                    if (s->target && enemyWithin(s->target->position, BusyReach))
                        return "a defence with the enemy near";
                } else if (s->target && g->position == s->target->position) {
                    return "a defence come to its place, gathering its men there";
                }
            }
            for (const Facility* p : {s->target, g->attachment == AttachedGarrison ? g->place : nullptr})
                if (p && threatTo(*p)) return "a defence of a threatened place";
            why = "defends " + placeName(s->target) + " with no enemy within 60 steps of it, nor heading for it";
            return {};
        }
        case AiTaskSeize: {
            // A careful commander answers a seize with a hold where he stands (the seize's
            // ladder); the review gives the task up on the next turn.
            if (given.category() == 1) return "a seize its commander answered with a hold";
            why = "on the seize task, and nothing moves it";
            return {};
        }
        case AiTaskEngage: {
            // The garrison of a threatened place the turn's defence cannot relieve answers the
            // threat (holds, goes out or falls back) every turn; sent by its answer, it has left
            // the place the day left it garrisoning.
            const Facility* post = g->attachment == AttachedGarrison ? g->place : nullptr;
            if (const auto r = runs_.find(g); !post && r != runs_.end()) post = r->second.garrisoned;
            if (post && post->owner() == computer_ && threatTo(*post)) return "a garrison's answer to a threat on its place";
            why = "on the engage task, and nothing moves it";
            return {};
        }
        case AiTaskGarrison:
            if (s->target) return "a garrison task at its place";
            // The first phase's defence stands the garrison of a threatened place to the threat
            // on the garrison task with no place (the review ends it the next morning, and the
            // defence gives it again while the threat lasts).
            if (g->attachment == AttachedGarrison && g->place && g->place->owner() == computer_ && threatTo(*g->place))
                return "a garrison's stance against a threat on its place";
            why = "garrison task without a place";
            return {};
        case AiTaskNone: {
            // The review holds a group with a tenth of its men away where it stands, and the hold
            // stands for the night: it gathers its stragglers before it is sent anywhere.
            const StrengthSummary sum = reviewed(g);
            if (g->hasOwnOrders() && g->attachment != AttachedHalted && (sum.men == 0 ? 255 : sum.supply) >= 80 &&
                sum.absent > sum.men / 10 && given.type == OrderHold && given.point == g->position)
                return "a hold to gather its men, a tenth of them away";
            const Chances c = couldAct(g);
            why = c.why;
            if (c.sure()) return {};
            // Each night a roll of the odds may send it: rested by rolls that held, while their
            // all holding is not too unlikely (the rest's run reads it).
            if (c.none < 1) {
                rollChance_ = 1 - c.none;
                return RolledRule;
            }
            return nearestForeign(g->position) ? "the odds against all it could go for" : "no place left to take";
        }
        default:
            why = std::string("on the ") + taskName(s->task) + " task, and nothing moves it";
            return {};
        }
    }

    // One line a formation, kept to its latest night.
    void unexplained(const Formation* g, const std::string& text) {
        const auto [line, added] = restLines_.try_emplace(g, findings.unexplainedRests.size());
        if (added) findings.unexplainedRests.emplace_back();
        findings.unexplainedRests[line->second] = text;
    }

    // The group's order, as the turn left it, points elsewhere than last night's.
    static bool sentElsewhere(const Formation* g, const Runs& r) {
        const OrderRecord& o = g->currentOrder;
        return o.category() == 0 && (o.point != r.order.point || o.transport != r.order.transport) &&
               campaignDistance(o.point, g->position) >= MoveDistance;
    }

    // Every group of the computer: how long it has rested, and whether a rule rests it.
    void watchRests(Formation* g, Runs& r, bool moved, int night) {
        const bool foughtToday = fought.count(g) > 0;
        if (!r.settingOut.empty() && !moved && !foughtToday) unexplained(g, r.settingOut);
        r.settingOut.clear();
        if (moved || foughtToday) {
            r.rest = 0;
            r.allHeld = 1;
            r.rollNights = 0;
        } else if (++r.rest == 1) {
            r.restSince = night;
        }
        findings.restLongest = std::max(findings.restLongest, r.rest);
        if (r.rest > RestLimit) {
            std::string why, rule;
            double acts = 0;
            if (const auto j = judged_.find(g); j != judged_.end()) {
                rule = j->second.rule;
                why = j->second.why;
                acts = j->second.acts;
                // The day's contacts may have taken the task the turn gave.
                const AiUnitState* s = g->aiState.get();
                if (s && j->second.task != std::string(taskName(s->task)) + " " + placeName(s->target))
                    why += " (as the turn left it: task " + j->second.task + ")";
            } else {
                rule = restingRule(g, why);
                acts = rollChance_;
            }
            // Sent elsewhere this night and set out (boarding at its port, or under way), it has
            // not yet left its stand: its rest ends as it goes, and the next night tells whether
            // it went (a corps held 146 nights in its defence, sent by water the 147th and landed
            // the 148th was named for that one night). Not gone by then, the night is named.
            if (rule.empty() && g->movementState != MovementAtRest && sentElsewhere(g, r)) {
                rule = "sent this night, setting out";
                r.settingOut = describeGroup(g, r.rest, r.restSince) + ": " + why + " (sent, and not gone the next night)";
            }
            if (rule == RolledRule) {
                r.allHeld *= 1 - acts;
                ++r.rollNights;
                if (r.allHeld < RollsHeldLimit) {
                    char odds[96];
                    std::snprintf(odds, sizeof odds, ", yet the odds held it %d nights running (a chance of %.2g)",
                                  r.rollNights, r.allHeld);
                    why += odds;
                    rule.clear();
                }
            }
            if (!rule.empty()) {
                if (r.rest == RestLimit + 1) ++findings.restedBy[rule];
                if (r.rest == RestLimit + 1 && std::getenv("MRK_WAR_WORST"))
                    std::printf("rested %s: %s\n", describeGroup(g, r.rest, r.restSince).c_str(), rule.c_str());
            } else {
                unexplained(g, describeGroup(g, r.rest, r.restSince) + ": " + why);
            }
        }
        // Halted on an enemy place that nobody holds: the place is there to be taken. The halt
        // goes on while it stands halted there and nobody holds the place, whoever owns it now.
        const bool open = g->attachment == AttachedHalted && g->place && !g->place->garrison &&
                          (g->place->owner() != computer_ || (r.haltedOpen > 0 && r.haltedAt == g->place));
        r.haltedOpen = open ? r.haltedOpen + 1 : 0;
        r.haltedAt = open ? g->place : nullptr;
        findings.haltedLongest = std::max(findings.haltedLongest, r.haltedOpen);
        if (r.haltedOpen <= HaltLimit) {
            haltLines_.erase(g);
        } else {
            // One line a halt, kept to its latest night.
            const auto [line, added] = haltLines_.try_emplace(g, findings.haltedOpen.size());
            if (added) findings.haltedOpen.emplace_back();
            findings.haltedOpen[line->second] = describeGroup(g, r.haltedOpen, night - r.haltedOpen + 1);
        }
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

    // The regiments of the computer's pool last night that are in its brigades now.
    void countPlaced() {
        const SideRoot* root = game_.world->sides.find(computer_);
        if (!root) return;
        std::set<const Formation*> inBrigades;
        forEach(computer_, [&](Formation* f) {
            if (f->level == LevelBrigade)
                for (const Formation* r = f->firstChild; r; r = r->nextSibling) inBrigades.insert(r);
        });
        for (const Formation* r : pool_) findings.regimentsPlaced += int(inBrigades.count(r));
        pool_.clear();
        for (const Formation* u = root->firstUnassigned; u; u = u->nextSibling) pool_.insert(u);
    }

    void longest(int run, int& most, const char* what = nullptr, const Formation* f = nullptr) {
        if (run <= most) return;
        most = run;
        if (!what || !f || !std::getenv("MRK_WAR_WORST")) return;
        worst_[what] = who(f) + " to day " + std::to_string(day_);
    }
    std::map<std::string, std::string> worst_;
    // The last day each formation was stuck: on one task for ever, in transit or on a journey
    // that does not go on, halted below half strength for a month.
    std::map<const Formation*, int> stuckLast_, movedLast_;
    void stuck(const Formation* f) { stuckLast_[f] = day_; }
    int day_ = 0;

    void look(int day, bool first) {
        day_ = day;
        night_ = day;
        CampaignWorld& world = *game_.world;
        // Places.
        std::vector<uint8_t> owners;
        for (const auto& p : world.places) owners.push_back(p ? p->owner() : 0);
        if (!first) {
            const int year = game_.date.year;
            for (size_t i = 0; i < owners.size() && i < owners_.size(); ++i) {
                if (owners[i] == owners_[i]) continue;
                if (handsChanged_.size() < owners.size()) handsChanged_.resize(owners.size());
                ++handsChanged_[i];
                if (owners[i] == computer_) ++findings.placesByYear[year].first;
                if (owners_[i] == computer_) ++findings.placesByYear[year].second;
                changes_.push_back(day);
            }
            if (game_.balance != balance_) {
                findings.balanceLastMoved = day;
                balanceMoves_.push_back(day);
            }
            if (game_.points.usa != points_.usa || game_.points.csa != points_.csa) findings.pointsLastMoved = day;
        }
        owners_ = owners;
        balance_ = game_.balance;
        points_ = game_.points;
        // The whole map as it was two nights before, and not as it was last night.
        const uint64_t h = campaignHash(game_);
        hashes_.push_back(h);
        const size_t n = hashes_.size();
        if (n >= 3 && hashes_[n - 1] == hashes_[n - 3] && hashes_[n - 1] != hashes_[n - 2]) ++findings.mapSwapNights;
        countBounded(world);
        countPlaced();

        std::unordered_map<const Formation*, Runs> now;
        reviewed_.clear();
        forEach(computer_, [&](Formation* f) {
            if (isGroup(f)) reviewed_[f] = summaryOf(f);
            const auto was = runs_.find(f);
            Runs r = was != runs_.end() ? was->second : Runs{f->position, {f->position}};
            const bool still = was != runs_.end() && !r.stand.left(f->position);
            const OrderRecord& o = f->currentOrder;
            if (!first && isGroup(f)) {
                watchRests(f, r, !still, day);
                if (was != runs_.end() && !still) {
                    findings.lastMove = movedLast_[f] = day;
                    if (day > movesShownAfter_)
                        std::printf("move day %d %s: from %s to %s\n", day, who(f).c_str(), placeNear(r.position).c_str(),
                                    describeGroup(f, 0, day).c_str());
                }
            }
            if (isGroup(f)) {
                // At rest with a march, advance or attack on the road still taking it elsewhere.
                r.ownGround = still && f->movementState == MovementAtRest && o.category() == 0 &&
                                      o.transport == TransportRoad &&
                                      campaignDistance(o.point, f->position) >= cityEntryDistance &&
                                      f->attachment != AttachedBesieging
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
            // Going for its target: its last order points there (hunting gives the offensive task
            // and sends it at an enemy formation, the target of an earlier offensive left as it
            // was). A command whose troops have all gone their own ways stands with its first
            // child, whatever it is sent to take (the headquarters' rule): its children are watched.
            // A formation with no orders of its own goes where its command goes: the task left on
            // its record from when it had some is no order, and its command is watched.
            const bool goingFor = s && f->hasOwnOrders() && (s->task == AiTaskSeize || s->task == AiTaskOffensive) &&
                                  s->target &&
                                  campaignDistance(f->destinationOrder.point, s->target->position) < cityEntryDistance &&
                                  !f->isCommandWithoutTroops();
            // Ground gained on it starts the count again: an advance keeps its brigades one step
            // ahead of their headquarters, and a long way is many nights; a headquarters at the
            // mean of its brigades wanders by a few units as they shuffle, which is no ground.
            const int32_t distance = goingFor ? campaignDistance(f->position, s->target->position) : 0;
            if (goingFor && s->target == r.seizeTarget && distance > r.seizeNearest - cityEntryDistance) {
                ++r.seize;
            } else {
                r.seize = 0;
                r.seizeNearest = distance;
            }
            r.seizeTarget = goingFor ? s->target : nullptr;
            if (f->level == LevelBrigade) {
                const StrengthSummary sum = summaryOf(f);
                const bool low = (static_cast<const Brigade&>(*f).state & BrigadeHaltedFromExhaustion) &&
                                 sum.men * 2 < sum.men + sum.absent;
                r.halted = low ? r.halted + 1 : 0;
                if (r.halted > 30) stuck(f);
            }
            if (r.seize > 60 || r.transit > 30 || r.journey > 10) stuck(f);
            longest(r.seize, findings.seizeLongest, "seize", f);
            if (r.seize == 61) ++findings.seizeOver60;
            if (r.seize > 60) {
                const auto [line, added] = seizeLines_.try_emplace(f, findings.seizesHeld.size());
                if (added) findings.seizesHeld.emplace_back();
                findings.seizesHeld[line->second] = who(f) + " at " + placeNear(f->position) + ", on its seize of " +
                                                    placeName(s->target) + " " + std::to_string(r.seize) +
                                                    " nights without gaining ground, to " + nightDate(day);
            }
            r.position = f->position;
            r.order = f->currentOrder;
            r.besieged = f->attachment == AttachedBesieging ? f->place : nullptr;
            r.garrisoned = f->attachment == AttachedGarrison ? f->place : nullptr;
            now[f] = r;
        });
        runs_.swap(now);
    }

    CampaignGame& game_;
    uint8_t computer_;
    const ComputerOpponent& opponent_;
    const MapWatch& map_;
    int night_ = 0;
    // MRK_WAR_MOVES_AFTER=N prints every move of the computer's formations after night N.
    const int movesShownAfter_ = std::getenv("MRK_WAR_MOVES_AFTER") ? std::atoi(std::getenv("MRK_WAR_MOVES_AFTER")) : 1 << 30;
    // MRK_WAR_GROUPS_AT=N prints, after the computer's turn of day N, each of its groups with the
    // rule that would rest it.
    const int groupsShownAt_ = std::getenv("MRK_WAR_GROUPS_AT") ? std::atoi(std::getenv("MRK_WAR_GROUPS_AT")) : -1;
    std::vector<uint8_t> owners_;
    std::vector<int> handsChanged_;  // by place index
    uint8_t balance_ = 0;
    VictoryPoints points_;
    std::vector<uint64_t> hashes_;
    std::vector<int> changes_, balanceMoves_;
    std::set<const Formation*> pool_;
    std::map<const Formation*, size_t> restLines_, haltLines_, seizeLines_;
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
    std::string rested;
    for (const auto& [rule, n] : f.restedBy) rested += (rested.empty() ? "" : ", ") + std::to_string(n) + " " + rule;
    const double per100 = f.days > 0 ? 100.0 / f.days : 0;
    char line[1600];
    std::snprintf(line, sizeof line,
                  "war: computer %s preset %d seed %u, %d days, ended %s; battles %.1f and assaults %.1f a hundred "
                  "nights, the last on day %d; places %s; its formations last moved day %d, %d of them in the last 400; points last moved day %d, balance day %d; pool %d at the end (most %d), "
                  "regiments placed %.1f a hundred nights; rests over %d nights %d unexplained (longest %d; rested by "
                  "rule: %s), halted on an open place over %d nights %d (longest %d); %d moves and %d places changing "
                  "hands and %d formations stuck in the last 400; marching on the spot %d (longest %d), hq in transit "
                  "over 30 days %d (longest %d), journeys stuck %d (longest %d), seize or offensive on one target over "
                  "60 days %d (longest %d), orders coming back %d (longest %d), map swaps %d, halted below half %d; "
                  "generals %d, queued %d, fleets %d (%d at a node), ships of a class %d, water journeys %d, trains "
                  "%d, formations %d; saves %d failed %d (first day %d), loads %d differing %d (first day %d)",
                  f.computer == 1 ? "USA" : "CSA", f.preset, unsigned(f.seed), f.days,
                  !f.end                       ? "not"
                  : f.end->kind == WarEndEarly ? (f.end->winner == f.computer ? "early, computer won" : "early, player won")
                  : f.end->winner == f.computer ? "on the calendar, computer won"
                                                : "on the calendar, player won",
                  f.battles * per100, f.assaults * per100, f.lastBattle, years.c_str(), f.lastMove, f.movedLast400, f.pointsLastMoved, f.balanceLastMoved,
                  f.unassignedAtEnd, f.maxUnassigned, f.regimentsPlaced * per100, RestLimit,
                  int(f.unexplainedRests.size()), f.restLongest, rested.empty() ? "none" : rested.c_str(), HaltLimit,
                  int(f.haltedOpen.size()), f.haltedLongest, f.balanceMovesLast400, f.changesLast400, f.stuckLast400,
                  f.ownGroundOver2, f.ownGroundLongest, f.hqTransitOver30, f.transitLongest, f.journeyStuckOver10,
                  f.journeyStuckLongest, f.seizeOver60, f.seizeLongest, f.swapping, f.swapLongest, f.mapSwapNights,
                  f.haltedLow, f.maxGenerals, f.maxQueue, f.maxFleets, f.maxNodeFleets, f.maxShips, f.maxTransports,
                  f.maxTrains, f.maxFormations, f.saves, f.saveFailures, f.firstSaveFailure, f.loads,
                  f.loadMismatches, f.firstLoadMismatch);
    std::string text = line + f.worst;
    for (const std::string& r : f.unexplainedRests) text += "\n  rest: " + r;
    for (const std::string& h : f.haltedOpen) text += "\n  halted: " + h;
    for (const std::string& h : f.seizesHeld) text += "\n  seize: " + h;
    for (const std::string& h : f.swaps) text += "\n  orders back: " + h;
    return text;
}

// The war as a row of the long wars' table (markdown), prefixed "table:": seed, the computer's
// side and preset, battles and assaults a hundred nights (the last night of one), the night the
// computer last moved, places gained and lost by year, the longest stand on the water of a
// formation of its own (the nights, and how many stood over the limit: failing, stopped there,
// following), the place that changed hands most, how it ended, the wall and CPU seconds of its
// nights, and what fails the check.
inline std::string tableRow(const WarFindings& f) {
    std::string years;
    for (const auto& [year, n] : f.placesByYear)
        years += (years.empty() ? "" : ", ") + std::to_string(year) + " +" + std::to_string(n.first) + "/-" +
                 std::to_string(n.second);
    std::string fails;
    auto failing = [&](const char* what, size_t n) {
        if (n) fails += (fails.empty() ? "" : ", ") + std::string(what) + " " + std::to_string(n);
    };
    const MapFindings& m = f.map;
    failing("rests", f.unexplainedRests.size());
    failing("halts", f.haltedOpen.size());
    failing("orders back", size_t(f.swapping));
    failing("seize", size_t(f.seizeOver60));
    failing("transit", size_t(f.hqTransitOver30));
    failing("saves", size_t(f.saveFailures + f.loadMismatches));
    failing("water", m.onWater.size());
    failing("still battles", m.stillBattles.size());
    failing("storming again", m.assaultsAgain.size());
    failing("flipping", m.flipping.size());
    failing("coming back", m.rounds.size());
    const double per100 = f.days > 0 ? 100.0 / f.days : 0;
    const std::string most = m.changesWorst.substr(0, m.changesWorst.find(':'));
    char row[900];
    std::snprintf(row, sizeof row,
                  "table: | %u | %s %d | %.1f + %.1f (%d) | %d | %s | %d (%d/%d/%d) | %d%s%s | %s | %.1f | %.1f | %s |",
                  unsigned(f.seed), f.computer == 1 ? "USA" : "CSA", f.preset, f.battles * per100,
                  f.assaults * per100, f.lastBattle, f.lastMove, years.c_str(), m.waterLongest,
                  int(m.onWater.size()), int(m.stoppedOnWater.size()), int(m.followingOnWater.size()), m.changesMost,
                  most.empty() ? "" : " ", most.c_str(),
                  !f.end                        ? "not"
                  : f.end->kind == WarEndEarly  ? (f.end->winner == f.computer ? "early, computer won" : "early, player won")
                  : f.end->winner == f.computer ? "computer won"
                                                : "player won",
                  f.wallSeconds, f.cpuSeconds, fails.empty() ? "passes" : fails.c_str());
    return row;
}

} // namespace theatre_data
