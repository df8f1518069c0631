// One running tactical battle: its clock and date, the order of battle that fights, the
// battlefield with its object grids, the end-of-battle marks of the unit update and the
// computer opponent's planner. The battle's units reach it through the current-battle pointer
// at their making and keep it from then on.
#pragma once
#include <cstdint>
#include <memory>

#include "battle/game/battle_sounds.h"
#include "battle/game/planner_calls.h"
#include "campaign/game_time.h"
#include "campaign/map_point.h"
#include "campaign/rules/combat_strength.h"
#include "shell/screens/calendar_date.h"

class BattleUnit;
class Formation;
class SceneryGrid;
class SideList;
class Terrain;

// The battlefield is 983040 battle units across, centred on the origin.
constexpr int32_t BattlefieldExtent = 983040;
constexpr int32_t BattlefieldHalf = BattlefieldExtent / 2;
// 20:00 and 07:00 as times of day; a battle ends at nightfall.
constexpr uint32_t Nightfall = 7200000;
constexpr uint32_t Morning = 2520000;

class BattleGame {
public:
    // On the campaign's side list (kept), or, for null, on a new one of its own.
    explicit BattleGame(SideList* sides);
    // The planner, the battlefield and its grids; then the whole order of battle when the battle
    // owns it, else only the battle units of its formations.
    ~BattleGame();
    BattleGame(const BattleGame&) = delete;
    BattleGame& operator=(const BattleGame&) = delete;

    // The effect at a battle point, where the battle is heard.
    void playEffect(BattleEffect effect, MapPoint at) const;

    uint32_t lastClockTick = 0;         // the game tick of the last clock step
    Formation* updateCursor = nullptr;  // whose unit the unit update advanced last
    uint8_t ownsSides = 0;
    uint8_t side2Absent = 0;
    uint8_t side1Absent = 0;
    std::unique_ptr<PlannerCalls> aiPlanner;  // only in a game against the computer
    MapPoint campaignSite;  // the encounter's campaign position: battle units are measured from it
    SideList* sides = nullptr;
    GameClock clock;
    CalendarDate date;
    std::unique_ptr<SceneryGrid> decorationObjects;
    std::unique_ptr<SceneryGrid> fieldObjects;
    std::unique_ptr<SceneryGrid> effectObjects;  // casualty markers
    std::unique_ptr<Terrain> terrain;
    // This machine's ears; none while nobody listens (not owned).
    BattleSounds* sounds = nullptr;

    // While the unit update runs, each brigade knows the box its regiments stand in, so that a
    // contact scan can pass over brigades beyond every reach. Never part of the lockstep.
    struct ScanAid {
        uint32_t cycle = 0;
        bool active = false;
    } scanAid;
};

// The battle that runs, null when none does.
extern BattleGame* currentBattle;

// The current game tick (0 without a tick timer).
uint32_t gameTickNow();
// The next number of the battle's shared generator below n; 0, and nothing drawn, for n 0.
uint32_t battleRoll(uint32_t n);

// The battle term of a formation's combat value: the unit's cover and height on the field, or
// off the field (also destroyed or routed); no battle while none runs.
BattleGround battleGroundModifier(const BattleUnit& unit, int32_t& modifier);

// A digest of everything both machines of a linked battle hold alike: the clock, the order of
// battle with every battle unit's state, the unit update's cursor and marks, the casualty
// markers and the shared generator. Nothing local (sounds, the view) enters it.
uint64_t battleHash(const BattleGame& battle);
