// One running tactical battle: the battle's state (BattleState) and, on top, the player's
// interaction with the view that the screens keep (selection, order menu, the ground point
// picked, the screen's widgets). The battle's units reach it through the current-battle pointer
// at their making and keep its state from then on.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/state/battle_state.h"
#include "campaign/army/army_services.h"

class BattleCameraPanel;
class BattleClockWidget;
class BattleScreen;
class BattleSidePanel;
class BattleUnit;
class BattleViewPanel;
class Encounter;
class Formation;
class SideList;
class TextPanel;
class Viewport;

// The unit information panel's part of the screen, right of the view.
constexpr int32_t SidePanelViewX = 518, SidePanelViewY = 0, SidePanelViewWidth = 122, SidePanelViewHeight = 312;
// The hold order, highlighted in the order menu at first.
constexpr uint8_t FirstChosenOrder = OrderHold;

class BattleGame : public BattleState {
public:
    // On the campaign's side list (kept), or, for null, on a new one of its own (see
    // BattleState), fought by the combat rules; the unit panel's view when there is a screen.
    explicit BattleGame(SideList* sides);
    // The units leave the view, the screen's part goes, then the battle's state.
    ~BattleGame() override;

    // A campaign battle's units: every participant of the encounter and its dependent
    // sub-formations get battle units measured from the encounter's position, then each side
    // is pulled straight toward the centre until its nearest brigade stands a quarter of the
    // field from it (a side already nearer stays), and every brigade places its regiments.
    void deployCampaignUnits(SideList* sides, Encounter* encounter);

    const Formation* selectedFormation() const override { return selection; }

    // The screen's widgets, each set while it lives (not owned).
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
    BattleClockWidget* clockWidget = nullptr;    // null under the organisation screen
    TextPanel* statusPanel = nullptr;
    BattleViewPanel* viewPanel = nullptr;
    Formation* selection = nullptr;              // the player's
    std::vector<Formation*> candidates;          // under the pointer, the selected one first
};

// The battle that runs, null when none does.
extern BattleGame* currentBattle;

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

// The current battle's unit of that kind for the formation; none while no battle runs.
std::unique_ptr<BattleUnit> makeBattleUnit(Formation& formation, BattleUnitKind kind);

// The battle term of a formation's combat value: the unit's cover and height on the field, or
// off the field (also destroyed or routed); no battle while none runs.
BattleGround battleGroundModifier(const BattleUnit& unit, int32_t& modifier);

// A digest of everything both machines of a linked battle hold alike: the clock, the order of
// battle with every battle unit's state, the unit update's cursor and marks, the casualty
// markers and the shared generator. Nothing local (sounds, the view) enters it.
uint64_t battleHash(const BattleGame& battle);
