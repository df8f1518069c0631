// Anything placed on the strategic map: a position, a kind and the seven slots that the map
// view, the side panel and the battle view call. The world's places, states and water nodes,
// the formations and the order markers derive from it; each keeps the seven slots in this
// order and appends its own after them.
#pragma once
#include <cstdint>

#include "campaign/map_point.h"
#include "framework/graphics/rect.h"

class BattleView;
class MapView;
class Viewport;

enum MapItemKind : uint8_t {
    MapItemFormation = 0,
    MapItemPlace = 1,
    MapItemWaterNode = 2,
    MapItemState = 3,
    MapItemMarkerAt = 4,   // an order marker made at a point
    MapItemMarker = 5,     // an order marker made without one
};

// MapItem::flags; bits 5 to 7 belong to no map item and no constructor touches them.
constexpr uint8_t MapItemKindMask = 0x07;
constexpr uint8_t MapItemSelected = 0x08;
constexpr uint8_t MapItemAlwaysConsidered = 0x10;  // the map view keeps it even off the pane

// The drawing layers: the map view draws the highest number first, so 1 lands on top; 0 is
// not drawn at all.
constexpr int8_t MapLayerHidden = 0;
constexpr int8_t MapLayerTop = 1;
constexpr int8_t MapLayerBottom = 9;

class MapItem {
public:
    // A marker made without a point.
    MapItem() : flags(MapItemMarker) {}
    // The position is left for the derived constructor or a reader.
    explicit MapItem(uint8_t kind) : flags(kind & MapItemKindMask) {}
    MapItem(const MapPoint& at, uint8_t kind) : position(at), flags(kind & MapItemKindMask) {}
    virtual ~MapItem() = default;
    MapItem(const MapItem&) = delete;
    MapItem& operator=(const MapItem&) = delete;

    // Into the map pane's viewport with the item's reference point at the screen point.
    virtual void draw(MapView* view, Viewport& viewport, Point screen) {}
    // 0: not drawn in this pass of the view; 1 to 9: the layer, 1 on top.
    virtual int8_t mapLayer(MapView* view) { return MapLayerHidden; }
    // The item's panel in the side panel.
    virtual void drawInfoPanel(Viewport& viewport) {}
    virtual void emptyHookA() {}
    virtual void emptyHookB() {}
    // The item's counterpart in the tactical battle's 3-D view.
    virtual void drawInBattleView(BattleView* view) {}

    uint8_t kind() const { return flags & MapItemKindMask; }
    bool selected() const { return flags & MapItemSelected; }
    void setSelected(bool on) { flags = on ? flags | MapItemSelected : flags & uint8_t(~MapItemSelected); }
    bool alwaysConsidered() const { return flags & MapItemAlwaysConsidered; }

    MapPoint position;
    uint8_t flags = 0;
};
