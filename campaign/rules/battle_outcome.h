// How an encounter ends: the sides' men before and after, the winner, the orders the
// participants get afterwards, the victory points moved and the four texts of the report; and
// the assault on an enemy place, decided from a table of odds.
#pragma once
#include <cstdint>
#include <string>

#include "campaign/map_point.h"
#include "campaign/rules/combat_strength.h"

class CampaignWar;
class CampaignWorld;
class Encounter;
class Facility;
class Formation;

// The report texts are cut to this many bytes.
constexpr size_t BattleReportLimit = 999;
// A beaten group withdraws twice the shared extent.
constexpr int32_t WithdrawalDistance = 1966080;

// Battle results: a draw, or the side that won.
constexpr uint8_t ResultDraw = 0;

// The men of each side's participants, their independent sub-formations left out.
struct BattleTotals {
    // Each side's sums over the encounter's participants (side 2 apart, any other side as 1).
    void collect(const Encounter* encounter);

    int32_t presentSide2 = 0, presentSide1 = 0;
    int32_t absentSide2 = 0, absentSide1 = 0;
    int32_t killedSide2 = 0, killedSide1 = 0;
};

// Sets both side values and the odds class from the context's viewpoint.
void oddsClass(ResolutionContext& context);

struct BattleOutcome {
    // Decides the encounter: losses (random ones when asked or when no totals were taken
    // before), the result, and in a running campaign (war not null) the orders and the
    // victory points, moved in the war's points. Returns the points moved toward side 2.
    int32_t compute(Encounter* encounter, const BattleTotals* before, bool randomLosses, CampaignWar* war);

    int64_t lossesSide1() const { return int64_t(absentSide1) + killedSide1; }
    int64_t lossesSide2() const { return int64_t(absentSide2) + killedSide2; }

    // The leaders facing each other, the course of the battle, the losses from the player's
    // side, and the caption.
    std::string describeCommanders() const;
    std::string describeResult() const;
    std::string describeLosses() const;
    std::string reportCaption() const;

    uint8_t result = ResultDraw;
    uint8_t viewpointSide = 0;
    uint8_t contested = 0;
    int32_t absentSide2 = 0, absentSide1 = 0;
    int32_t killedSide2 = 0, killedSide1 = 0;
    Formation* topSide1 = nullptr;
    Formation* topSide2 = nullptr;
};

// Every participant's group holds where it stands when its side won or nobody did, else it
// withdraws from the encounter; the war's computer opponent (if any) drops its plans for them.
void applyBattleResult(Encounter* encounter, uint8_t result, CampaignWar* war);
// The formation is ordered to withdraw the distance directly from the point's bearing.
void orderWithdrawal(Formation* formation, MapPoint from, int32_t distance);

// What an assault on a place came to.
struct AssaultOutcome {
    uint8_t holder = 0;        // the side holding the place afterwards; 0 neither
    bool placeKept = true;     // the owner keeps the place or the assault stays undecided
    std::string text, caption;
};

// The assault on the enemy place is decided, the place's fortification may fall by a level,
// the participants get their orders; nothing is shown and the owner is not changed. The state
// names come from the world when one is given; the war's opponent (if any) drops its plans
// for the participants.
AssaultOutcome decideCityAssault(Encounter* encounter, Facility* place, const CampaignWorld* world,
                                 CampaignWar* war = nullptr);
// As decideCityAssault on the war's world, with the report told to the war (a world on its
// own, war null, tells nobody). True when the place stays with its owner or the assault is
// undecided.
bool resolveCityAssault(Encounter* encounter, Facility* place, CampaignWar* war);

// The leader's name of a formation, with a fallback for none or an empty name.
const char* leaderName(const Formation* formation);
