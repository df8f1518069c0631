// The battle screen's side panel and what the player does with the troops in the view: the
// formations under the pointer, the selection's information panel, the order menu that covers
// the panel while an order is given, and the organisation screen opened from the battle. Every
// order leaves as a battle order message; nothing here touches a unit's orders itself.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/screens/screen_part_link.h"
#include "battle/units/unit_display.h"
#include "shell/program/shared_buttons.h"

class BattleGame;
class Dialog;
class Formation;

// The order menu's picture of each order type, and the confirm button, inside the side panel.
struct OrderMenuSlot {
    uint8_t sprite;
    Box rect;
};
extern const OrderMenuSlot orderMenuSlots[9];
extern const OrderMenuSlot orderConfirmSlot;

// The organisation screen's answer is shown no nearer than this zoom step, by its level.
inline constexpr int8_t organisationZoomLimit[6] = {2, 2, 2, 2, 1, 0};

// Lines offered when formations crowd under the pointer.
constexpr int MaxCandidateLines = 10;
// A line holds this many characters less one, whatever the names hold.
constexpr int CandidateLineSize = 64;
// The hint of an order button is cut to this size.
constexpr int OrderHintSize = 200;

class BattleSidePanel : public LayeredGroup {
public:
    // At (518, 0), 122 x 424, the organisation and auto-resolve buttons as its base layer.
    explicit BattleSidePanel(BattleGame& battle);
    ~BattleSidePanel() override;

    // Drops a selection whose unit has gone before anything is drawn.
    void refresh() override;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    // The empty backdrop, then the children.
    void draw() override;

    BattleGame& battle;
    // The formation whose panel the side panel shows now; null for the backdrop. Not read
    // through: it may name a formation already gone.
    const Formation* shownPanel = nullptr;
    // The dialog of the last event: the cursor to give back when a lost unit closes the menu.
    Dialog* lastDialog = nullptr;

private:
    ScreenPartLink<BattleSidePanel> link_;
};

class OrganisationButton : public SpriteButton {
public:
    OrganisationButton(Widget* owner, BattleGame& battle);
    void handleEvent(InputEvent* event, Dialog* dialog) override;

private:
    BattleGame& battle_;
};

class AutoResolveButton : public SpriteButton {
public:
    AutoResolveButton(Widget* owner, BattleGame& battle);
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

class OrderMenuButton : public Widget {
public:
    OrderMenuButton(Widget* owner, BattleGame& battle, uint8_t order);
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    // The picture; the chosen order outlined, the selection's present order outlined within.
    void draw() override;

    uint8_t sprite;
    uint8_t order;

private:
    BattleGame& battle_;
};

class OrderConfirmButton : public SpriteButton {
public:
    OrderConfirmButton(Widget* owner, BattleGame& battle);
    void handleEvent(InputEvent* event, Dialog* dialog) override;

private:
    BattleGame& battle_;
};

// The order button's hint: the order's name, marked when it is the chosen one; never longer
// than OrderHintSize - 1.
std::string orderHint(uint8_t order, bool chosen);

// The player's formations drawn near the point (view pixels): the nearest group's, the highest
// level first; another side's never.
std::vector<Formation*> findCandidates(const std::vector<PickRecord>& pickList, int x, int y, uint8_t ownSide);
// The lines of the crowd menu: at most ten, each a name and its strength in at most
// CandidateLineSize - 1 characters (a name too long for it shortened, the strength whole).
std::vector<std::string> candidateLines(const std::vector<Formation*>& candidates);

// Shows a line menu and answers the line chosen (1 the first), 0 or less for none.
using CandidateMenu = std::function<int32_t(Dialog* dialog, const char* const* lines)>;
// The popup menu at the pointer.
int32_t candidateMenuAtPointer(Dialog* dialog, const char* const* lines);

// --- The view's operations. `dialog` is the screen whose cursor they set (null: none).

// What the view does with an event over it: while a zoom point is picked, the ground under the
// pointer (cursor 3 over it), a left click zooms there and a right click gives up; else the
// player's formations under the pointer select one, a left click opens its order menu (then a
// ground click orders it there) and a right click its organisation screen.
void handleViewEvent(BattleGame& battle, InputEvent* event, Dialog* dialog);

// With more than one formation under the pointer, a menu to choose the selection among them.
void chooseCandidate(BattleGame& battle, Dialog* dialog, const CandidateMenu& menu = candidateMenuAtPointer);
// The order menu over the side panel for the selection, its present order chosen.
void openOrderMenu(BattleGame& battle, Dialog* dialog);
void closeOrderMenu(BattleGame& battle, Dialog* dialog);
// The chosen order for the selection toward the target (battle units), as a message; the menu
// closes whether or not one could be sent.
void sendOrder(BattleGame& battle, Dialog* dialog, int32_t x, int32_t z);
// The organisation screen on the selection; the formation it answers becomes the selection and
// the view turns to it; its order request opens the order menu.
void openOrganisation(BattleGame& battle, Dialog* dialog);
// A selection that no longer names a formation with a battle unit is dropped, and the order
// menu with it. The unit update deletes destroyed units: call after it.
void forgetLostSelection(BattleGame& battle, Dialog* dialog);

// The selection's panel into the side panel's view, or the empty backdrop for none.
void showSelectionPanel(BattleGame& battle);
void showEmptySidePanel(BattleGame& battle);
