// Unit-orders mode of the orders screen's map: the pointer highlights the formation or water
// node under it (a popup resolves a stack); a left click on an own formation opens its order
// panel, where the player chooses an order type and a transport and then clicks the
// destination; a left click on an own water node opens its fleet panel, where the player
// chooses ships by class and clicks the target node. Orders are sent as link messages and made
// only when they come back (UnitOrder, ShipOrder).
#pragma once
#include <cstdint>
#include <vector>

#include "campaign/army/orders.h"
#include "campaign/screens/map_controller.h"
#include "campaign/screens/route_markers.h"
#include "campaign/transport/water_network.h"
#include "framework/graphics/rect.h"

class Formation;
class WaterNode;

constexpr int8_t CursorOrderType = 7;
constexpr int8_t CursorRailTarget = 9;
constexpr int8_t CursorWaterTarget = 10;

class UnitOrdersMode : public MapMode {
public:
    explicit UnitOrdersMode(MapController* controller);
    // An open panel is left, the highlight removed, the markers freed.
    ~UnitOrdersMode() override;

    void handleEvent(MapView* view, InputEvent* event, Dialog* screen, const MapPoint& at) override;
    void idle() override;
    bool atRest() const override;

    // The formation takes the highlight and the detail view centres on it; the pointer leaves
    // the highlight alone for four seconds; with openPanel its order panel opens.
    void selectFormation(Formation* formation, bool openPanel);
    void openPanel();
    void leavePanel();
    // The order of the open panel to the point, as its link message.
    void issueOrder(const MapPoint& point);
    // Offers the stack in a popup; the chosen entry takes the highlight.
    void chooseFromStack();
    // The transport button: toggles between the value and the road.
    void toggleTransport(uint8_t value);

    Formation* highlightedFormation() const;
    WaterNode* highlightedNode() const;
    void highlight(MapItem* item);

    std::vector<MapItem*> stack;
    TransportOrderState route;  // the item, transport, places, nodes and markers of the order
    WaterNode* targetNode = nullptr;
    uint8_t panelOpen = 0;
    OrderType chosenType = OrderMarch;
    int8_t panelSavedCursor = 0;
    uint8_t refreshPending = 1;
    uint32_t hoverPause = 0;
    ShipMix chosenShips;
    Point lastPointer{-1, -1};
    uint8_t pointerMoved = 1;

private:
    void browse(MapView* view, const Point& pointer);
    void chooseRailEnd(const MapPoint& at);
    void chooseWaterEnd(const MapPoint& at);
    void chooseFleetTarget(MapView* view, const Point& pointer);
    void drawHighlightedPanel();
};
