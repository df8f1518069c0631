// The strategic map view as the map items see it: its scale, its pass, where its pane lies on
// the map, and the layered lists it collects the items into. Stand-in for the map view widget
// of the campaign screens (backdrop pictures, scroll bars, zoom and clicks), which keeps this
// part and adds the rest.
#pragma once
#include <cstdint>

#include "campaign/map_point.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/screens/map_layers.h"
#include "framework/graphics/rect.h"

class CampaignWorld;
class MapItem;

// MapView::mode
constexpr uint8_t MapWholeView = 0;   // the whole map at one fifth
constexpr uint8_t MapDetailView = 1;  // a window of the map at full scale

constexpr int32_t WholeMapScale = 5 * MapUnit;  // map units per pixel of the whole-map view

class MapView {
public:
    MapView(uint8_t mode, MapPoint origin, Point pane) : mode(mode), origin(origin), pane(pane) {}
    MapView(const MapView&) = delete;
    MapView& operator=(const MapView&) = delete;

    // The pane pixel of a map position, truncating toward zero; held within 16 bits.
    Point mapToScreen(const MapPoint& at) const;
    Point toScreen(const MapItem& item) const;
    bool insidePane(Point p) const { return p.x >= 0 && p.y >= 0 && p.x < pane.x && p.y < pane.y; }

    // Collects the item for this pass at its layer, unless its layer is 0 or it lies off the
    // pane without being marked to be considered always.
    void addItem(MapItem* item);
    // Draws what this pass collected.
    void drawItems(Viewport& viewport);
    // The view is to be drawn again at its next refresh.
    void requestRedraw() { redrawRequested = 1; }

    uint8_t mode;
    const CampaignWorld* world = nullptr;  // whose places and routes the items refer to
    uint8_t staticPass = 0;  // 1 while the cached background is collected and drawn
    MapPoint origin;         // the map position of the pane's top-left pixel
    Point pane;              // the pane's size in pixels
    MapLayerList staticItems;
    MapLayerList dynamicItems;
    uint8_t redrawRequested = 0;
    uint8_t waterDisplay = 0;  // 1 while the player picks a water destination: every node shows
};
