#include "campaign/screens/route_markers.h"

#include "campaign/army/formation.h"
#include "campaign/screens/map_view.h"
#include "campaign/screens/network_drawing.h"
#include "campaign/transport/rail_network.h"
#include "campaign/transport/transport_places.h"
#include "campaign/transport/water_network.h"
#include "campaign/world/campaign_world.h"
#include "framework/graphics/viewport.h"

namespace {

constexpr uint8_t MarkerColour = 255;
constexpr uint8_t LineColour = 23;

Facility& routePlaceOf(const CampaignWorld& world, int32_t id) {
    Facility* place = world.places.at(id);
    if (!place) throw Error::format("Array out of range (id=%d)", int(id));
    return *place;
}

} // namespace

uint8_t routeColour(uint8_t state) { return state == RouteFound ? 255 : state == RouteThroughEnemy ? 23 : 240; }

RouteMarker::RouteMarker(TransportOrderState& state, const MapPoint& at) : OrderMarker(at), state_(state) {
    if (state_.markers) state_.markers->append(this);
}

RouteMarker::~RouteMarker() {
    if (state_.markers) state_.markers->unlink(this);
}

TransportOrderState::~TransportOrderState() {
    delete start;
    delete destination;
    delete fleetTarget;
}

void updateTransportMarkers(TransportOrderState& state) {
    delete state.start;
    delete state.destination;
    state.start = nullptr;
    state.destination = nullptr;
    state.startPlace = state.endPlace = NoRoute;
    if (state.transport == TransportRoad || !state.world || !state.selected ||
        state.selected->kind() != MapItemFormation)
        return;
    const auto& f = static_cast<const Formation&>(*state.selected);
    const CampaignWorld& world = *state.world;
    if (state.transport == TransportRail) {
        state.startPlace = nearestRailStation(world, f, f.side());
        if (state.startPlace != NoRoute) state.start = new StartMarker(state, routePlaceOf(world, state.startPlace).position);
    } else {
        state.startPlace = nearestLanding(world, f, f.side());
        if (state.startPlace == NoRoute) {
            state.startWaterNode = NoRoute;
            return;
        }
        const Facility& landing = routePlaceOf(world, state.startPlace);
        state.startWaterNode = landing.waterNode;
        state.start = new StartMarker(state, landing.position);
    }
    state.destination = new DestinationMarker(state, f.position);
    if (state.view) state.view->requestRedraw();
}

void StartMarker::draw(MapView* view, Viewport& viewport, Point p) {
    if (!state_.markersVisible || !view) return;
    viewport.rectangle(p.x - 2, p.y - 2, 5, 5, MarkerColour);
    if (state_.selected) viewport.line(view->toScreen(*state_.selected), p, LineColour);
    if (state_.transport == TransportWater && state_.startWaterNode != NoRoute && state_.world)
        viewport.line(p, view->toScreen(state_.world->waterNetwork.nodeAt(state_.startWaterNode)), LineColour);
}

void DestinationMarker::draw(MapView* view, Viewport& viewport, Point p) {
    if (!state_.markersVisible || !view) return;
    const uint8_t c = routeColour(state_.routeState);
    viewport.line({p.x, p.y - 4}, {p.x, p.y + 4}, LineColour);
    viewport.line({p.x - 4, p.y}, {p.x + 4, p.y}, LineColour);
    if (state_.endPlace == NoRoute || !state_.world) return;
    const CampaignWorld& world = *state_.world;
    const Point q = view->toScreen(routePlaceOf(world, state_.endPlace));
    viewport.rectangle(q.x - 2, q.y - 2, 5, 5, c);
    viewport.line(q, p, c);
    if (state_.routeState == RouteNone) return;
    if (state_.transport == TransportRail) {
        drawRailRoute(&state_.labels, *view, viewport, world.places, state_.startPlace, state_.endPlace);
    } else if (state_.transport == TransportWater && state_.endWaterNode != NoRoute) {
        viewport.line(q, view->toScreen(world.waterNetwork.nodeAt(state_.endWaterNode)), c);
        drawWaterRoute(&state_.labels, world.waterNetwork, *view, viewport, state_.startWaterNode, state_.endWaterNode);
    }
}

void FleetTargetMarker::draw(MapView* view, Viewport& viewport, Point) {
    if (!state_.markersVisible || !view || !state_.world) return;
    if (state_.startWaterNode == NoRoute || state_.endWaterNode == NoRoute) return;
    if (state_.startWaterNode == state_.endWaterNode || !highlighted || state_.routeState == RouteNone) return;
    drawWaterRoute(&state_.labels, state_.world->waterNetwork, *view, viewport, state_.startWaterNode,
                   state_.endWaterNode);
}
