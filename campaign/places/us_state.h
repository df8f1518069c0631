// A state of the strategic map: its name drawn on the map's background and the number of the
// next regiment raised in it.
#pragma once
#include <cstdint>
#include <string>

#include "campaign/places/map_item.h"

// The label of a state on the map.
constexpr uint8_t StateLabelColour = 24;
constexpr int StateFontWhole = 6;
constexpr int StateFontDetail = 7;

class UsState : public MapItem {
public:
    UsState() : MapItem(MapItemState) {}

    // The name, centred on the state's position, in the background pass only; the whole map
    // shows the short name when the state has one.
    void draw(MapView* view, Viewport& viewport, Point screen) override;
    // Layer 9 in the background pass, else not drawn.
    int8_t mapLayer(MapView* view) override;

    // Where the name is lettered at a scale: the position, unless the scenario gives the label
    // points of its own (a state too small or too full of places for its name).
    const MapPoint& labelAt(bool wholeMap) const {
        return !hasLabelPoints ? position : wholeMap ? wholeMapLabelPoint : labelPoint;
    }
    // The label's pane point in a view, given the state's own.
    Point labelScreen(const MapView& view, Point screen) const;

    std::string name;             // empty: none
    std::string shortName;        // empty: none
    uint8_t recordByte = 0;       // kept with the state; nothing reads it
    uint8_t nextRegimentNumber = 1;
    bool hasLabelPoints = false;  // drawing only: never saved with the game nor hashed
    MapPoint labelPoint{};
    MapPoint wholeMapLabelPoint{};
};
