#include "campaign/screens/modes/unit_orders_mode.h"

#include <algorithm>
#include <cstdio>

#include "campaign/army/formation.h"
#include "campaign/army/order_messages.h"
#include "campaign/army/orders.h"
#include "campaign/game/campaign_game.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/screens/map_view.h"
#include "campaign/screens/organisation/org_screen.h"
#include "campaign/transport/rail_network.h"
#include "campaign/transport/transport_places.h"
#include "campaign/world/map_orders.h"
#include "data/texts/names.h"
#include "framework/core/tick_timer.h"
#include "framework/dialogs/message_box.h"
#include "framework/dialogs/popup_menu.h"
#include "framework/files/language.h"
#include "framework/toolkit/dialog.h"
#include "shell/program/shared_buttons.h"

namespace {

constexpr int StackReach = 32;    // pixels: items farther from the pointer are not looked at
constexpr int StackSpread = 7;    // pixels: items this close to the nearest form its stack
constexpr int FleetTargetReach = 64;
constexpr size_t StackMenuEntries = 10;
constexpr size_t StackEntrySize = 96;
constexpr uint32_t HoverPauseSeconds = 4;
constexpr uint8_t ChosenFrame = 95, CurrentFrame = 23, DestinationFrame = 56;
constexpr int DoneSprite = 65;

int pixelDistance(Point a, Point b) { return octagonalDistance(a.x - b.x, a.y - b.y); }

uint32_t ticksNow() { return tickTimer ? uint32_t(tickTimer->tick) : 0; }

CampaignWorld* world() { return currentCampaign ? currentCampaign->world.get() : nullptr; }

void redrawMap() {
    if (currentCampaign) currentCampaign->redrawMapView();
}

void cannotMarchThere(Dialog* screen) {
    runMessageBox(screen, getString(texts::CannotMarchThere), getString(texts::Ok));
}

// The side an item belongs to: a formation's, a water node's holder, else none.
uint8_t itemSide(const MapItem* item) {
    if (!item) return 0;
    if (item->kind() == MapItemFormation) return static_cast<const Formation*>(item)->side();
    if (item->kind() == MapItemWaterNode) return static_cast<const WaterNode*>(item)->owner;
    return 0;
}

bool ownItem(const MapItem* item) {
    const uint8_t side = itemSide(item);
    return side != 0 && (side & playerSide()) != 0 && (item->kind() == MapItemWaterNode || side == playerSide());
}

void frame(Viewport& v, int inset, uint8_t colour) { v.rectangle(inset, inset, v.w - 2 * inset, v.h - 2 * inset, colour); }

class PanelButton : public SpriteButton {
public:
    PanelButton(Widget* owner, UnitOrdersMode* mode, int sprite, Box rect) : SpriteButton(owner, sprite, rect), mode(mode) {}
    UnitOrdersMode* mode;
};

class OrderTypeButton : public PanelButton {
public:
    OrderTypeButton(Widget* owner, UnitOrdersMode* mode, OrderType type, Box rect)
        : PanelButton(owner, mode, 54 + type, rect), type(type) {}
    void draw() override {
        SpriteButton::draw();
        Viewport v = screenViewport();
        if (!v.image) return;
        if (mode->chosenType == type) frame(v, 1, ChosenFrame);
        if (const Formation* f = mode->highlightedFormation()) {
            if (f->currentOrder.type == type) frame(v, 3, CurrentFrame);
            if (f->destinationOrder.type == type) frame(v, 2, DestinationFrame);
        }
    }
    void handleEvent(InputEvent* event, Dialog* dialog) override {
        if (event->buttons & 1) {
            mode->chosenType = type;
            if (parent) parent->markForRedraw();
            mode->setCursor(CursorOrderType);
        }
        if (event->inside) {
            char text[160];
            snprintf(text, sizeof text, "%s%s", getString(int16_t(texts::OrderTypeHint + type)),
                     mode->chosenType == type ? getString(texts::ChosenMark) : "");
            dialog->setStatusText(text);
        }
    }
    OrderType type;
};

class TransportButton : public PanelButton {
public:
    TransportButton(Widget* owner, UnitOrdersMode* mode, uint8_t value, Box rect)
        : PanelButton(owner, mode, 62 + value, rect), value(value) {}
    void draw() override {
        SpriteButton::draw();
        Viewport v = screenViewport();
        if (!v.image) return;
        if (mode->route.transport == value) frame(v, 1, ChosenFrame);
        if (const Formation* f = mode->highlightedFormation())
            if (f->currentOrder.transport == value) frame(v, 3, CurrentFrame);
    }
    void handleEvent(InputEvent* event, Dialog* dialog) override {
        if (event->buttons & 1) {
            mode->toggleTransport(value);
            if (parent) parent->markForRedraw();
        }
        if (event->inside) dialog->setStatusText(getString(int16_t(texts::TransportHint + value - 1)));
    }
    uint8_t value;
};

class DoneButton : public PanelButton {
public:
    DoneButton(Widget* owner, UnitOrdersMode* mode) : PanelButton(owner, mode, DoneSprite, Box(0, 371, 122, 53)) {}
    void handleEvent(InputEvent* event, Dialog* dialog) override {
        if (event->inside) dialog->setStatusText(getString(texts::Cancel));
        if (!(event->buttons & 1)) return;
        Formation* f = mode->highlightedFormation();
        if (f) {
            CampaignWorld* w = world();
            if (w && w->isImpassable(f->currentOrder.point)) {
                cannotMarchThere(dialog);
                return;
            }
            if (mode->chosenType != f->currentOrder.type || mode->route.transport != f->currentOrder.transport)
                mode->issueOrder(f->currentOrder.point);
        }
        mode->leavePanel();
    }
};

class ShipCounter : public Widget {
public:
    ShipCounter(Widget* owner, UnitOrdersMode* mode, WaterNode* node, int shipClass)
        : Widget(owner, Box(0, int16_t(78 * shipClass), 122, 78)), mode(mode), node(node), shipClass(shipClass) {}
    void draw() override {
        Viewport v = screenViewport();
        if (!v.image) return;
        node->drawShipClassPanel(v, shipClass, mode->chosenShips.ships);
        invalidate();
    }
    void handleEvent(InputEvent* event, Dialog* dialog) override {
        uint8_t& chosen = mode->chosenShips.ships[shipClass];
        if ((event->buttons & 1) && chosen < node->ships.ships[shipClass]) ++chosen, markForRedraw();
        if ((event->buttons & 2) && chosen > 0) --chosen, markForRedraw();
        if (event->inside) {
            char text[160];
            snprintf(text, sizeof text, "%s%s", getString(int16_t(texts::ShipClassHint + shipClass)),
                     node->ships.ships[shipClass] ? "" : getString(texts::NoShipsHere));
            dialog->setStatusText(text);
        }
    }
    UnitOrdersMode* mode;
    WaterNode* node;
    int shipClass;
};

} // namespace

UnitOrdersMode::UnitOrdersMode(MapController* controller) : MapMode(controller) {
    CampaignGame* game = currentCampaign;
    route.world = game ? game->world.get() : nullptr;
    route.view = game ? game->mapView : nullptr;
    route.markers = game ? &game->orderMarkers : nullptr;
    route.markersVisible = false;
    setCursor(CursorUnitMode);
}

UnitOrdersMode::~UnitOrdersMode() {
    if (panelOpen) leavePanel();
    highlight(nullptr);
}

Formation* UnitOrdersMode::highlightedFormation() const {
    MapItem* item = route.selected;
    return item && item->kind() == MapItemFormation ? static_cast<Formation*>(item) : nullptr;
}

WaterNode* UnitOrdersMode::highlightedNode() const {
    MapItem* item = route.selected;
    return item && item->kind() == MapItemWaterNode ? static_cast<WaterNode*>(item) : nullptr;
}

void UnitOrdersMode::highlight(MapItem* item) {
    if (item == route.selected) return;
    if (route.selected) route.selected->setSelected(false);
    route.selected = item;
    if (item) item->setSelected(true);
    refreshPending = 1;
    redrawMap();
}

void UnitOrdersMode::drawHighlightedPanel() {
    CampaignGame* game = currentCampaign;
    if (!game || !game->sidePanel) return;
    if (route.selected)
        route.selected->drawInfoPanel(*game->sidePanel);
    else
        game->drawSidePanel();
}

void UnitOrdersMode::selectFormation(Formation* formation, bool open) {
    if (formation && formation != route.selected) {
        highlight(formation);
        if (MapView* view = currentCampaign ? currentCampaign->mapView : nullptr) view->setMode(MapDetailView, formation->position);
        redrawMap();
    }
    hoverPause = ticksNow() + HoverPauseSeconds * TicksPerSecond;
    if (open) openPanel();
}

void UnitOrdersMode::toggleTransport(uint8_t value) {
    route.transport = route.transport == value ? uint8_t(TransportRoad) : value;
    route.routeState = RouteNone;
    updateTransportMarkers(route);
}

void UnitOrdersMode::openPanel() {
    CampaignGame* game = currentCampaign;
    LayeredGroup* side = game ? game->sidePanelGroup : nullptr;
    if (!side || panelOpen) return;
    if (Formation* f = highlightedFormation()) {
        chosenType = f->destinationOrder.type;
        route.transport = f->destinationOrder.transport;
        updateTransportMarkers(route);
        Widget** panel = new Widget*[13]();
        static const struct {
            OrderType type;
            Box box;
        } types[] = {{OrderMarch, Box(4, 0, 113, 52)},          {OrderAdvance, Box(4, 52, 57, 53)},
                     {OrderAttack, Box(61, 52, 57, 53)},        {OrderHold, Box(4, 105, 113, 52)},
                     {OrderDefend, Box(4, 157, 57, 53)},        {OrderEntrench, Box(61, 157, 57, 53)},
                     {OrderWithdrawShort, Box(4, 210, 113, 52)}, {OrderWithdrawMedium, Box(4, 262, 57, 53)},
                     {OrderWithdrawLong, Box(61, 262, 57, 53)}};
        int n = 0;
        for (const auto& t : types) panel[n++] = new OrderTypeButton(side, this, t.type, t.box);
        panel[n++] = new TransportButton(side, this, TransportRail, Box(4, 315, 57, 53));
        panel[n++] = new TransportButton(side, this, TransportWater, Box(61, 315, 57, 53));
        panel[n++] = new DoneButton(side, this);
        side->pushChildren(panel);
        panelOpen = 1;
        panelSavedCursor = defaultCursor();
        setCursor(CursorOrderType);
    } else if (WaterNode* node = highlightedNode()) {
        CampaignWorld* w = world();
        const int index = w ? w->waterNetwork.indexOf(node) : -1;
        if (index < 0) return;
        chosenShips = ShipMix();
        targetNode = nullptr;
        route.startWaterNode = uint16_t(index);
        route.endWaterNode = NoRoute;
        route.routeState = RouteNone;
        game->showAllWaterNodes = 1;
        Widget** panel = new Widget*[6]();
        for (int c = 0; c < ShipClassCount; ++c) panel[c] = new ShipCounter(side, this, node, c);
        panel[ShipClassCount] = new DoneButton(side, this);
        side->pushChildren(panel);
        panelOpen = 1;
        auto* marker = new FleetTargetMarker(route, node->position);
        marker->setSelected(true);
        marker->flags |= MapItemAlwaysConsidered;
        route.fleetTarget = marker;
        panelSavedCursor = defaultCursor();
        setCursor(CursorPlain);
    } else {
        return;
    }
    redrawMap();
}

void UnitOrdersMode::leavePanel() {
    CampaignGame* game = currentCampaign;
    if (game && game->sidePanelGroup && panelOpen) game->sidePanelGroup->popChildren();
    panelOpen = 0;
    setCursor(panelSavedCursor);
    refreshPending = 1;
    if (game) game->showAllWaterNodes = 0;
    delete route.start;
    delete route.destination;
    delete route.fleetTarget;
    route.start = nullptr;
    route.destination = nullptr;
    route.fleetTarget = nullptr;
    if (targetNode) targetNode->setSelected(false);
    targetNode = nullptr;
    redrawMap();
}

void UnitOrdersMode::issueOrder(const MapPoint& point) {
    CampaignWorld* w = world();
    if (!w) return;
    if (WaterNode* node = highlightedNode()) {
        int total = 0;
        for (uint8_t n : chosenShips.ships) total += n;
        if (total && targetNode && currentCampaign) {
            const GameTime now(currentCampaign->clock.day, currentCampaign->clock.timeOfDay);
            if (sendShipOrderMessage(*w, chosenShips, node->owner & playerSide(), route.startWaterNode,
                                     route.endWaterNode, now, &now) == SendRefusedHere)
                cannotMarchThere(screen());
        }
        redrawMap();
        return;
    }
    Formation* f = highlightedFormation();
    if (!f) return;
    if (w->isImpassable(point)) {
        cannotMarchThere(screen());
        return;
    }
    if (route.transport == TransportWater && route.endWaterNode == NoRoute) return;
    OrderRecord order;
    order.set(chosenType, route.transport, point);
    if (route.transport != TransportRoad) {
        if (route.startPlace == NoRoute || route.endPlace == NoRoute) return;
        order.originPlace = int16_t(route.startPlace);
        order.destinationPlace = int16_t(route.endPlace);
    }
    // An order this machine would refuse is neither sent nor given: the player is told.
    if (sendUnitOrderMessage(*w, f, order) == SendRefusedHere) cannotMarchThere(screen());
}

void UnitOrdersMode::chooseFromStack() {
    if (stack.size() < 2) return;
    char entries[StackMenuEntries][StackEntrySize];
    const char* texts[StackMenuEntries + 1] = {};
    const size_t n = std::min(stack.size(), StackMenuEntries);
    for (size_t i = 0; i < n; ++i) {
        if (stack[i]->kind() == MapItemWaterNode) {
            snprintf(entries[i], StackEntrySize, "%s", getString(texts::ShipClassHint));
        } else {
            const auto* f = static_cast<const Formation*>(stack[i]);
            const char* name = f->name(true);
            snprintf(entries[i], StackEntrySize, "%s (%ld)", name && *name ? name : "?", long(f->attachedMen()));
        }
        texts[i] = entries[i];
    }
    const int32_t chosen = popupMenu(screen(), nullptr, texts, nullptr);
    if (chosen >= 1 && size_t(chosen) <= n) highlight(stack[size_t(chosen - 1)]);
}

void UnitOrdersMode::browse(MapView* view, const Point& pointer) {
    if (hoverPause) {
        stack.clear();
        if (int32_t(ticksNow() - hoverPause) < 0) return;
        hoverPause = 0;
        pointerMoved = 1;
    }
    if (!pointerMoved) return;
    stack.clear();
    MapItem* nearest = nullptr;
    int best = StackReach;
    auto visit = [&](MapItem* item, Point at) {
        if (item->kind() != MapItemFormation && item->kind() != MapItemWaterNode) return;
        const int d = pixelDistance(at, pointer);
        if (d >= StackReach) return;
        if (!nearest || d < best) {
            nearest = item;
            best = d;
        }
    };
    view->staticItems.forEach(visit);
    view->dynamicItems.forEach(visit);
    if (nearest) {
        const Point centre = view->toScreen(*nearest);
        const uint8_t side = itemSide(nearest);
        auto gather = [&](MapItem* item, Point at) {
            if (item->kind() != MapItemFormation && item->kind() != MapItemWaterNode) return;
            if (pixelDistance(at, centre) > StackSpread || itemSide(item) != side) return;
            if (std::find(stack.begin(), stack.end(), item) == stack.end()) stack.push_back(item);
        };
        view->staticItems.forEach(gather);
        view->dynamicItems.forEach(gather);
        // Armies first, then corps and below, the water nodes last; the nearest leads its rank.
        std::stable_sort(stack.begin(), stack.end(), [](const MapItem* a, const MapItem* b) {
            auto rank = [](const MapItem* i) {
                return i->kind() == MapItemWaterNode ? 255 : int(static_cast<const Formation*>(i)->level);
            };
            return rank(a) < rank(b);
        });
        if (stack.empty() || stack.front() != nearest) {
            auto it = std::find(stack.begin(), stack.end(), nearest);
            if (it != stack.end() && (*it)->kind() == stack.front()->kind() &&
                (nearest->kind() == MapItemWaterNode ||
                 static_cast<Formation*>(nearest)->level == static_cast<Formation*>(stack.front())->level))
                std::rotate(stack.begin(), it, it + 1);
        }
        highlight(stack.empty() ? nearest : stack.front());
    } else if (route.selected) {
        highlight(nullptr);
        if (currentCampaign) currentCampaign->drawSidePanel();
        refreshPending = 0;
    }
}

void UnitOrdersMode::chooseRailEnd(const MapPoint& at) {
    CampaignWorld* w = world();
    uint16_t end = NoRoute;
    int32_t best = 0;
    for (uint16_t id = 0; id < w->places.count(); ++id) {
        const Facility* p = w->places.find(id);
        if (!p || p->railLinkCount == 0) continue;
        const int32_t d = campaignDistance(p->position, at);
        if (end == NoRoute || d < best) end = id, best = d;
    }
    if (end != route.endPlace) {
        route.endPlace = end;
        // No search from a missing station, nor to the station the journey starts from.
        if (end == NoRoute || route.startPlace == NoRoute || end == route.startPlace)
            route.routeState = RouteNone;
        else if (railRoute(*w, route.startPlace, end, playerSide(), &route.labels) != NoRoute)
            route.routeState = RouteFound;
        else if (railRoute(*w, route.startPlace, end, 0, &route.labels) != NoRoute)
            route.routeState = RouteThroughEnemy;
        else
            route.routeState = RouteNone;
    }
}

void UnitOrdersMode::chooseWaterEnd(const MapPoint& at) {
    CampaignWorld* w = world();
    const uint16_t end = nearestWaterPlace(*w, at);
    if (end == route.endPlace) return;
    route.endPlace = end;
    if (end == NoRoute || end == route.startPlace) {
        route.routeState = RouteNone;
        route.endWaterNode = NoRoute;
        return;
    }
    route.endWaterNode = w->places.at(end)->waterNode;
    if (route.endWaterNode >= w->waterNetwork.nodeCount()) {
        route.endWaterNode = NoRoute;
        route.routeState = RouteNone;
    } else if (waterRoute(w->waterNetwork, route.startWaterNode, route.endWaterNode, false, nullptr, &route.labels) != NoRoute)
        route.routeState = RouteFound;
    else if (waterRoute(w->waterNetwork, route.startWaterNode, route.endWaterNode, true, nullptr, &route.labels) != NoRoute)
        route.routeState = RouteThroughEnemy;
    else
        route.routeState = RouteNone;
}

void UnitOrdersMode::chooseFleetTarget(MapView* view, const Point& pointer) {
    CampaignWorld* w = world();
    WaterNode* candidate = nullptr;
    int best = FleetTargetReach;
    const bool deep = chosenShips.ships[2] || chosenShips.ships[3];
    const bool shallow = chosenShips.ships[0] || chosenShips.ships[1];
    auto visit = [&](MapItem* item, Point at) {
        if (item->kind() != MapItemWaterNode) return;
        auto* node = static_cast<WaterNode*>(item);
        if ((node->waterType == 1 && deep) || (node->waterType == 2 && shallow)) return;
        const int d = pixelDistance(at, pointer);
        if (d < best) candidate = node, best = d;
    };
    view->staticItems.forEach(visit);
    view->dynamicItems.forEach(visit);
    if (candidate == targetNode || candidate == route.selected) return;
    if (targetNode) targetNode->setSelected(false);
    targetNode = nullptr;
    route.endWaterNode = NoRoute;
    route.routeState = RouteNone;
    if (candidate) {
        const uint16_t to = uint16_t(w->waterNetwork.indexOf(candidate));
        if (waterRoute(w->waterNetwork, route.startWaterNode, to, false, &chosenShips, &route.labels) != NoRoute)
            route.routeState = RouteFound;
        else if (waterRoute(w->waterNetwork, route.startWaterNode, to, true, &chosenShips, &route.labels) != NoRoute)
            route.routeState = RouteThroughEnemy;
        if (route.routeState != RouteNone) {
            targetNode = candidate;
            targetNode->setSelected(true);
            route.endWaterNode = to;
        }
    }
    if (FleetTargetMarker* marker = route.fleetTarget) marker->highlighted = targetNode != nullptr;
    redrawMap();
}

void UnitOrdersMode::handleEvent(MapView* view, InputEvent* event, Dialog* dialog, const MapPoint& at) {
    if (!world()) return;
    route.markersVisible = true;
    const Point pointer = view->mapToScreen(at);
    if (pointer.x != lastPointer.x || pointer.y != lastPointer.y) {
        pointerMoved = 1;
        lastPointer = pointer;
    }
    if (currentCampaign && currentCampaign->firstAdvance) refreshPending = 1;
    WaterNode* node = highlightedNode();
    Formation* formation = highlightedFormation();
    int chosen = 0;
    for (uint8_t n : chosenShips.ships) chosen += n;
    if (panelOpen && node && chosen) {
        setCursor(CursorWaterTarget);
        chooseFleetTarget(view, pointer);
    } else if (panelOpen && formation) {
        if (route.transport == TransportRail) {
            setCursor(CursorRailTarget);
            chooseRailEnd(at);
        } else if (route.transport == TransportWater && route.startWaterNode != NoRoute) {
            setCursor(CursorWaterTarget);
            chooseWaterEnd(at);
        }
        if (route.destination && route.transport != TransportRoad) {
            route.destination->position = at;
            redrawMap();
        }
    } else if (!panelOpen) {
        setCursor(CursorUnitMode);
        browse(view, pointer);
        if (refreshPending) {
            refreshPending = 0;
            drawHighlightedPanel();
        }
    }
    pointerMoved = 0;

    if (event->buttons & 2) {
        if (panelOpen) {
            leavePanel();
            return;
        }
        chooseFromStack();
        Formation* f = highlightedFormation();
        if (f && f->side() == playerSide()) {
            uint8_t ordersWanted = 0;
            if (Formation* picked = openOrganisationScreen(dialog, f, &ordersWanted)) selectFormation(picked, ordersWanted != 0);
        }
        return;
    }
    if (!(event->buttons & 1)) return;
    if (!panelOpen) chooseFromStack();
    if (!ownItem(route.selected)) return;
    if (!panelOpen) {
        openPanel();
        return;
    }
    if (highlightedFormation()) {
        if (world()->isImpassable(at)) {
            cannotMarchThere(dialog);
            return;
        }
        if (orderCategory(chosenType) == 1) chosenType = OrderMarch;
    }
    issueOrder(at);
    leavePanel();
}

bool UnitOrdersMode::atRest() const {
    return !refreshPending && !(hoverPause && int32_t(ticksNow() - hoverPause) < 0);
}

void UnitOrdersMode::idle() {
    // A formation chosen on the organisation screen stays shown through its pause, its panel
    // drawn, as it does under the pointer; the map follows the pointer again after it.
    const bool chosenShown = hoverPause && int32_t(ticksNow() - hoverPause) < 0;
    if (!panelOpen && chosenShown) {
        if (refreshPending) {
            refreshPending = 0;
            drawHighlightedPanel();
        }
    } else if (!panelOpen && (refreshPending || route.selected)) {
        refreshPending = 0;
        highlight(nullptr);
        refreshPending = 0;
        redrawMap();
        if (currentCampaign) currentCampaign->drawSidePanel();
    }
    if (route.markersVisible) {
        route.markersVisible = false;
        redrawMap();
    }
}
