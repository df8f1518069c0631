// One running tactical battle: its clock and date, the order of battle that fights, the
// battlefield with its object grids, the end-of-battle marks of the unit update, the computer
// opponent's planner and the player's interaction with the view (selection, order menu, the
// ground point picked). The battle's units reach it through the current-battle pointer at their
// making and keep it from then on. A battle made by a test, a benchmark or the data kit has no
// screen and reads no data file; the view and the screen hang their parts on it when they
// exist.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/game/battle_sounds.h"
#include "battle/game/planner_calls.h"
#include "battle/ground/line_of_sight.h"
#include "battle/ground/scenery_grid.h"
#include "battle/units/contact_grid.h"
#include "battle/units/unit_display.h"
#include "battle/view/battle_scene.h"
#include "campaign/game_time.h"
#include "campaign/map_point.h"
#include "campaign/rules/battle_outcome.h"
#include "campaign/rules/combat_strength.h"
#include "shell/screens/calendar_date.h"

class BattleCameraPanel;
class BattleClockWidget;
class BattleScreen;
class BattleSidePanel;
class Arena;
class BattleUnit;
class EffectPlayer;
class FormationUnit;
class SpriteLibrary;
class BattleViewPanel;
class Encounter;
class Formation;
class SideList;
class Terrain;
class TextPanel;
class Viewport;

// The unit information panel's part of the screen, right of the view.
constexpr int32_t SidePanelViewX = 518, SidePanelViewY = 0, SidePanelViewWidth = 122, SidePanelViewHeight = 312;
// The hold order, highlighted in the order menu at first.
constexpr uint8_t FirstChosenOrder = 3;

// The battlefield is 983040 battle units across, centred on the origin.
constexpr int32_t BattlefieldExtent = 983040;
constexpr int32_t BattlefieldHalf = BattlefieldExtent / 2;
// 20:00 and 07:00 as times of day; a battle ends at nightfall.
constexpr uint32_t Nightfall = 7200000;
constexpr uint32_t Morning = 2520000;

class BattleGame {
public:
    // On the campaign's side list (kept), or, for null, on a new one of its own. The music
    // pauses while the battle lives unless the machine had memory to spare.
    explicit BattleGame(SideList* sides);
    // The planner, the battlefield and its grids; then the whole order of battle when the battle
    // owns it, else only the battle units of its formations; the music resumes.
    ~BattleGame();
    BattleGame(const BattleGame&) = delete;
    BattleGame& operator=(const BattleGame&) = delete;

    // The effect at a battle point, where the battle is heard.
    void playEffect(BattleEffect effect, MapPoint at) const;

    // A campaign battle's units: every participant of the encounter and its dependent
    // sub-formations get battle units measured from the encounter's position, then each side
    // is pulled straight toward the centre until its nearest brigade stands a quarter of the
    // field from it (a side already nearer stays), and every brigade places its regiments.
    void deployCampaignUnits(SideList* sides, Encounter* encounter);

    // The view of a battle with data files: the library "art\battle" (checked once to hold
    // every sprite the battle draws), the scene (camera, light, textures, depth buffer of
    // battleDepthBytes a pixel, draw list, sky band) over the battle's own grids, and the
    // effects "sounds\battle". A battle without data files (tests, benchmarks, the data kit)
    // never opens one.
    void openView(Arena& workArena);
    // What the units' drawing reads and fills; only while the view is open.
    UnitView unitView();

    uint32_t lastClockTick = 0;         // the game tick of the last clock step
    Formation* updateCursor = nullptr;  // whose unit the unit update advanced last
    // The screen's widgets, null while it has none (not owned).
    BattleSidePanel* sidePanel = nullptr;
    BattleCameraPanel* cameraPanel = nullptr;
    uint8_t chosenOrder = FirstChosenOrder;  // highlighted in the order menu
    uint8_t orderMenuCursor = 0;
    BattleScreen* screen = nullptr;
    // Where the unit panel draws, on the screen's image; none without a screen.
    std::unique_ptr<Viewport> sidePanelView;
    uint8_t pointerInView = 0;
    uint8_t orderMenuOpen = 0;
    // The ground under the pointer in view units: the field's centre until the pointer finds
    // ground, so a zoom picked over the sky never aims at garbage.
    GroundPoint groundPoint{0, 0};
    uint8_t groundPointValid = 0;
    uint8_t pickCursor = 0;
    uint8_t pickMode = 0;
    int8_t pickZoom = 0;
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
    BattleClockWidget* clockWidget = nullptr;    // the screen's; null under the organisation screen
    TextPanel* statusPanel = nullptr;            // the screen's
    std::unique_ptr<Terrain> terrain;
    BattleViewPanel* viewPanel = nullptr;        // the screen's
    Formation* selection = nullptr;              // the player's
    std::vector<Formation*> candidates;          // under the pointer, the selected one first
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
    // reach without looking at them. Never part of the lockstep.
    struct ScanAid {
        uint32_t cycle = 0;
        bool active = false;
        ContactGrid grid;
        SightMemo sight;
    } scanAid;

private:
    bool pausedMusic_ = false;
};

// The battle that runs, null when none does.
extern BattleGame* currentBattle;

// Bytes a pixel of the view's depth buffer: 2, or 1 for a program whose work arena holds only
// the one-byte buffer. Set once at start-up by the battle's installation.
extern uint8_t battleDepthBytes;

// Makes a battle current for as long as it lives: the battle is deleted and the pointer cleared
// on every way out, also by an exception.
class CurrentBattle {
public:
    // A new battle on the side list (null: its own), current from now on.
    explicit CurrentBattle(SideList* sides);
    ~CurrentBattle();
    CurrentBattle(const CurrentBattle&) = delete;
    CurrentBattle& operator=(const CurrentBattle&) = delete;

    BattleGame& operator*() const { return *battle_; }
    BattleGame* operator->() const { return battle_.get(); }
    BattleGame* get() const { return battle_.get(); }

private:
    std::unique_ptr<BattleGame> battle_;
};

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
