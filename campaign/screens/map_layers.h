// The layered lists from which the map view draws its items: one list per layer, the layers
// drawn from the highest number to the lowest so that layer 1 lands on top, and within a layer
// the item added last drawn first.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "framework/graphics/rect.h"

class MapItem;
class MapView;
class Viewport;

class MapLayerList {
public:
    // Layer 0 is never drawn and is not kept.
    void add(MapItem* item, Point screen, int8_t layer);
    void clear() { layers_.clear(); }
    // Every entry of the item goes.
    void remove(const MapItem* item);
    bool empty() const { return layers_.empty(); }
    // MapItem::draw of every entry with the view, the viewport and the entry's screen point.
    void draw(MapView* view, Viewport& viewport) const;
    // Every entry with its screen point, the highest layer first.
    template <class F>
    void forEach(F&& f) const {
        for (const auto& layer : layers_)
            for (const Entry& e : layer.second) f(e.item, e.screen);
    }

private:
    struct Entry {
        MapItem* item;
        Point screen;
    };
    // Highest layer first; each list in the order of adding (drawn from its back).
    std::map<int8_t, std::vector<Entry>, std::greater<>> layers_;
};
