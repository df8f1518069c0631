#include "campaign/screens/map_layers.h"

#include "campaign/places/map_item.h"

void MapLayerList::add(MapItem* item, Point screen, int8_t layer) {
    if (layer == MapLayerHidden || !item) return;
    layers_[layer].push_back({item, screen});
}

void MapLayerList::remove(const MapItem* item) {
    for (auto& layer : layers_) std::erase_if(layer.second, [item](const Entry& e) { return e.item == item; });
}

void MapLayerList::draw(MapView* view, Viewport& viewport) const {
    for (const auto& [layer, entries] : layers_)
        for (auto e = entries.rbegin(); e != entries.rend(); ++e) e->item->draw(view, viewport, e->screen);
}
