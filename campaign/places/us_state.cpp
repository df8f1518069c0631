#include "campaign/places/us_state.h"

#include "campaign/screens/map_view.h"
#include "framework/graphics/font.h"
#include "framework/graphics/viewport.h"

void UsState::draw(MapView* view, Viewport& viewport, Point screen) {
    if (!view->staticPass) return;
    const bool detail = view->mode == MapDetailView;
    const std::string& text = !detail && !shortName.empty() ? shortName : name;
    TextStyle style(&viewport, detail ? StateFontDetail : StateFontWhole);
    if (!style.font || text.empty()) return;
    style.colour = StateLabelColour;
    style.flags = TextTransparent;
    style.setPen(Point(screen.x - style.font->textWidth(text.c_str()) / 2, screen.y - style.font->height / 2));
    style.drawText(text.c_str());
}

int8_t UsState::mapLayer(MapView* view) { return view->staticPass ? MapLayerBottom : MapLayerHidden; }
