#include "campaign/screens/network_drawing.h"

#include "campaign/places/facility.h"
#include "campaign/screens/map_view.h"
#include "campaign/transport/water_network.h"
#include "framework/graphics/viewport.h"

namespace {

constexpr uint8_t RouteColour = 255;

} // namespace

void drawWaterRoute(const RouteLabels* labels, const WaterNetwork& network, MapView& view, Viewport& viewport,
                    uint16_t from, uint16_t to) {
    forEachRouteLeg(labels, from, to, [&](uint16_t node, uint16_t before) {
        viewport.line(view.toScreen(network.nodeAt(before)), view.toScreen(network.nodeAt(node)), RouteColour);
    });
}

void drawRailRoute(const RouteLabels* labels, MapView& view, Viewport& viewport, const IdArray<Facility>& places,
                   uint16_t from, uint16_t to) {
    forEachRouteLeg(labels, from, to, [&](uint16_t place, uint16_t before) {
        const Facility* a = places.at(place);
        const Facility* b = places.at(before);
        if (!a || !b) return;
        const Point p = view.toScreen(*a), q = view.toScreen(*b);
        viewport.line(q, p, RouteColour);
        if (before != from && b->railLinkCount > 2) viewport.rectangle(q.x - 1, q.y - 1, 3, 3, RouteColour);
    });
}
