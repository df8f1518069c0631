#include "campaign/transport/rail_network.h"

#include "campaign/screens/map_view.h"
#include "campaign/world/campaign_world.h"
#include "framework/graphics/viewport.h"

namespace {

constexpr uint8_t RouteColour = 255;

bool enemies(uint8_t owner, uint8_t side) { return ((owner ^ side) & 3) == 3; }

} // namespace

uint16_t railRoute(const CampaignWorld& world, uint16_t from, uint16_t to, uint8_t side, RouteLabels* labels) {
    if (from == NoRoute || to == NoRoute || from == to) return NoRoute;
    world.places.at(from);
    world.places.at(to);
    RouteLabels own;
    RouteLabels& l = labels ? *labels : own;
    return breadthFirstRoute(world.places.count(), from, to, l, [&](uint16_t p, auto visit) {
        const Facility* place = world.places.at(p);
        if (!place) return;
        for (uint32_t i = 0; i < place->railLinkCount; ++i) {
            const uint32_t link = uint32_t(place->firstRailLink) + i;
            if (link >= world.railLinks.size()) throw Error::format("Array out of range (id=%d)", int(link));
            const uint16_t q = world.railLinks[link];
            const Facility* next = world.places.at(q);
            if (next && !enemies(next->owner(), side)) visit(q);
        }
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
