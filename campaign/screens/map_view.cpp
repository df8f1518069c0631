#include "campaign/screens/map_view.h"

#include <algorithm>

#include "campaign/places/map_item.h"

namespace {

int16_t pixelOf(int32_t at, int32_t origin, int32_t scale) {
    const int64_t pixel = (int64_t(at) - origin) / scale;
    return int16_t(std::clamp<int64_t>(pixel, INT16_MIN, INT16_MAX));
}

} // namespace

Point MapView::mapToScreen(const MapPoint& at) const {
    const int32_t scale = mode == MapWholeView ? WholeMapScale : MapUnit;
    return Point(pixelOf(at.x, origin.x, scale), pixelOf(at.y, origin.y, scale));
}

Point MapView::toScreen(const MapItem& item) const { return mapToScreen(item.position); }

void MapView::addItem(MapItem* item) {
    const int8_t layer = item->mapLayer(this);
    if (layer == MapLayerHidden) return;
    const Point screen = toScreen(*item);
    if (!item->alwaysConsidered() && !insidePane(screen)) return;
    (staticPass ? staticItems : dynamicItems).add(item, screen, layer);
}

void MapView::drawItems(Viewport& viewport) { (staticPass ? staticItems : dynamicItems).draw(this, viewport); }
