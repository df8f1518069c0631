// How water nodes look on the map and in the side panel.
#include <cstdio>

#include "campaign/screens/map_view.h"
#include "campaign/screens/network_drawing.h"
#include "campaign/transport/water_network.h"
#include "data/art/game.h"
#include "framework/display/screen.h"
#include "framework/graphics/font.h"
#include "framework/graphics/viewport.h"
#include "framework/media/sprite_library.h"
#include "shell/options/game_options.h"

namespace {

// The holders' flags are the division markers of the two sides.
constexpr int32_t Side1Flag = gamesprite::FormationMarker + 8;
constexpr int32_t Side2Flag = gamesprite::FormationMarker + 10;
constexpr int32_t WithoutShips = gamesprite::WaterPlace + 2;
constexpr int FlagShift = 6;
// The ship classes' pictures are those of their build buttons.
constexpr int32_t ShipClassPicture = gamesprite::Build + 14;

constexpr int RowHeight = 78, PictureHeight = 59, PanelFont = 4;
constexpr uint8_t WithShipsColour = 63, EmptyColour = 56, FrameColour = 240, StippleColour = 242;

uint32_t fleetShips(const WaterNode& node, int shipClass) {
    uint32_t n = 0;
    for (const auto& f : node.fleets) n += f->ships.ships[shipClass];
    return n;
}

void drawRow(Viewport& viewport, int top, int shipClass, uint32_t here, uint32_t away, bool showAway) {
    const int w = viewport.w;
    const bool any = here || away;
    viewport.fillRect(0, top, w, RowHeight, any ? WithShipsColour : EmptyColour);
    viewport.rectangle(0, top, w, RowHeight, FrameColour);
    if (SpriteLibrary* sprites = gameOptions ? gameOptions->gameSprites : nullptr) {
        Viewport picture(viewport.image, Box(viewport.x, viewport.y + top, w, PictureHeight));
        sprites->drawCentred(picture, ShipClassPicture + shipClass);
    }
    if (any) {
        TextStyle style(&viewport, PanelFont);
        style.setPen(Point(4, top + PictureHeight + 2));
        style.print("%u", here);
        if (showAway) {
            style.setPen(Point(w / 2 + 4, top + PictureHeight + 2));
            style.print("%u", away);
        }
    } else {
        viewport.stipple(Box(0, top, w, RowHeight), StippleColour);
    }
    if (currentScreen) currentScreen->invalidate(Box(viewport.x, viewport.y + top, w, RowHeight));
}

} // namespace

void WaterNode::draw(MapView*, Viewport& viewport, Point screen) {
    SpriteLibrary* sprites = gameOptions ? gameOptions->gameSprites : nullptr;
    if (!sprites) return;
    const int sel = selected() ? 1 : 0;
    sprites->drawAtHotSpot(viewport, screen, (ships.total() || !fleets.empty() ? gamesprite::WaterPlace : WithoutShips) + sel);
    const bool both = (owner & 3) == 3;
    if (owner & WaterHeldBySide1)
        sprites->drawAtHotSpot(viewport, Point(screen.x - (both ? FlagShift : 0), screen.y), Side1Flag + sel);
    if (owner & WaterHeldBySide2)
        sprites->drawAtHotSpot(viewport, Point(screen.x + (both ? FlagShift : 0), screen.y), Side2Flag + sel);
}

int8_t WaterNode::mapLayer(MapView* view) {
    if (selected()) return MapLayerTop;
    if ((view && view->waterDisplay) || ships.total() || !fleets.empty()) return 2;
    return MapLayerHidden;
}

void WaterNode::drawInfoPanel(Viewport& viewport) {
    for (int c = 0; c < ShipClassCount; ++c) {
        const uint32_t away = fleetShips(*this, c);
        drawRow(viewport, c * RowHeight, c, ships.ships[c], away, away != 0);
    }
}

void WaterNode::drawShipClassPanel(Viewport& viewport, int shipClass, const uint8_t* taken) {
    shipClassWeight(shipClass);  // checks the class
    if (taken) {
        const uint8_t t = taken[shipClass];
        drawRow(viewport, 0, shipClass, ships.ships[shipClass] > t ? ships.ships[shipClass] - t : 0, t, true);
    } else {
        const uint32_t away = fleetShips(*this, shipClass);
        drawRow(viewport, 0, shipClass, ships.ships[shipClass], away, away != 0);
    }
}

void drawWaterNodes(WaterNetwork& network, MapView& view) {
    for (auto& node : network.nodes)
        if (node) view.addItem(node.get());
}
