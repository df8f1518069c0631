/*
 * Runs the battle screen's side panel and the pointer's work in the battle view. The panel's base
 * layer holds the organisation and auto-resolve buttons, and an order menu can be pushed over it
 * as a second layer. handleViewEvent finds the player's own formations under the pointer and
 * selects one. It then opens the order menu or the organisation screen, or sends an order to the
 * ground point. All shared state lives in BattleGame: selection, candidates, chosenOrder,
 * orderMenuOpen, pickMode and the panel pointers. forgetLostSelection runs at each entry point so
 * that a formation whose unit was deleted is dropped before anything touches it.
 */
#include "battle/screens/battle_side_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "battle/game/battle_game.h"
#include "battle/game/battle_messages.h"
#include "battle/screens/battle_panels.h"
#include "battle/screens/battle_view.h"
#include "battle/units/formation_unit.h"
#include "campaign/army/formation_classes.h"
#include "campaign/army/orders.h"
#include "campaign/army/side_list.h"
#include "campaign/screens/organisation/org_screen.h"
#include "data/art/game.h"
#include "data/art/mice.h"
#include "data/texts/names.h"
#include "framework/dialogs/message_box.h"
#include "framework/dialogs/popup_menu.h"
#include "framework/display/graphics_system.h"
#include "framework/display/mouse.h"
#include "framework/files/language.h"
#include "framework/media/sprite_library.h"
#include "framework/toolkit/dialog.h"
#include "shell/link/link.h"
#include "shell/link/link_payloads.h"
#include "shell/options/game_options.h"
#include "shell/screens/text_panel.h"

// OrderMenuButton indexes this table by its order number, so every order it is built with must be
// below nine. Each row has one wide slot, then a pair of half-width slots side by side.
const OrderMenuSlot orderMenuSlots[9] = {
    {gamesprite::OrderMenu + 0, {4, 0, 113, 52}},    {gamesprite::OrderMenu + 1, {4, 52, 57, 53}},
    {gamesprite::OrderMenu + 2, {61, 52, 57, 53}},   {gamesprite::OrderMenu + 3, {4, 105, 113, 52}},
    {gamesprite::OrderMenu + 4, {4, 157, 57, 53}},   {gamesprite::OrderMenu + 5, {61, 157, 57, 53}},
    {gamesprite::OrderMenu + 6, {4, 210, 113, 52}},  {gamesprite::OrderMenu + 7, {4, 262, 57, 53}},
    {gamesprite::OrderMenu + 8, {61, 262, 57, 53}},
};
// Starts where the last row of order slots ends (262 + 53 = 315).
const OrderMenuSlot orderConfirmSlot = {gamesprite::ConfirmOrders, {4, 315, 113, 105}};

namespace {

// The two base buttons are stacked: the organisation button ends at 318 + 53 = 371, where the
// auto-resolve button begins.
const Box OrganisationButtonBox{0, 318, 122, 53};
const Box AutoResolveButtonBox{0, 371, 122, 53};
// The chosen order's outline, and the selection's present order's inside it.
constexpr uint8_t ChosenOutline = 95;
constexpr uint8_t PresentOutline = 23;
// The same value as BattleResolveRest, the code the battle screen's message handler accepts for
// resolving the rest.
constexpr int32_t AutoResolveResult = 2;

// The hint changes only while the pointer is inside the widget that got the event.
void showHint(InputEvent* event, Dialog* dialog, const char* hint) {
    if (event->inside && dialog) dialog->setStatusText(hint);
}

// Approximates distance as the larger offset plus half the smaller; for example, dx = 10 and dy =
// -6 give 10 + 3 = 13.
int32_t octagonal(int32_t dx, int32_t dy) {
    dx = std::abs(dx);
    dy = std::abs(dy);
    return std::max(dx, dy) + std::min(dx, dy) / 2;
}

// Walks a sibling chain and, depth first, each member's children; a null tree finds nothing.
bool inTree(const Formation* tree, const Formation* wanted) {
    for (const Formation* f = tree; f; f = f->nextSibling)
        if (f == wanted || inTree(f->firstChild, wanted)) return true;
    return false;
}

// Compares pointers only: the formation may have been freed.
bool isLiveFormation(const SideList* sides, const Formation* f) {
    // With no side list, no formation counts as live.
    if (!sides) return false;
    for (const Formation* root = sides->first; root; root = root->nextSibling) {
        if (root == f || inTree(root->firstChild, f)) return true;
        // Each root is treated as a SideRoot, so formations not yet assigned to the tree also
        // count as live.
        if (inTree(static_cast<const SideRoot*>(root)->firstUnassigned, f)) return true;
    }
    return false;
}

BattleCamera* cameraOf(BattleGame& battle) { return battle.scene ? &battle.scene->camera : nullptr; }

// An order type outside the table falls back to FirstChosenOrder, so a menu slot is always
// highlighted.
uint8_t presentOrder(const FormationUnit& unit) {
    return unit.order.type >= 0 && unit.order.type < OrderTypeCount ? uint8_t(unit.order.type) : FirstChosenOrder;
}

} // namespace

// --- The side panel -----------------------------------------------------------------------

BattleSidePanel::BattleSidePanel(BattleGame& battle_)
    : LayeredGroup(nullptr, BattleSidePanelBox), battle(battle_), link_(battle_.sidePanel, this) {
    // Only the base layer; openOrderMenu pushes the order menu over it later.
    Widget** c = allocateChildren(2);
    c[0] = new OrganisationButton(this, battle);
    c[1] = new AutoResolveButton(this, battle);
}

// Stops the battle from believing a menu is still open once the panel holding its layer is gone.
BattleSidePanel::~BattleSidePanel() { battle.orderMenuOpen = 0; }

// Uses the dialog remembered from the last event, which is null before the first one.
void BattleSidePanel::refresh() {
    forgetLostSelection(battle, lastDialog);
    LayeredGroup::refresh();
}

void BattleSidePanel::handleEvent(InputEvent* event, Dialog* dialog) {
    lastDialog = dialog;
    forgetLostSelection(battle, dialog);
    LayeredGroup::handleEvent(event, dialog);
}

void BattleSidePanel::draw() {
    // A whole screen's redraw reaches here before this panel's refresh.
    forgetLostSelection(battle, lastDialog);
    Viewport v = screenViewport();
    if (v.image) drawSidePanelBackdrop(v);
    // The backdrop has just covered any formation panel; showSelectionPanel records the selection
    // again if it redraws it.
    shownPanel = nullptr;
    // The selection's panel stays over the backdrop (the organisation screen's answer).
    if (!battle.orderMenuOpen && battle.selection) showSelectionPanel(battle);
    LayeredGroup::draw();
}

OrganisationButton::OrganisationButton(Widget* owner, BattleGame& battle)
    : SpriteButton(owner, gamesprite::Organisation, OrganisationButtonBox), battle_(battle) {}

void OrganisationButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, getString(texts::OrganisationHint));
    // Any button opens the screen. Clearing the selection first means no formation is handed to
    // the organisation screen.
    if (!event->buttons) return;
    battle_.selection = nullptr;
    openOrganisation(battle_, dialog);
}

AutoResolveButton::AutoResolveButton(Widget* owner, BattleGame&)
    : SpriteButton(owner, gamesprite::AutoResolve, AutoResolveButtonBox) {}

void AutoResolveButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, getString(texts::AutoResolveHint));
    if (!event->buttons) return;
    // Any answer but the first button cancels. Without a link, nothing is sent from here.
    if (runMessageBoxAt(dialog, centre(), getString(texts::AutoResolveQuestion), getString(texts::AutoResolveButtons)) != 0)
        return;
    // The screen asks the peer before the battle ends.
    if (gameOptions && gameOptions->link)
        gameOptions->link->sendMessage(ScreenResult, encodeScreenResult(AutoResolveResult), 4);
}

// --- The order menu -----------------------------------------------------------------------

std::string orderHint(uint8_t order, bool chosen) {
    // An order without its own hint uses the first hint. The text is cut to OrderHintSize - 1
    // characters.
    std::string hint = getString(int16_t(texts::OrderTypeHint + (order < texts::OrderTypeHintCount ? order : 0)));
    if (chosen) hint += getString(texts::ChosenMark);
    if (hint.size() > size_t(OrderHintSize - 1)) hint.resize(size_t(OrderHintSize - 1));
    return hint;
}

OrderMenuButton::OrderMenuButton(Widget* owner, BattleGame& battle, uint8_t order_)
    : Widget(owner, orderMenuSlots[order_].rect), sprite(orderMenuSlots[order_].sprite), order(order_), battle_(battle) {}

void OrderMenuButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, orderHint(order, order == battle_.chosenOrder).c_str());
    // Only the left button chooses; the point pick is cancelled before the choice changes.
    if (!(event->buttons & 1)) return;
    cancelPointPick(battle_, dialog);
    battle_.chosenOrder = order;
    // Every button shows the new highlight.
    if (battle_.sidePanel) battle_.sidePanel->markForRedraw();
}

void OrderMenuButton::draw() {
    Viewport v = screenViewport();
    SpriteLibrary* sprites = gameOptions ? gameOptions->gameSprites : nullptr;
    if (!v.image) return;
    if (sprites) sprites->draw(v, Point(0, 0), sprite);
    // The chosen outline is inset by 1 and the present order's outline by 3, so both stay visible
    // when they mark the same slot.
    if (order == battle_.chosenOrder) v.rectangle(1, 1, w - 2, h - 2, ChosenOutline);
    const FormationUnit* unit = unitOf(battle_.selection);
    if (unit && presentOrder(*unit) == order) v.rectangle(3, 3, w - 6, h - 6, PresentOutline);
    invalidate();
}

OrderConfirmButton::OrderConfirmButton(Widget* owner, BattleGame& battle)
    : SpriteButton(owner, orderConfirmSlot.sprite, orderConfirmSlot.rect), battle_(battle) {}

void OrderConfirmButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, getString(texts::Cancel));
    if (!event->buttons) return;
    cancelPointPick(battle_, dialog);
    const FormationUnit* unit = unitOf(battle_.selection);
    // A new type keeps the unit's target; the same type needs no message.
    if (unit && battle_.chosenOrder != presentOrder(*unit))
        sendOrder(battle_, dialog, unit->order.point.x, unit->order.point.y);
    else
        closeOrderMenu(battle_, dialog);
}

// --- Candidates ---------------------------------------------------------------------------

std::vector<Formation*> findCandidates(const std::vector<PickRecord>& pickList, int x, int y, uint8_t own) {
    // Keeps only the player's own units within octagonal distance 32 of the pointer. The first
    // kept record becomes the best. A later record 16 or more away from the present best belongs
    // to another group and replaces the whole list only when it is nearer. Otherwise it joins the
    // list, ordered by level. For example, with the pointer at (100,100): A at (110,100) has d 10
    // and is kept. B at (130,100) has d 30 and lies 20 from A, so it is skipped. C at (104,102)
    // has d 5 and lies 7 from A, so it joins and becomes the best.
    std::vector<Formation*> found;
    const PickRecord* best = nullptr;
    int32_t bestD = 0;
    for (const PickRecord& r : pickList) {
        // A unit deleted since the frame was drawn is not there any more.
        if (!r.formation || !r.formation->battleUnit || r.formation->side() != own) continue;
        const int32_t d = octagonal(r.x - x, r.y - y);
        if (d >= 32) continue;
        if (!best) {
            best = &r;
            bestD = d;
            found.push_back(r.formation);
            continue;
        }
        // The group test measures from the present best, which can move as nearer records arrive.
        if (octagonal(r.x - best->x, r.y - best->y) >= 16) {
            // Another group: it replaces the candidates only when nearer.
            if (d < bestD) {
                found.assign(1, r.formation);
                best = &r;
                bestD = d;
            }
            continue;
        }
        if (d < bestD) {
            best = &r;
            bestD = d;
        }
        // Higher formations first; equal levels in the order drawn.
        auto at = std::find_if(found.begin(), found.end(), [&](const Formation* c) { return c->level > r.formation->level; });
        found.insert(at, r.formation);
    }
    return found;
}

namespace {

// The formation's name in a line of the crowd menu with room for its strength: the long name
// when it fits, else the short one, else the short one cut after a whole word.
std::string candidateName(const Formation& f, size_t room) {
    // For example, with room 20, a short name "First Battalion, Second Regiment" is searched for a
    // space at or before index 17. The search finds 16, and the cut leaves "First Battalion,". The
    // trailing comma goes, giving "First Battalion..." (18 characters).
    const char* longName = f.name(true);
    std::string name = longName ? longName : "";
    if (name.size() <= room) return name;
    const char* shortName = f.name(false);
    name = shortName ? shortName : "";
    if (name.size() <= room) return name;
    const std::string more = "...";
    size_t cut = name.rfind(' ', room - more.size());
    // With no usable space, the name is cut hard at room - 3 characters.
    if (cut == std::string::npos || cut == 0) cut = room - more.size();
    name.resize(cut);
    while (!name.empty() && (name.back() == ',' || name.back() == ' ')) name.pop_back();
    return name + more;
}

} // namespace

std::vector<std::string> candidateLines(const std::vector<Formation*>& candidates) {
    std::vector<std::string> lines;
    // Lines past MaxCandidateLines are dropped.
    const size_t n = std::min(candidates.size(), size_t(MaxCandidateLines));
    for (size_t i = 0; i < n; ++i) {
        const Formation* f = candidates[i];
        const std::string men = " (" + std::to_string(f->attachedMen()) + ")";
        // The name gets whatever the " (men)" suffix and one more character leave of
        // CandidateLineSize.
        lines.push_back(candidateName(*f, size_t(CandidateLineSize) - 1 - men.size()) + men);
    }
    return lines;
}

int32_t candidateMenuAtPointer(Dialog* dialog, const char* const* lines) {
    // The list ends at a null entry; chooseCandidate reads the returned number as 1-based.
    return popupMenu(dialog, nullptr, lines, nullptr);
}

// --- The view's operations ----------------------------------------------------------------

void handleViewEvent(BattleGame& battle, InputEvent* event, Dialog* dialog) {
    // With a point pick or the order menu active, this tracks the ground under the pointer.
    // Otherwise the hovered candidate becomes the selection. Then the buttons act: bit 2 is the
    // right button and bit 1 the left.
    battle.pointerInView = 1;
    BattleCamera* camera = cameraOf(battle);
    if (!camera) return;
    // A unit deleted since the last pass must not be ordered.
    forgetLostSelection(battle, dialog);
    if (battle.pickMode || battle.orderMenuOpen) {
        // groundPoint keeps the last ground found: a click over the sky zooms there.
        const bool found = battle.scene->pickGround(event->x, event->y, battle.groundPoint.x, battle.groundPoint.z);
        battle.groundPointValid = found ? 1 : 0;
        if (battle.groundPointValid && dialog)
            dialog->passCursor = battle.pickMode ? mousepointer::GroundPick : mousepointer::OrderMenuGround;
    } else {
        // The selection stays while the menu is open, whatever lies under the pointer.
        battle.candidates = findCandidates(battle.pickList, event->x, event->y, gameOptions ? gameOptions->ownSide : 1);
        if (battle.candidates.empty()) {
            // Blanks the panel only when a formation panel is showing, or when there is no side
            // panel at all.
            if (!battle.sidePanel || battle.sidePanel->shownPanel) showEmptySidePanel(battle);
        } else if (battle.candidates.front() != battle.selection ||
                   (battle.sidePanel && battle.sidePanel->shownPanel != battle.selection)) {
            battle.selection = battle.candidates.front();
            showSelectionPanel(battle);
        }
    }
    const uint8_t own = gameOptions ? gameOptions->ownSide : 1;
    // Right button: cancels the pick, picks a candidate and opens the organisation screen for it
    // if it is the player's own, or closes the menu.
    if (event->buttons & 2) {
        if (battle.pickMode) {
            cancelPointPick(battle, dialog);
        } else if (!battle.orderMenuOpen) {
            chooseCandidate(battle, dialog);
            if (battle.selection && battle.selection->side() == own) openOrganisation(battle, dialog);
        } else {
            closeOrderMenu(battle, dialog);
        }
    } else if (event->buttons & 1) {
        if (battle.pickMode) {
            // The zoom is read before the pick is cancelled, and the camera then moves to the
            // ground point found on this event.
            const int zoom = battle.pickZoom;
            cancelPointPick(battle, dialog);
            camera->setZoomAt(zoom, battle.groundPoint.x, battle.groundPoint.z);
            rebuildView(battle);
        } else if (!battle.orderMenuOpen) {
            chooseCandidate(battle, dialog);
            if (battle.selection && battle.selection->side() == own) openOrderMenu(battle, dialog);
        } else if (battle.selection && battle.groundPointValid) {
            // View units to battle units.
            sendOrder(battle, dialog, battle.groundPoint.x * 64, battle.groundPoint.z * 64);
        } else {
            closeOrderMenu(battle, dialog);
        }
    }
}

void chooseCandidate(BattleGame& battle, Dialog* dialog, const CandidateMenu& menu) {
    // With one candidate or none, the hover has already set the selection, so no menu is needed.
    if (battle.candidates.size() <= 1) return;
    const std::vector<Formation*> offered(battle.candidates.begin(),
                                          battle.candidates.begin() +
                                              std::min(battle.candidates.size(), size_t(MaxCandidateLines)));
    const std::vector<std::string> lines = candidateLines(offered);
    std::vector<const char*> texts;
    // The pointers stay valid because lines lives until the function returns.
    for (const std::string& line : lines) texts.push_back(line.c_str());
    texts.push_back(nullptr);
    const int32_t k = menu(dialog, texts.data());
    // A zero or out-of-range answer leaves the selection as it was.
    if (k > 0 && size_t(k) <= offered.size()) battle.selection = offered[size_t(k - 1)];
    // The battle went on under the menu: the formation may have lost its unit meanwhile.
    forgetLostSelection(battle, dialog);
}

void closeOrderMenu(BattleGame& battle, Dialog* dialog) {
    if (!battle.orderMenuOpen) return;
    // Only the menu's layer: the base layer stays whatever happens.
    if (battle.sidePanel && battle.sidePanel->savedLayers.count()) {
        battle.sidePanel->popChildren();
        battle.sidePanel->markForRedraw();
    }
    battle.orderMenuOpen = 0;
    // Restores the cursor that openOrderMenu saved.
    if (dialog) dialog->passCursor = dialog->defaultCursor = int8_t(battle.orderMenuCursor);
}

void openOrderMenu(BattleGame& battle, Dialog* dialog) {
    // Closing first keeps two order-menu layers from stacking.
    closeOrderMenu(battle, dialog);
    const FormationUnit* unit = unitOf(battle.selection);
    if (!unit || !battle.sidePanel) return;
    battle.chosenOrder = presentOrder(*unit);
    battle.orderMenuOpen = 1;
    BattleSidePanel& panel = *battle.sidePanel;
    // Zero-initialised: the order buttons go in slots 0 upward, the confirm button in slot 9, and
    // the rest stay null.
    Widget** layer = new Widget*[11]();
    for (uint8_t order = 0; order < OrderTypeCount; ++order) layer[order] = new OrderMenuButton(&panel, battle, order);
    layer[9] = new OrderConfirmButton(&panel, battle);
    panel.pushChildren(layer);
    panel.markForRedraw();
    // The old cursor is saved before Target replaces it, for closeOrderMenu to restore.
    battle.orderMenuCursor = uint8_t(dialog ? dialog->defaultCursor : mousepointer::Plain);
    if (dialog) dialog->passCursor = dialog->defaultCursor = mousepointer::Target;
}

void sendOrder(BattleGame& battle, Dialog* dialog, int32_t x, int32_t z) {
    // The order goes out only while the selection still has a unit; the menu closes either way.
    if (battle.selection && unitOf(battle.selection) && battle.sides)
        sendBattleOrder(battle, *battle.selection, OrderType(battle.chosenOrder), MapPoint{x, z});
    closeOrderMenu(battle, dialog);
}

void openOrganisation(BattleGame& battle, Dialog* dialog) {
    // The clock steps under the screen must not draw the hidden clock.
    struct ClockAside {
        BattleGame& battle;
        BattleClockWidget* saved;
        // Runs on any way out, including a throw, so the clock pointer always comes back.
        ~ClockAside() { battle.clockWidget = saved; }
    } aside{battle, battle.clockWidget};
    battle.clockWidget = nullptr;
    cancelPointPick(battle, dialog);
    closeOrderMenu(battle, dialog);
    uint8_t ordersWanted = 0;
    Formation* chosen = runOrgScreenInBattle(battle.sides, battle.selection, &ordersWanted, dialog);
    if (dialog) dialog->dialogFlags |= Dialog::FullRedraw;
    // The battle went on under the screen.
    forgetLostSelection(battle, dialog);
    // Only a formation that fights here can be shown or ordered.
    if (!unitOf(chosen)) return;
    if (chosen != battle.selection) {
        battle.selection = chosen;
        if (BattleCamera* camera = cameraOf(battle)) {
            // Levels above 5 use the last zoom limit. The zoom is only ever lowered to the limit,
            // never raised.
            const int level = chosen->level < 6 ? chosen->level : 5;
            const int zoom = std::min<int>(camera->zoom, organisationZoomLimit[level]);
            cancelPointPick(battle, dialog);
            const MapPoint at = chosen->battleUnit->position;
            // Shifting right by 6 is the inverse of the view-to-battle ×64 in handleViewEvent; for
            // example, x = 6400 gives 100.
            camera->setZoomAt(zoom, at.x >> 6, at.y >> 6);
            rebuildView(battle);
        }
        showSelectionPanel(battle);
    }
    // The order menu opens even when the selection is unchanged; openOrderMenu itself returns when
    // there is no unit.
    if (ordersWanted) openOrderMenu(battle, dialog);
}

void forgetLostSelection(BattleGame& battle, Dialog* dialog) {
    if (!battle.selection) return;
    // A selection survives only if it still sits in some side's tree and still has a battle unit.
    if (isLiveFormation(battle.sides, battle.selection) && battle.selection->battleUnit) return;
    battle.selection = nullptr;
    battle.candidates.clear();
    closeOrderMenu(battle, dialog);
    if (battle.sidePanel && battle.sidePanel->shownPanel) showEmptySidePanel(battle);
}

void showSelectionPanel(BattleGame& battle) {
    if (!battle.selection) return showEmptySidePanel(battle);
    if (battle.sidePanelView) battle.selection->drawBattleInfoPanel(*battle.sidePanelView);
    // shownPanel is what handleViewEvent compares with the selection to decide whether the panel
    // needs drawing again.
    if (battle.sidePanel) battle.sidePanel->shownPanel = battle.selection;
}

void showEmptySidePanel(BattleGame& battle) {
    if (battle.sidePanelView) drawSidePanelBackdrop(*battle.sidePanelView);
    if (battle.sidePanel) battle.sidePanel->shownPanel = nullptr;
}
