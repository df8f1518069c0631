#include "campaign/screens/formation_markers.h"

#include "campaign/army/formation.h"
#include "campaign/army/formation_classes.h"
#include "campaign/screens/map_view.h"
#include "campaign/screens/network_drawing.h"
#include "campaign/transport/rail_network.h"
#include "campaign/transport/water_network.h"
#include "campaign/world/campaign_world.h"
#include "data/art/system.h"
#include "framework/display/graphics_system.h"
#include "framework/graphics/viewport.h"
#include "framework/media/sprite_library.h"
#include "shell/options/game_options.h"

namespace {

constexpr uint8_t WayColour = 20;
constexpr uint8_t TargetColour = 23;
constexpr int CrossArm = 4;
// Nearer than this on screen, a way's end is not marked.
constexpr int32_t NearPixels = 8;

bool far(Point a, Point b) { return octagonalDistance(b.x - a.x, b.y - a.y) > NearPixels; }

void cross(Viewport& viewport, Point t) {
    viewport.line(Point(t.x, t.y - CrossArm), Point(t.x, t.y + CrossArm), TargetColour);
    viewport.line(Point(t.x - CrossArm, t.y), Point(t.x + CrossArm, t.y), TargetColour);
}

// The line from the marker to where the formation is going, and its route by rail or water.
void drawWay(Formation& f, MapView& view, Viewport& viewport, Point p) {
    const MapPoint target = f.isSeparated() && f.parent ? f.parent->position : f.destinationOrder.point;
    const Point t = view.mapToScreen(target);
    const OrderRecord& order = f.destinationOrder;
    if (order.transport == TransportRoad) {
        if (!far(p, t)) return;
        cross(viewport, t);
        viewport.line(p, t, WayColour);
        return;
    }
    if (order.originPlace == -1 || order.destinationPlace == -1 || !view.world) return;
    const CampaignWorld& world = *view.world;
    const uint16_t fromId = uint16_t(order.originPlace), toId = uint16_t(order.destinationPlace);
    const Facility* from = world.places.at(fromId);
    const Facility* to = world.places.at(toId);
    if (!from || !to) return;
    const Point a = view.toScreen(*from), b = view.toScreen(*to);
    const bool onRoad = f.movementState == MovementUnderWay || f.movementState == MovementAtRest;
    if (onRoad && far(p, a)) viewport.line(p, a, WayColour);
    if (far(b, t)) {
        cross(viewport, t);
        viewport.line(t, b, TargetColour);
    }
    RouteLabels labels;
    if (order.transport == TransportRail) {
        // Over the formation's own side's track first, then over anyone's.
        if (railRoute(world, fromId, toId, f.side(), &labels) != NoRoute ||
            railRoute(world, fromId, toId, 0, &labels) != NoRoute)
            drawRailRoute(&labels, view, viewport, world.places, fromId, toId);
        return;
    }
    if (order.transport != TransportWater) return;
    const WaterNetwork& water = world.waterNetwork;
    const uint16_t w1 = from->waterNode, w2 = to->waterNode;
    if (onRoad) viewport.line(view.toScreen(water.nodeAt(w1)), a, TargetColour);
    viewport.line(view.toScreen(water.nodeAt(w2)), b, TargetColour);
    if (waterRoute(water, w1, w2, true, nullptr, &labels) != NoRoute)
        drawWaterRoute(&labels, water, view, viewport, w1, w2);
}

} // namespace

int8_t formationMarkerLayer(const Formation& formation, const MapView& view, int8_t layer, bool detailOnly) {
    if (view.staticPass || !(formation.flags2 & FormationSpotted)) return MapLayerHidden;
    if (detailOnly && view.mode != MapDetailView) return MapLayerHidden;
    return formation.selected() ? MapLayerTop : layer;
}

void drawFormationMarker(Formation& formation, MapView& view, Viewport& viewport, Point screen, int32_t base) {
    const uint8_t side = formation.side();
    if (formation.selected() && gameOptions && side == gameOptions->ownSide && formation.isIndependent())
        drawWay(formation, view, viewport, screen);
    if (SpriteLibrary* sprites = gameOptions ? gameOptions->gameSprites : nullptr)
        sprites->drawAtHotSpot(viewport, screen, base + (formation.selected() ? 1 : 0) + (side == 2 ? 2 : 0));
    if (formation.movementState != MovementInTransit || !graphicsSystem.system) return;
    if (formation.currentOrder.transport == TransportRail)
        graphicsSystem.system->drawAtHotSpot(viewport, screen, systemsprite::InRailTransit);
    else if (formation.currentOrder.transport == TransportWater)
        graphicsSystem.system->drawAtHotSpot(viewport, screen, systemsprite::InWaterTransit);
}

// --- markers on the strategic map ---------------------------------------------------------------
// Armies and corps on both views, divisions and brigades in the detail view only.

void Army::draw(MapView* view, Viewport& viewport, Point screen) {
    if (!view->staticPass) drawFormationMarker(*this, *view, viewport, screen, ArmyMarkerBase);
}
int8_t Army::mapLayer(MapView* view) { return formationMarkerLayer(*this, *view, 3, false); }

void Corps::draw(MapView* view, Viewport& viewport, Point screen) {
    if (!view->staticPass) drawFormationMarker(*this, *view, viewport, screen, CorpsMarkerBase);
}
int8_t Corps::mapLayer(MapView* view) { return formationMarkerLayer(*this, *view, 4, false); }

void Division::draw(MapView* view, Viewport& viewport, Point screen) {
    if (!view->staticPass && view->mode == MapDetailView)
        drawFormationMarker(*this, *view, viewport, screen, DivisionMarkerBase);
}
int8_t Division::mapLayer(MapView* view) { return formationMarkerLayer(*this, *view, 5, true); }

void Brigade::draw(MapView* view, Viewport& viewport, Point screen) {
    if (!view->staticPass && view->mode == MapDetailView)
        drawFormationMarker(*this, *view, viewport, screen, BrigadeMarkerBase);
}
int8_t Brigade::mapLayer(MapView* view) { return formationMarkerLayer(*this, *view, 6, true); }
