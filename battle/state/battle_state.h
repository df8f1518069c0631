// The battle's side of a running tactical battle: its clock and date, the order of battle that
// fights, the battlefield with its object grids, the end-of-battle marks of the unit update, the
// computer opponent's planner, the units' view and the hooks to the combat rules and to this
// machine's ears. Units, combat, files and the computer opponent work on this; what the screens
// keep is the game's (BattleGame), built on it. A battle made by a test, a benchmark or the data
// kit has no screen and reads no data file; the view hangs its parts on it when it exists.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/ground/line_of_sight.h"
#include "battle/ground/scenery_grid.h"
#include "battle/state/contact_grid.h"
#include "battle/state/battle_sounds.h"
#include "battle/state/planner_calls.h"
#include "battle/view/battle_scene.h"
#include "campaign/game_time.h"
#include "campaign/map_point.h"
#include "campaign/rules/battle_outcome.h"
#include "campaign/rules/combat_strength.h"
#include "shell/screens/calendar_date.h"

class Arena;
class CombatCalls;
class EffectPlayer;
class Encounter;
class Formation;
class FormationUnit;
class SideList;
class SpriteLibrary;
class Terrain;

// The battlefield is 983040 battle units across, centred on the origin.
constexpr int32_t BattlefieldExtent = 983040;
constexpr int32_t BattlefieldHalf = BattlefieldExtent / 2;
// 20:00 and 07:00 as times of day; a battle ends at nightfall.
constexpr uint32_t Nightfall = 7200000;
constexpr uint32_t Morning = 2520000;

// One formation drawn in the view, where its point fell on the screen.
struct PickRecord {
    Formation* formation;
    int16_t x;
    int16_t y;
};

class BattleState {
public:
    // On the campaign's side list (kept), or, for null, on a new one of its own; the regiments
    // fight by the combat rules given. The music pauses while the battle lives unless the
    // machine had memory to spare.
    BattleState(SideList* sides, const CombatCalls& combat);
    // The view, the planner, the battlefield and its grids; then the whole order of battle when
    // the battle owns it, else only the battle units of its formations; the music resumes. The
    // units must have left the view before (the game sees to it).
    virtual ~BattleState();
    BattleState(const BattleState&) = delete;
    BattleState& operator=(const BattleState&) = delete;

    // The effect at a battle point, where the battle is heard.
    void playEffect(BattleEffect effect, MapPoint at) const;

    // The view of a battle with data files: the library "art\battle" (checked once to hold
    // every sprite the battle draws), the scene (camera, light, textures, depth buffer of
    // battleDepthBytes a pixel, draw list, sky band) over the battle's own grids, and the
    // effects "sounds\battle". A battle without data files (tests, benchmarks, the data kit)
    // never opens one.
    void openView(Arena& workArena);

    // The formation the view shows selected: the player's selection where there is a screen.
    virtual const Formation* selectedFormation() const { return nullptr; }

    uint32_t lastClockTick = 0;         // the game tick of the last clock step
    Formation* updateCursor = nullptr;  // whose unit the unit update advanced last
    uint8_t ownsSides = 0;
    uint8_t side2Absent = 0;
    uint8_t side1Absent = 0;
    std::unique_ptr<PlannerCalls> aiPlanner;  // only in a game against the computer
    // Tests and benchmarks only: a planner for each side (index side - 1), so that two computer
    // sides fight headless. No game sets them.
    std::unique_ptr<PlannerCalls> drivenPlanners[2];
    // The planner that commands the side: a driven one, else in the game the computer's for the
    // side opposite the player; null for none.
    PlannerCalls* plannerOf(uint8_t side) const;
    // What a regiment's motion asks of the combat rules.
    const CombatCalls& combat;
    MapPoint campaignSite;  // the encounter's campaign position: battle units are measured from it
    SideList* sides = nullptr;
    GameClock clock;
    CalendarDate date;
    std::unique_ptr<SceneryGrid> decorationObjects;
    std::unique_ptr<SceneryGrid> fieldObjects;
    std::unique_ptr<SceneryGrid> effectObjects;  // casualty markers
    // The units in the view (through their view links) and the formations drawn in the last
    // frame with their screen points, the last drawn at the back. The view's alone.
    FormationUnit* viewList = nullptr;
    std::vector<PickRecord> pickList;
    std::unique_ptr<Terrain> terrain;
    // This machine's ears; none while nobody listens (not owned).
    BattleSounds* sounds = nullptr;
    // The view's members, none without data files; the library outlives the scene.
    std::unique_ptr<SpriteLibrary> sprites;
    std::unique_ptr<BattleSceneBase> scene;
    std::unique_ptr<EffectPlayer> effects;
    // A battle of the campaign: the encounter it fights (the campaign's) and each side's men
    // when it began, which a battle saved inside the campaign keeps for its outcome.
    Encounter* encounter = nullptr;
    BattleTotals startTotals;

    // While the unit update runs, each brigade knows the box its regiments stand in, and the
    // grid where the boxes lie, so that a contact scan can pass over brigades beyond every
    // reach without looking at them; the sight answers are kept while the ground stays the
    // same. Never part of the lockstep.
    struct ScanAid {
        uint32_t cycle = 0;
        bool active = false;
        bool ready = false;  // the grid and boxes made, at the update's first scan
        ContactGrid grid;
        SightMemo sight;
    } scanAid;

private:
    bool pausedMusic_ = false;
};

// Bytes a pixel of the view's depth buffer: 2, or 1 for a program whose work arena holds only
// the one-byte buffer. Set once at start-up by the battle's installation.
extern uint8_t battleDepthBytes;

// The current game tick (0 without a tick timer).
uint32_t gameTickNow();
// The next number of the battle's shared generator below n; 0, and nothing drawn, for n 0.
uint32_t battleRoll(uint32_t n);
