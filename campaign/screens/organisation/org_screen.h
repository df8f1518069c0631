// The organisation screen: one side's order of battle as a family tree (army, corps, divisions,
// brigades, regiments), the side's unassigned units and generals in two lists below it and an
// information line above it. Nothing here changes the tree itself: every change is sent as a
// reorganisation message and applied on both machines, and the screen follows what was applied.
// Messages may free formations while the screen is open (merges, pruning, the peer's changes),
// so the screen forgets every pointer that no longer names a live formation or general after
// each applied message, before anything can use it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/dialogs/list_box.h"
#include "framework/toolkit/dialog.h"
#include "framework/toolkit/scroll_bar.h"

class Formation;
class SideList;
class SideRoot;
class Sprite;
struct General;
class OrgScreen;

constexpr uint8_t OrgInBattle = 0;
constexpr uint8_t OrgInCampaign = 1;

// Pick flags: bits 0-1 the state (1 waiting for a target), bit 2 the pick moves a unit.
constexpr uint8_t PickWaiting = 1;
constexpr uint8_t PickStateMask = 3;
constexpr uint8_t PickMovesUnit = 4;

// Something the information line can describe: a hot spot of the tree or a pool's list.
class Hoverable {
public:
    virtual ~Hoverable() = default;
};

class HotSpot : public Hoverable {
public:
    explicit HotSpot(Box area) : area(area) {}
    virtual void hover(OrgScreen& screen) = 0;
    virtual void click(const InputEvent& event, OrgScreen& screen) = 0;
    // The formation of an icon or an add slot; null for an arrow.
    virtual Formation* formation() const { return nullptr; }
    virtual bool isAddSlot() const { return false; }
    Box area;   // panel coordinates
};

class TreePanel : public Widget {
public:
    TreePanel(OrgScreen* screen, Box rect);
    ~TreePanel() override;
    void draw() override;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void clearHotSpots();
    // Empties the hot spots but keeps them alive until the next draw: one of them may be the
    // one whose click is running.
    void retireHotSpots();

    // The hot spot nearest the point within 8 pixels (inside one counts as 0); null for none.
    HotSpot* hitTest(Point p) const;
    int hotSpotCount() const;
    HotSpot* hotSpotAt(int i) const;

    OrgScreen* screen;
    int32_t cursor = 0;
    uint8_t full = 0;
    uint8_t firstBranch = 0;

private:
    friend struct TreeDrawing;
    void addHotSpot(HotSpot* spot) { hotSpots_.emplace_back(spot); }
    std::vector<std::unique_ptr<HotSpot>> hotSpots_;
    std::vector<std::unique_ptr<HotSpot>> retired_;
};

// The pools of unassigned units and generals; in the battle empty panels.
class PoolList;
class Pool : public WidgetGroup {
public:
    Pool(OrgScreen* screen, Box rect, bool generals);
    void draw() override;
    // A positive n moves towards the start: 1 a row, more a page.
    void scrollBy(int32_t n);
    void thumbRange(int32_t& start, int32_t& end, int32_t trackLength) const;

    int32_t entryCount() const;
    // The i-th entry (a General or a Formation), null beyond the end.
    General* generalAt(int32_t i) const;
    Formation* unitAt(int32_t i) const;
    bool releasedToday(int32_t i) const;
    const char* entryText(int32_t i, char* buffer, int size) const;
    int8_t pointerShape(int32_t i) const;

    OrgScreen* screen;
    const bool generals;
    int32_t first = 0;
    int32_t page = 1;
    PoolList* list = nullptr;
};

class PoolList : public Widget, public Hoverable {
public:
    PoolList(Pool* pool, Box rect) : Widget(pool, rect), pool(pool) {}
    void draw() override;
    void handleEvent(InputEvent* event, Dialog* dialog) override;

    Pool* pool;
    const void* hoveredEntry = nullptr;
};

class InfoLine : public Widget {
public:
    InfoLine(OrgScreen* screen, Box rect);
    void draw() override { clear(); }
    void handleEvent(InputEvent*, Dialog*) override {}

    void clear();
    void showText(const char* text);
    void showFormation(const Formation& formation);
    void showGeneral(const General& general);

    OrgScreen* screen;

private:
    void tileBackdrop();
    void showCommander(const General& general);
};

class OrgScreen : public Dialog {
public:
    // On the formation (the player's own side without one), with the caller as linked parent.
    OrgScreen(SideList* sides, Formation* formation, Dialog* parent, uint8_t mode);
    ~OrgScreen() override;

    void draw() override;

    void setCurrent(Formation* formation);
    // Points the five path counters at the formation (null: clamps them only).
    void selectPath(Formation* formation);
    void cancelPick();
    void startPick() { pickFlags = uint8_t((pickFlags & ~PickStateMask) | PickWaiting); }
    bool picking() const { return (pickFlags & PickStateMask) == PickWaiting; }
    bool inCampaign() const { return mode == OrgInCampaign; }
    // After a change that may have freed formations or generals (each left the screen's
    // pointers as it went): a pick whose unit or general went is cancelled, the tree's hot spots
    // go and the panel is drawn anew.
    void forgetFreed();

    // The p-th side root, the p-th child, and so on along the path; null when missing.
    Formation* pathFormation(int level) const;

    InfoLine* infoLine = nullptr;
    TreePanel* tree = nullptr;
    Pool* unitPool = nullptr;
    Pool* generalPool = nullptr;
    Sprite* backdrop = nullptr;
    uint8_t pickFlags = 0;
    const Hoverable* hovered = nullptr;
    uint8_t mode = OrgInCampaign;
    SideList* sides = nullptr;
    SideRoot* sideRoot = nullptr;
    Formation* pickedUnit = nullptr;
    General* pickedGeneral = nullptr;
    Formation* current = nullptr;
    int32_t path[5] = {};
    // What an open action menu or question acts on, dropped like the rest when freed.
    Formation* menuUnit = nullptr;
    General* menuGeneral = nullptr;

private:
    // A formation the side list deletes, with its commander, and a general who retires leave the
    // screen's pointers as they go: compared once they were freed, a formation or general made
    // later at the same address would pass for them.
    void forgetFormation(const Formation* formation);
    void forgetGeneral(const General* general);

    // The order of battle's hooks as they were before the screen opened.
    void (*savedShow_)(Formation*) = nullptr;
    void (*savedChanged_)() = nullptr;
    // The side list's listeners as they were: told first.
    std::function<void(Formation*)> savedDelete_;
    std::function<void(const General&)> savedRetired_;
};

// The open screen, null when none.
extern OrgScreen* currentOrgScreen;

// Whether the screen may act on the formation: in the battle only while its battle unit is in
// action.
bool canActOn(const OrgScreen& screen, const Formation* formation);

// The screen opened modally on the formation (or the player's side), with the caller's clock
// stopped in a one-player game. The answer is the formation chosen last (a regiment's brigade,
// never a side root); ordersWanted receives 1 when the player asked for its orders.
Formation* runOrgScreen(SideList* sides, Formation* formation, uint8_t* ordersWanted, Dialog* caller);
Formation* runOrgScreenInBattle(SideList* sides, Formation* formation, uint8_t* ordersWanted, Dialog* caller);

// The way in from the campaign's screens (the orders screen's button, the unit-orders mode's
// right click): the screen on the active side list; afterwards the caller is redrawn whole.
Formation* openOrganisationScreen(Dialog* caller, Formation* formation, uint8_t* ordersWanted = nullptr);

// The entries the action menu offers for a formation and/or a general (ids 1 rejoin, 2 recall,
// 3 recall all, 4 show on the map, 5 orders, 6 general, 7 move, 8 cancel); the path is set to
// the formation on the way. The first entry's name is copied into the menu's own buffer.
struct ActionMenu {
    char title[80] = "";
    MenuItem items[16] = {};
    int count = 0;
    bool offers(int32_t id) const;
};
void buildActionMenu(OrgScreen& screen, Formation* formation, General* general, ActionMenu& menu);

// The action menu for a formation and/or a general, centred on the point (screen coordinates
// of the screen's own children as the caller passes them).
void runActionMenu(OrgScreen& screen, Formation* formation, General* general, int8_t pointerShape, Point at);
