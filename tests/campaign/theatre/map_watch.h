// What a player watching the map would not believe of a war, watched over both sides night by
// night and told by the rules as they act (the war's observer). The check fails on:
// - a formation that moves as a group of its own standing on ground nobody can cross (not
//   carried) for more than WaterLimit nights running, neither moving nor stopped there by the
//   transport choice (no boat or train serves it; it then waits for orders). One so stopped,
//   and a following formation placed there beside its command, are counted and reported with
//   how each came onto the water;
// - two enemy forces in a battle to fight, night after night at one point, neither moving, for
//   more than StillBattleLimit nights (an assault on a place is no battle here; a siege that
//   lasts is reported with its length), or on more than StillBattleLimit of any
//   StillBattleWindow nights: a pair that fights every second or third night stands as still;
//   or on more than StillBattleLongLimit of any StillBattleLongWindow nights: a battle a week
//   for months between the same two on one point is no war either;
// - one formation storming one place more than once in a day (its engaged mark allows one
//   until the daily upkeep);
// - a place changing hands more than FlipLimit times in FlipWindow nights by changes no fight
//   made (an assault on a place with a garrison, a fleet's bombardment, a garrison leaving after
//   its battle are fights; an entry, an assault on an empty place, a garrison marching out of
//   its own accord and a change no rule told of are not); each change is kept with its rule;
// - a formation of the computer coming back to one point more than ArrivalLimit times within
//   ArrivalWindow nights, unless the post's round gives it (posted there, released, posted
//   again): that is reported with its task.
// A formation that stays within MoveDistance of where it stood has not moved: a point shifting
// back and forth by a unit or two stands.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "campaign/army/formation_classes.h"
#include "campaign/game/campaign_game.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/world/encounter.h"
#include "tests/campaign/theatre/headless_day.h"

namespace theatre_data {

constexpr int WaterLimit = 10;
constexpr int StillBattleLimit = 10;
constexpr int StillBattleWindow = 30;
constexpr int StillBattleLongLimit = 20;
constexpr int StillBattleLongWindow = 150;
constexpr int FlipLimit = 6;
constexpr int FlipWindow = 60;
constexpr int ArrivalLimit = 10;
constexpr int ArrivalWindow = 300;
constexpr int32_t MoveDistance = cityEntryDistance;
constexpr int32_t SamePointDistance = 2 * MapUnit;

// Where a formation stands: the point it came to, kept while it stays within MoveDistance.
struct Stand {
    MapPoint at;
    // Whether the formation now at the point has left its stand; the stand then goes with it.
    bool left(const MapPoint& now) {
        if (campaignDistance(at, now) < MoveDistance) return false;
        at = now;
        return true;
    }
};

// Every formation of a side's tree from its armies down to its brigades.
template <class Visit>
void forEachBelow(Formation* root, Visit& visit) {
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

// "Name [reference]", for the lines of the checks.
inline std::string unitName(const CampaignWorld& world, const Formation* f) {
    const char* name = f->name(true);
    char ref[16];
    std::snprintf(ref, sizeof ref, " [%x]", encodeUnitRef(world.sides, f));
    return std::string(name && *name ? name : "?") + ref;
}

// The date of a night of the war, counted from 12 April 1861.
inline std::string nightDate(int night) {
    GameTime t;
    t.day = uint16_t(CampaignStartDay + night);
    CalendarDate d;
    t.toDate(d);
    char text[32];
    std::snprintf(text, sizeof text, "%d %s %d", d.dayOfMonth, d.monthAbbreviation, d.year);
    return text;
}

// The place at the point, near it, or the point.
inline std::string placeAt(const CampaignWorld& world, const MapPoint& at) {
    const Facility* p = nearestFacility(world.places, at, 60 * MapUnit);
    if (!p) {
        char xy[40];
        std::snprintf(xy, sizeof xy, "(%.0f, %.0f)", at.x / 65536.0, at.y / 65536.0);
        return xy;
    }
    return std::string(campaignDistance(p->position, at) < cityEntryDistance ? "" : "near ") + p->name();
}

inline const char* orderName(int8_t type) {
    static const char* const types[] = {"march", "advance", "attack", "hold", "defend", "entrench",
                                        "fall back", "withdraw", "retreat"};
    return type >= 0 && type < OrderTypeCount ? types[type] : "?";
}

inline const char* aiTaskName(uint8_t task) {
    static const char* const tasks[] = {"none", "defend", "seize", "engage", "garrison", "offensive"};
    return task <= AiTaskOffensive ? tasks[task] : "?";
}

inline const char* handsChangeName(HandsChange how) {
    switch (how) {
    case HandsChange::Entered: return "entered";
    case HandsChange::GarrisonLeaving: return "its garrison leaving";
    case HandsChange::Stormed: return "stormed";
    case HandsChange::FromTheWater: return "from the water";
    }
    return "?";
}

struct MapFindings {
    // What fails the check, a line each, kept to its latest night.
    std::vector<std::string> onWater;
    std::vector<std::string> stillBattles;
    std::vector<std::string> assaultsAgain;
    std::vector<std::string> flipping;
    std::vector<std::string> rounds;
    // What is reported: runs over the limits that a rule gives, a line each.
    std::vector<std::string> stoppedOnWater;    // stopped there by the transport choice
    std::vector<std::string> followingOnWater;  // placed there beside its command
    std::vector<std::string> postRounds;        // the post's round
    int waterLongest = 0;        // a formation of its own on the water, not carried, standing
    std::string waterWorst;
    int battleLongest = 0, siegeLongest = 0, assaultsMost = 0, arrivalsMost = 0;
    int battleOftenest = 0;      // a still pair's battles within StillBattleWindow nights
    int battleOftenestLong = 0;  // and within StillBattleLongWindow nights
    std::string siegeWorst;
    int changesMost = 0;         // the place that changed hands most, and by which rules
    std::string changesWorst;
    int changes = 0, changesNoFight = 0;

    bool failed() const {
        return !onWater.empty() || !stillBattles.empty() || !assaultsAgain.empty() || !flipping.empty() ||
               !rounds.empty();
    }
};

class MapWatch : public DayScreen, public WarObserver {
public:
    // computerSides: the sides the computer plays (1, 2, or 3 for both), whose rounds are watched.
    MapWatch(CampaignGame& game, uint8_t computerSides) : game_(game), computerSides_(computerSides) {
        game_.observer = this;
        look(0);
    }

    // --- what the rules tell ------------------------------------------------------------------
    void assaulted(const Formation& group, const Facility& place, bool) override {
        const int n = ++assaultsToday_[{&group, &place}];
        findings.assaultsMost = std::max(findings.assaultsMost, n);
        if (n < 2) return;
        keep(assaultLines_, {&group, &place}, findings.assaultsAgain,
             unitName(world(), &group) + " stormed " + place.name() + " " + std::to_string(n) + " times on " +
                 nightDate(night_ + 1));
    }
    void changedHands(const Facility& place, uint8_t from, HandsChange how, const Formation* lost) override {
        const bool fight = (how == HandsChange::Stormed && lost) || how == HandsChange::FromTheWater ||
                           (how == HandsChange::GarrisonLeaving && foughtYesterday_.count(lost));
        heardToday_.insert(world().places.indexOf(&place));
        changed(world().places.indexOf(&place), handsChangeName(how), fight, from, night_ + 1);
    }
    void stoppedStranded(const Formation& f) override { stoppedToday_.insert(&f); }

    // --- what the day shows -------------------------------------------------------------------
    void encounterDone(const Encounter& e) override {
        if (e.kind != EncounterBattle) return;
        std::vector<const Formation*> sides[2];
        for (const EncounterParticipant* p = e.firstParticipant.get(); p; p = p->next.get())
            if (const uint8_t s = p->formation ? p->formation->side() : 0; s == 1 || s == 2)
                sides[s - 1].push_back(p->formation);
        for (const Formation* a : sides[0])
            for (const Formation* b : sides[1]) battlesToday_.insert({a, b});
    }

    // After the day's battles, the night to come.
    void endOfDay(int night) { look(night); }

    // Whether the formation stands on the water where the transport choice stopped it.
    bool stoppedOnWater(const Formation* f) const {
        const auto t = tracks_.find(f);
        return t != tracks_.end() && t->second.water > 0 && t->second.stopped;
    }

    MapFindings findings;

private:
    struct Arrival {
        int night;
        MapPoint at;
        bool posted;
    };
    struct Track {
        int seen = -1;  // the last night it was looked at
        uint8_t level = 0, side = 0;
        bool carried = false, independent = false;
        // On the water.
        int water = 0;
        Stand waterStand;
        bool stopped = false, following = false;
        std::string came;
        // Its rounds.
        Stand stand;
        bool postedSince = false;
        std::deque<Arrival> arrivals;
        // Its siege.
        const Facility* besieging = nullptr;
        int siege = 0;
    };
    struct BattleRun {
        Stand a, b;
        int nights = 0;
    };
    // A pair's battles while neither left its stand, those within the window kept.
    struct BattleNights {
        Stand a, b;
        std::deque<int> nights;
    };
    struct PlaceLog {
        std::deque<int> noFight;  // the nights of the changes no fight made, in the window
        int changes = 0;
        std::map<std::string, int> byRule;
    };

    CampaignWorld& world() const { return *game_.world; }
    static bool carried(const Formation* f) { return f->movementState > MovementAtRest; }
    static bool isGroup(const Formation* f) {
        return f->level >= LevelArmy && f->level <= LevelBrigade && (f->level == LevelArmy || f->isIndependent());
    }

    // A line kept to its latest night, one for each key.
    template <class Key>
    static void keep(std::map<Key, size_t>& lines, const Key& key, std::vector<std::string>& into, std::string text) {
        const auto [line, added] = lines.try_emplace(key, into.size());
        if (added) into.emplace_back();
        into[line->second] = std::move(text);
    }

    template <class Visit>
    void forEachFormation(Visit visit) {
        for (Formation* root = world().sides.first; root; root = root->nextSibling) forEachBelow(root, visit);
    }

    void look(int night) {
        const int last = night_;
        night_ = night;
        forEachFormation([&](Formation* f) {
            Track& t = tracks_[f];
            // A formation raised where one was deleted starts afresh.
            const bool known = t.seen == last && t.level == f->level && t.side == f->side();
            if (!known) t = Track{};
            watchWater(f, t, known);
            if (isGroup(f)) {
                if ((computerSides_ >> (f->side() - 1)) & 1) watchRounds(f, t, known);
                watchSiege(f, t);
            }
            t.seen = night;
            t.level = f->level;
            t.side = f->side();
            t.carried = carried(f);
            t.independent = f->isIndependent();
        });
        // The formations gone since.
        for (auto t = tracks_.begin(); t != tracks_.end();) t = t->second.seen == night ? std::next(t) : tracks_.erase(t);
        watchBattles();
        watchOwners();
        stoppedToday_.clear();
        assaultsToday_.clear();
        foughtYesterday_.clear();
        for (const auto& [a, b] : battlesToday_) foughtYesterday_.insert(a), foughtYesterday_.insert(b);
        battlesToday_.clear();
    }

    // How the formation came onto the water, from how the night before left it.
    std::string cameOnto(const Formation* f, const Track& before, bool known) const {
        std::string how = !known                ? "there when first seen"
                          : before.carried      ? "set down from a train or a boat"
                          : !f->isIndependent() ? "placed beside its command"
                          : !before.independent ? "left its command"
                                                : "on foot";
        return how + ", its order " + orderName(f->currentOrder.type) + " to " + placeAt(world(), f->currentOrder.point);
    }

    // t is the formation's track as the night before left it (known), to be brought up to now.
    void watchWater(const Formation* f, Track& t, bool known) {
        if (carried(f) || !world().isImpassable(f->position)) {
            t.water = 0;
            return;
        }
        const bool following = !isGroup(f);
        if (t.water > 0 && t.following == following && !t.waterStand.left(f->position)) {
            ++t.water;
        } else {
            t.water = 1;
            t.waterStand = {f->position};
            t.stopped = false;
            t.following = following;
            t.came = cameOnto(f, t, known);
        }
        if (stoppedToday_.count(f)) t.stopped = true;
        if (!following && t.water > findings.waterLongest) {
            findings.waterLongest = t.water;
            findings.waterWorst = unitName(world(), f) + " at " + placeAt(world(), f->position);
        }
        if (t.water <= WaterLimit) return;
        const std::string line = unitName(world(), f) + " at " + placeAt(world(), f->position) + ", " +
                                 std::to_string(t.water) + " nights to " + nightDate(night_) + ", came " + t.came;
        if (following)
            keep(followingLines_, f, findings.followingOnWater, line);
        else if (t.stopped)
            keep(stoppedLines_, f, findings.stoppedOnWater, line);
        else
            keep(waterLines_, f, findings.onWater, line);
    }

    void watchRounds(const Formation* f, Track& t, bool known) {
        const bool posted = f->aiState && (f->aiState->flags & AiPosted);
        if (!known) {
            t.stand = {f->position};
            t.postedSince = posted;
            return;
        }
        if (carried(f) || !t.stand.left(f->position)) {
            t.postedSince = t.postedSince || posted;
            return;
        }
        // An arrival: the post's, when it was posted where it stood or is posted here.
        const Arrival arrival{night_, f->position, t.postedSince || posted};
        t.postedSince = posted;
        while (!t.arrivals.empty() && t.arrivals.front().night <= night_ - ArrivalWindow) t.arrivals.pop_front();
        int all = 1, unposted = arrival.posted ? 0 : 1;
        for (const Arrival& a : t.arrivals)
            if (campaignDistance(a.at, arrival.at) < SamePointDistance) {
                ++all;
                unposted += a.posted ? 0 : 1;
            }
        t.arrivals.push_back(arrival);
        findings.arrivalsMost = std::max(findings.arrivalsMost, all);
        if (all <= ArrivalLimit) return;
        std::string line = unitName(world(), f) + " came to " + placeAt(world(), f->position) + " " +
                           std::to_string(all) + " times in " + std::to_string(ArrivalWindow) + " nights to " +
                           nightDate(night_);
        if (unposted > ArrivalLimit) {
            keep(roundLines_, f, findings.rounds, line + ", " + std::to_string(unposted) + " of them not to a post");
        } else {
            const AiUnitState* s = f->aiState.get();
            line += std::string(", the post's round; task ") + (s ? aiTaskName(s->task) : "none");
            if (s && s->target) line += std::string(" ") + s->target->name();
            keep(postLines_, f, findings.postRounds, line);
        }
    }

    void watchSiege(const Formation* f, Track& t) {
        const Facility* place = f->attachment == AttachedBesieging ? f->place : nullptr;
        t.siege = place && place == t.besieging ? t.siege + 1 : place ? 1 : 0;
        t.besieging = place;
        if (t.siege <= findings.siegeLongest) return;
        findings.siegeLongest = t.siege;
        findings.siegeWorst = unitName(world(), f) + " before " + place->name() + " to " + nightDate(night_);
    }

    void watchBattles() {
        std::map<std::pair<const Formation*, const Formation*>, BattleRun> runs;
        for (const auto& pair : battlesToday_) {
            const Formation *a = pair.first, *b = pair.second;
            if (!tracks_.count(a) || !tracks_.count(b)) continue;
            const auto was = battleRuns_.find(pair);
            BattleRun r;
            if (was != battleRuns_.end()) {
                r = was->second;
                const bool leftA = r.a.left(a->position), leftB = r.b.left(b->position);
                r.nights = leftA || leftB ? 1 : r.nights + 1;
            } else {
                r = {{a->position}, {b->position}, 1};
            }
            findings.battleLongest = std::max(findings.battleLongest, r.nights);
            if (r.nights > StillBattleLimit)
                keep(battleLines_, pair, findings.stillBattles,
                     unitName(world(), a) + " and " + unitName(world(), b) + " fought at " + placeAt(world(), a->position) +
                         " " + std::to_string(r.nights) + " nights running to " + nightDate(night_));
            runs[pair] = r;
            watchBattleNights(pair);
        }
        battleRuns_.swap(runs);
        for (auto it = battleNights_.begin(); it != battleNights_.end();)
            it = it->second.nights.back() <= night_ - StillBattleLongWindow ? battleNights_.erase(it) : std::next(it);
    }

    // Every second or third night on one point resets the run: the window counts them.
    void watchBattleNights(const std::pair<const Formation*, const Formation*>& pair) {
        const Formation *a = pair.first, *b = pair.second;
        auto [it, added] = battleNights_.try_emplace(pair);
        BattleNights& w = it->second;
        if (added) {
            w.a = {a->position};
            w.b = {b->position};
        } else {
            const bool leftA = w.a.left(a->position), leftB = w.b.left(b->position);
            if (leftA || leftB) w.nights.clear();
        }
        w.nights.push_back(night_);
        while (w.nights.front() <= night_ - StillBattleLongWindow) w.nights.pop_front();
        const int n = int(std::count_if(w.nights.begin(), w.nights.end(),
                                        [&](int d) { return d > night_ - StillBattleWindow; }));
        const int longN = int(w.nights.size());
        findings.battleOftenest = std::max(findings.battleOftenest, n);
        findings.battleOftenestLong = std::max(findings.battleOftenestLong, longN);
        const std::string pairAt = unitName(world(), a) + " and " + unitName(world(), b) + " fought at " +
                                   placeAt(world(), a->position) + " on ";
        if (n > StillBattleLimit)
            keep(battleLines_, pair, findings.stillBattles,
                 pairAt + std::to_string(n) + " of " + std::to_string(StillBattleWindow) + " nights to " +
                     nightDate(night_) + ", neither moving");
        if (longN > StillBattleLongLimit)
            keep(longBattleLines_, pair, findings.stillBattles,
                 pairAt + std::to_string(longN) + " of " + std::to_string(StillBattleLongWindow) + " nights to " +
                     nightDate(night_) + ", neither moving");
    }

    // A change of hands on the day: every one counts, those no fight made against the window.
    void changed(size_t place, const std::string& rule, bool fight, uint8_t from, int day) {
        const Facility* p = world().places.find(int32_t(place));
        if (!p) return;
        if (places_.size() <= place) places_.resize(place + 1);
        PlaceLog& log = places_[place];
        ++log.changes;
        ++log.byRule[rule + (fight ? "" : ", no fight")];
        ++findings.changes;
        if (std::getenv("MRK_WAR_HANDS"))
            std::printf("hands day %d %s: %d to %d, %s%s\n", day, p->name(), int(from), int(p->owner()),
                        rule.c_str(), fight ? "" : ", no fight");
        if (log.changes > findings.changesMost) {
            findings.changesMost = log.changes;
            findings.changesWorst = std::string(p->name()) + ":" + rules(log);
        }
        if (fight) return;
        ++findings.changesNoFight;
        log.noFight.push_back(day);
        while (log.noFight.front() <= day - FlipWindow) log.noFight.pop_front();
        if (int(log.noFight.size()) > FlipLimit)
            keep(flipLines_, place, findings.flipping,
                 std::string(p->name()) + " changed hands " + std::to_string(log.noFight.size()) + " times in " +
                     std::to_string(FlipWindow) + " nights with no fight, to " + nightDate(day) + ":" + rules(log));
    }
    static std::string rules(const PlaceLog& log) {
        std::string text;
        for (const auto& [rule, n] : log.byRule) text += " " + std::to_string(n) + " " + rule + ";";
        text.pop_back();
        return text;
    }

    // A change no rule told of.
    void watchOwners() {
        const auto& places = world().places;
        std::vector<uint8_t> owners;
        for (const auto& p : places) owners.push_back(p ? p->owner() : 0);
        for (size_t i = 0; i < owners.size() && i < owners_.size(); ++i)
            if (owners[i] != owners_[i] && !heardToday_.count(i)) changed(i, "no rule told of it", false, owners_[i], night_);
        owners_.swap(owners);
        heardToday_.clear();
    }

    CampaignGame& game_;
    const uint8_t computerSides_;
    int night_ = 0;  // the last night looked at; the day now played is the next
    std::unordered_map<const Formation*, Track> tracks_;
    std::set<const Formation*> stoppedToday_, foughtYesterday_;
    std::map<std::pair<const Formation*, const Facility*>, int> assaultsToday_;
    std::set<std::pair<const Formation*, const Formation*>> battlesToday_;
    std::map<std::pair<const Formation*, const Formation*>, BattleRun> battleRuns_;
    std::map<std::pair<const Formation*, const Formation*>, BattleNights> battleNights_;
    std::map<std::pair<const Formation*, const Formation*>, size_t> longBattleLines_;
    std::vector<uint8_t> owners_;
    std::set<size_t> heardToday_;
    std::vector<PlaceLog> places_;
    std::map<const Formation*, size_t> waterLines_, stoppedLines_, followingLines_, roundLines_, postLines_;
    std::map<std::pair<const Formation*, const Facility*>, size_t> assaultLines_;
    std::map<std::pair<const Formation*, const Formation*>, size_t> battleLines_;
    std::map<size_t, size_t> flipLines_;
};

inline std::string describe(const MapFindings& m) {
    char line[800];
    std::snprintf(line, sizeof line,
                  "on the water over %d nights %d (longest %d%s%s), stopped there by the transport choice %d, "
                  "following there %d; fighting at one point over %d nights running or of %d, over %d of %d %d "
                  "(longest %d, most in %d %d, in %d %d); storming a place again in a day %d (most %d); places changing hands over %d times in %d nights with no fight %d "
                  "(changes %d, %d with no fight; most %d%s%s); coming back to a point over %d times in %d nights "
                  "%d, the post's round %d (most %d); longest siege %d%s%s",
                  WaterLimit, int(m.onWater.size()), m.waterLongest, m.waterWorst.empty() ? "" : ", ",
                  m.waterWorst.c_str(), int(m.stoppedOnWater.size()), int(m.followingOnWater.size()),
                  StillBattleLimit, StillBattleWindow, StillBattleLongLimit, StillBattleLongWindow,
                  int(m.stillBattles.size()), m.battleLongest, StillBattleWindow, m.battleOftenest,
                  StillBattleLongWindow, m.battleOftenestLong, int(m.assaultsAgain.size()),
                  m.assaultsMost, FlipLimit, FlipWindow, int(m.flipping.size()), m.changes, m.changesNoFight,
                  m.changesMost, m.changesWorst.empty() ? "" : ", ", m.changesWorst.c_str(), ArrivalLimit,
                  ArrivalWindow, int(m.rounds.size()), int(m.postRounds.size()), m.arrivalsMost, m.siegeLongest,
                  m.siegeWorst.empty() ? "" : ", ", m.siegeWorst.c_str());
    std::string text = line;
    auto lines = [&](const char* what, const std::vector<std::string>& all) {
        for (const std::string& l : all) text += std::string("\n  ") + what + ": " + l;
    };
    lines("on water", m.onWater);
    lines("fighting still", m.stillBattles);
    lines("storming again", m.assaultsAgain);
    lines("flipping", m.flipping);
    lines("round", m.rounds);
    if (std::getenv("MRK_WAR_WORST")) {
        lines("stopped on water", m.stoppedOnWater);
        lines("following on water", m.followingOnWater);
        lines("post's round", m.postRounds);
    }
    return text;
}

} // namespace theatre_data
