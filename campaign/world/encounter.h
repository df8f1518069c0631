// Encounters: the battles pending on the strategic map. Formations of the two sides that touch
// during the hourly movement, or a formation that assaults a place, make an encounter at a
// point and a time; the brigades near it take part, and brigades that move up later in the
// day join it. After the movement the day loop pops them one by one and has each resolved or
// fought. A formation that takes part carries the engaged mark (with its dependent
// descendants) and joins no other encounter that day.
#pragma once
#include <cstdint>
#include <memory>

#include "campaign/game_time.h"
#include "campaign/map_point.h"

class CampaignWorld;
class Facility;
class Formation;
class SideList;

// Encounter::kind
constexpr uint8_t EncounterNothingToFight = 0;  // an assault resolved on the spot
constexpr uint8_t EncounterBattle = 1;

struct EncounterParticipant {
    std::unique_ptr<EncounterParticipant> next;
    Formation* formation = nullptr;  // not owned
    GameTime joined;
};

class Encounter {
public:
    // Time 0, no participants, kind 0; the point is the caller's.
    Encounter() = default;
    Encounter(const MapPoint& at, const GameTime& when, uint8_t kind) : point(at), when(when), kind(kind) {}
    // The participant records go with it (not their formations).
    ~Encounter();
    Encounter(const Encounter&) = delete;
    Encounter& operator=(const Encounter&) = delete;

    int participantCount() const;
    // At the end of the list (the game-file reader keeps the file's order).
    void appendParticipant(Formation* formation, const GameTime& joined);
    // At the front of the list, as the encounter gathers them.
    void addParticipant(Formation* formation, const GameTime& joined);
    // The participant of the side with the lowest level number (the highest echelon), the
    // first in the list among equals; null when the side has none.
    Formation* leadParticipant(uint8_t side) const;
    // The men present of the side's participants, their independent sub-formations left out.
    int32_t sideStrength(uint8_t side) const;
    // Some participant of the side brings what a battle would field (Formation::canTakeTheField).
    bool sideCanTakeTheField(uint8_t side) const;
    // The sides of the participants or-ed together: 3 when both are present.
    uint8_t sidesPresent() const;
    bool hasParticipant(const Formation* formation) const;

    std::unique_ptr<Encounter> next;
    MapPoint point;
    GameTime when;
    std::unique_ptr<EncounterParticipant> firstParticipant;
    uint8_t kind = EncounterNothingToFight;
};

class EncounterList {
public:
    EncounterList() = default;
    // Frees what is still pending.
    ~EncounterList();
    EncounterList(const EncounterList&) = delete;
    EncounterList& operator=(const EncounterList&) = delete;

    int count() const;
    // At the end, keeping the last pointer.
    Encounter* append(std::unique_ptr<Encounter> encounter);
    // The encounter nearest to the point below the merge radius (the first among equals),
    // left as it is; else a new one of that kind at the end, which gathers every brigade of
    // both sides within the join radius of the point (inclusive) that is not engaged and whose
    // group is not retreating nor kept out: each brigade's group takes part from the time
    // given and is marked engaged.
    Encounter* findOrCreate(const SideList& sides, const MapPoint& point, const GameTime& when, uint8_t kind);
    // A brigade that has just moved joins the first encounter whose point lies below the join
    // radius: its group goes to the front of the participants and is marked engaged, unless it
    // is kept out or takes part already. Only the first such encounter is considered.
    void joinNearby(Formation* brigade, const GameTime& now);
    // The formation takes part in a battle of the list (one still to fight) other than that one.
    bool inBattleElsewhere(const Formation* formation, const Encounter* except) const;
    // The group may not join that encounter: it is engaged, and not merely as the garrison of
    // a place (a garrison is kept out only by a battle of its own elsewhere).
    bool keptOut(const Formation* group, const Encounter* joining) const;
    // The next encounter with formations of both sides, taken off the list; the encounters
    // before it with one side only are freed. Null when none is left.
    std::unique_ptr<Encounter> popEncounter();
    // Frees every encounter.
    void clear();

    Encounter* first() const { return head_.get(); }
    Encounter* last() const { return tail_; }

private:
    std::unique_ptr<Encounter> head_;
    Encounter* tail_ = nullptr;
};

// The engaged mark on the formation and on every child that is not independent, down the tree.
void markEngaged(Formation* formation);
bool isEngaged(const Formation* formation);

// An encounter at the midpoint of the place and the formation's group (found or new, of the
// kind), the group taking part when it is not engaged yet, and the place's garrison unless it
// takes part in another battle still to fight. The contact rules call it when a formation
// reaches an enemy place.
Encounter* encounterAtCity(CampaignWorld& world, Facility* place, Formation* formation, uint8_t kind,
                           const GameTime& now);
// A battle at the midpoint of the two formations' groups, found or new; only what the search
// gathers takes part. The contact rules call it when enemy brigades meet.
Encounter* encounterBetween(CampaignWorld& world, Formation* a, Formation* b, const GameTime& now);

// A new encounter at the point (0, 0) and time 0, kind 0, whose participants are every army of
// every side and every independent corps, division and brigade below them, each engaged. A
// battle resumed from a saved game is fought on it.
std::unique_ptr<Encounter> makeEncounterFromSides(const SideList& sides);
