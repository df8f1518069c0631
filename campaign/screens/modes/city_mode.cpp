/*
 * Runs the city mode of the map and its build panel in the side panel. CityMode::handleEvent finds
 * the place nearest the pointer, highlights it and draws its info panel. A left click on a place
 * of the player's side pushes a CityBuildPanel and a close button as one layer of the side panel.
 * The panel's invisible spots over buildable rows either order a kind through CityMode::orderBuild
 * or push a further layer of BuildButtons for a group, which a BuildButton or the BackButton pops
 * again. Spots signal the panel through refreshPending and redrawCountdown, and the panel rebuilds
 * itself only after its children have handled the event.
 */
#include "campaign/screens/modes/city_mode.h"

#include "campaign/game/campaign_game.h"
#include "campaign/places/facility.h"
#include "campaign/screens/build_amount.h"
#include "campaign/screens/map_view.h"
#include "campaign/world/build_queue.h"
#include "campaign/world/map_orders.h"
#include "data/texts/names.h"
#include "framework/dialogs/message_box.h"
#include "framework/files/language.h"
#include "framework/toolkit/dialog.h"
#include "shell/program/shared_buttons.h"

namespace {

constexpr int CloseSprite = 65;
constexpr int BackSprite = 65;
constexpr int MaxSpots = FacilityRowCount;

// Each helper tolerates a missing campaign by returning null or skipping the redraw, so callers
// check the result before use.
CampaignWorld* world() { return currentCampaign ? currentCampaign->world.get() : nullptr; }
LayeredGroup* sidePanel() { return currentCampaign ? currentCampaign->sidePanelGroup : nullptr; }
void redrawMap() {
    if (currentCampaign) currentCampaign->redrawMapView();
}

// needs lists place type flags of which the place must have at least one for the button to appear;
// 0 sets no condition.
struct GroupButton {
    uint8_t kind;
    uint8_t sprite;
    uint16_t needs;  // place flags, 0 for always
};
// The buttons of each group in order, with their sprites.
const GroupButton GroupButtons[4][5] = {
    {{0, 144, 0}, {1, 145, 0}, {2, 146, 0}, {3, 147, 0}, {22, 148, 0}},
    {{4, 149, 0}, {5, 150, 0}, {6, 151, 0}, {7, 152, 0}, {255, 0, 0}},
    {{8, 154, 0}, {9, 155, 0}, {10, 156, 0}, {11, 157, 0}, {255, 0, 0}},
    {{12, 158, PlaceShipyard}, {13, 159, PlaceShipyard}, {14, 160, PlacePort}, {15, 161, PlacePort}, {25, 162, PlaceShipyard}},
};

// A row of the build panel with one kind.
class BuildKindSpot : public Widget {
public:
    // Covers one row of the build panel and draws nothing itself: the panel's state draws the tile
    // under it.
    BuildKindSpot(CityBuildPanel* panel, uint8_t kind, const FacilityButtonRow& r)
        : Widget(panel, Box(r.x, r.y, r.w, r.h)), panel(panel), kind(kind) {}
    void draw() override {}
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    CityBuildPanel* panel;
    uint8_t kind;
};

// Stacked in the side panel's group layer at y = 53 times its index, one 122 x 53 button per kind
// of the group that can be built.
class BuildButton : public SpriteButton {
public:
    BuildButton(Widget* owner, CityBuildPanel* panel, uint8_t kind, int sprite, int y)
        : SpriteButton(owner, sprite, Box(0, int16_t(y), 122, 53)), panel(panel), kind(kind) {}
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    CityBuildPanel* panel;
    uint8_t kind;
};

class BackButton : public SpriteButton {
public:
    BackButton(Widget* owner, CityBuildPanel* panel, Box box) : SpriteButton(owner, BackSprite, box), panel(panel) {}
    // A press pops the group's layer so the build panel beneath shows again, and then rebuilds
    // that panel from the current state.
    void handleEvent(InputEvent* event, Dialog* dialog) override {
        if (event->inside) dialog->setStatusText(getString(texts::Cancel));
        if (!(event->buttons & 1)) return;
        if (LayeredGroup* side = sidePanel()) side->popChildren();
        panel->rebuild();
    }
    CityBuildPanel* panel;
};

class CloseButton : public SpriteButton {
public:
    CloseButton(Widget* owner, CityMode* mode) : SpriteButton(owner, CloseSprite, Box(0, 314, 122, 53)), mode(mode) {}
    void handleEvent(InputEvent* event, Dialog* dialog) override {
        if (event->inside) dialog->setStatusText(getString(texts::Cancel));
        if (event->buttons & 1) mode->closePanel();
    }
    CityMode* mode;
};

class BuildGroupSpot : public Widget {
public:
    BuildGroupSpot(CityBuildPanel* panel, int group, const FacilityButtonRow& r)
        : Widget(panel, Box(r.x, r.y, r.w, r.h)), panel(panel), group(group) {}
    void draw() override {}
    // Group 3 responds only for a place with a shipyard or a port; the other groups always
    // respond.
    bool reacts() const {
        return group != 3 || (panel->mode->highlighted->typeFlags & (PlaceShipyard | PlacePort));
    }
    void handleEvent(InputEvent* event, Dialog* dialog) override {
        if (!reacts()) return;
        if (event->inside) dialog->setStatusText(getString(int16_t(texts::BuildGroupHint + group)));
        if (!(event->buttons & 1)) return;
        LayeredGroup* side = sidePanel();
        CampaignWorld* w = world();
        Facility* place = panel->mode->highlighted;
        if (!side || !w || !place) return;
        // Seven zeroed slots hold at most five buttons plus the back button, so the last slot
        // stays null. For example, with two available kinds the buttons sit at y 0 and 53 and the
        // back button at 106.
        Widget** layer = new Widget*[7]();
        int n = 0;
        for (const GroupButton& b : GroupButtons[group]) {
            // Skips empty slots, kinds whose needed flags the place lacks and kinds the world does
            // not allow here, so the column closes up without gaps.
            if (b.kind == NoGroupKind || (b.needs && !(place->typeFlags & b.needs))) continue;
            if (!buildKindAvailable(*w, place, b.kind)) continue;
            layer[n] = new BuildButton(side, panel, b.kind, b.sprite, 53 * n);
            ++n;
        }
        layer[n] = new BackButton(side, panel, Box(0, int16_t(53 * n), 122, 53));
        side->pushChildren(layer);
    }
    CityBuildPanel* panel;
    int group;
};

void BuildKindSpot::handleEvent(InputEvent* event, Dialog* dialog) {
    if (event->inside) dialog->setStatusText(getString(int16_t(texts::BuildKindHint + kind)));
    if (!(event->buttons & 1)) return;
    // A successful order sets a countdown of 2. The rebuild at the end of this event leaves 1, so
    // the panel is rebuilt once more at its next event.
    if (panel->mode->orderBuild(kind, dialog)) panel->redrawCountdown = 2;
    // The spot is one of the children the rebuild replaces: the panel rebuilds once the event
    // has left them.
    panel->mode->refreshPending = 1;
}

void BuildButton::handleEvent(InputEvent* event, Dialog* dialog) {
    if (event->inside) dialog->setStatusText(getString(int16_t(texts::BuildKindHint + kind)));
    if (!(event->buttons & 1)) return;
    // The button belongs to the group layer, not to the panel. It pops its layer and rebuilds
    // directly, leaves a countdown of 1 for one more rebuild at the panel's next event, and clears
    // refreshPending so no other rebuild is added.
    if (panel->mode->orderBuild(kind, dialog)) panel->redrawCountdown = 1;
    if (LayeredGroup* side = sidePanel()) side->popChildren();
    panel->rebuild();
    panel->mode->refreshPending = 0;
}

} // namespace

CityBuildPanel::CityBuildPanel(Widget* parent, CityMode* mode) : WidgetGroup(parent, Box(0, 0, 122, 312)), mode(mode) {}

// Recomputes the row state for the highlighted place, then puts one hot spot on each row that is
// both shown and buildable. Rows without a kind are group rows, numbered from FirstGroupRow; the
// other rows order their own kind directly.
void CityBuildPanel::rebuild() {
    CampaignWorld* w = world();
    if (!w) return;
    state.compute(*w, mode->highlighted);
    allocateChildren(MaxSpots);
    int n = 0;
    for (int r = 0; r < FacilityRowCount; ++r) {
        const FacilityButtonState& s = state.rows[size_t(r)];
        if (!s.shown || !(s.status & FacilityBuildable)) continue;
        const FacilityButtonRow& row = facilityButtonRows[r];
        children[n++] = row.kind == NoBuildKind ? static_cast<Widget*>(new BuildGroupSpot(this, r - FirstGroupRow, row))
                                                : new BuildKindSpot(this, uint8_t(row.kind), row);
    }
    markForRedraw();
}

void CityBuildPanel::handleEvent(InputEvent* event, Dialog* dialog) {
    // Children go first, because a spot's click only raises flags. The rebuild that replaces the
    // spots runs here, after they have returned. Each event with the countdown set rebuilds once
    // and counts it down.
    WidgetGroup::handleEvent(event, dialog);
    if (mode->refreshPending || redrawCountdown) {
        rebuild();
        mode->refreshPending = 0;
        if (redrawCountdown) --redrawCountdown;
    }
}

void CityBuildPanel::draw() {
    CampaignWorld* w = world();
    if (!w) return;
    Viewport v = screenViewport();
    // Drawn with the side panel's backdrop rather than the plain fill, over the panel's own screen
    // area.
    state.draw(*w, v, false);
}

CityMode::CityMode(MapController* controller) : MapMode(controller) {
    setCursor(CursorCityMode);
    redrawMap();
}

CityMode::~CityMode() {
    if (panelOpen) {
        if (LayeredGroup* side = sidePanel()) side->popChildren();
        panelOpen = 0;
    }
    // Clearing the highlight removes the selection mark, so no place stays marked after the mode
    // ends.
    highlight(nullptr);
}

void CityMode::highlight(Facility* place) {
    // The same place changes nothing and asks for no redraw. Otherwise the old place loses its
    // mark and the new one gains it, and refreshPending tells the next handleEvent to redraw the
    // side panel.
    if (place == highlighted) return;
    if (highlighted) highlighted->setSelected(false);
    highlighted = place;
    if (place) place->setSelected(true);
    refreshPending = 1;
    redrawMap();
}

bool CityMode::orderBuild(uint8_t kind, Dialog* dialog) {
    CampaignWorld* w = world();
    if (!w || !highlighted) return false;
    // An amount of 0 sends nothing and counts as no order.
    const uint8_t amount = chooseBuildAmount(*w, kind, highlighted, dialog);
    if (!amount) return false;
    const int sent = sendCityBuildMessage(*w, kind, highlighted, amount);
    // Refused here (the place can no longer pay, say): told as the amount's box tells it.
    if (sent == SendRefusedHere && dialog) runMessageBox(dialog, getString(texts::CannotAfford), getString(texts::Ok));
    // Any non-negative send result counts as an order sent.
    return sent >= 0;
}

void CityMode::openPanel() {
    LayeredGroup* side = sidePanel();
    if (!side || !highlighted || panelOpen) return;
    auto* panel = new CityBuildPanel(side, this);
    panel->rebuild();
    // Three zeroed slots: the panel, the close button and a null third slot.
    Widget** layer = new Widget*[3]();
    layer[0] = panel;
    layer[1] = new CloseButton(side, this);
    side->pushChildren(layer);
    panelOpen = 1;
    // The plain cursor shows while the panel is open; handleEvent restores the city cursor once
    // the panel is closed.
    setCursor(CursorPlain);
}

void CityMode::closePanel() {
    if (!panelOpen) return;
    if (LayeredGroup* side = sidePanel()) side->popChildren();
    panelOpen = 0;
    // Set so that the next pointer event draws the highlighted place's info panel again in place
    // of the closed panel.
    refreshPending = 1;
}

void CityMode::handleEvent(MapView* view, InputEvent* event, Dialog* dialog, const MapPoint& at) {
    // While firstAdvance is set, every event forces the side panel to be drawn again.
    if (currentCampaign && currentCampaign->firstAdvance) refreshPending = 1;
    if (!panelOpen) {
        setCursor(CursorCityMode);
        const Point pointer = view->mapToScreen(at);
        // The search reruns only when the pointer stands on another pane pixel or the view has
        // collected its items anew. Both cases are caught because itemCollections changes at every
        // collection.
        if (!searched_ || !(pointer == searchedAt_) || view->itemCollections != searchedItems_) {
            ++searches;
            Facility* nearest = nullptr;
            int best = 0;
            // Only places count. The strict < keeps the first place found on ties, and static
            // items are visited before dynamic ones. The nearest place is taken however far away
            // it lies, so whenever the lists hold a place, one is highlighted.
            auto visit = [&](MapItem* item, Point p) {
                if (item->kind() != MapItemPlace) return;
                const int d = octagonalDistance(p.x - pointer.x, p.y - pointer.y);
                if (!nearest || d < best) nearest = static_cast<Facility*>(item), best = d;
            };
            view->staticItems.forEach(visit);
            view->dynamicItems.forEach(visit);
            nearest_ = nearest;
            searchedAt_ = pointer;
            searchedItems_ = view->itemCollections;
            searched_ = true;
        }
        Facility* const candidate = nearest_;
        // highlight sets refreshPending only on a change, so the info panel is drawn once per new
        // place rather than at every pointer move, unless closePanel or firstAdvance ask for it
        // again.
        if (candidate) {
            highlight(candidate);
            if (refreshPending && currentCampaign && currentCampaign->sidePanel) {
                refreshPending = 0;
                highlighted->drawInfoPanel(*currentCampaign->sidePanel);
            }
        } else if (highlighted || refreshPending) {
            refreshPending = 0;
            highlight(nullptr);
            // highlight(nullptr) raises refreshPending again, so the flag is cleared a second time
            // after it.
            refreshPending = 0;
            if (currentCampaign) currentCampaign->drawSidePanel();
        }
    }
    // Buttons act whether or not the search ran. Bit 2 closes an open panel; bit 1 opens one only
    // for a highlighted place of the player's side while no panel is open.
    if (event->buttons & 2) {
        if (panelOpen) closePanel();
    } else if ((event->buttons & 1) && highlighted && !panelOpen && highlighted->owner() == playerSide()) {
        openPanel();
    }
}

void CityMode::idle() {
    // With the panel closed, this drops the highlight and redraws the map and the side panel.
    // Clearing refreshPending here is what makes atRest true.
    if (!panelOpen && (refreshPending || highlighted)) {
        highlight(nullptr);
        refreshPending = 0;
        redrawMap();
        if (currentCampaign) currentCampaign->drawSidePanel();
    }
}
