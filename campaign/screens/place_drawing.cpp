// The places and states on the map view: their drawing slots.
#include "campaign/places/facility.h"
#include "campaign/places/us_state.h"
#include "campaign/screens/map_labels.h"
#include "campaign/screens/map_view.h"
#include "framework/core/error.h"
#include "framework/graphics/font.h"
#include "framework/graphics/viewport.h"

namespace {

constexpr uint8_t HighlightColour = 255;
constexpr uint8_t LabelColour = 240;
constexpr uint8_t CityOutlineColour = 1;
using map_labels::CityDetailFont;
using map_labels::PlaceFont;
constexpr int LabelDx = map_labels::NameDx, LabelDy = map_labels::NameDy;

// The place's name beside it, in white when highlighted.
void drawLabel(const Facility& place, Viewport& viewport, Point screen, int font, bool highlighted) {
    TextStyle style(&viewport, font);
    style.colour = highlighted ? HighlightColour : LabelColour;
    style.flags = TextTransparent;
    style.setPen(Point(screen.x + LabelDx, screen.y + LabelDy));
    style.drawText(place.placeName.c_str());
}

// A filled square of side 2r + 1 round the point and its outline one pixel further out.
void drawMark(Viewport& viewport, Point screen, int r, uint8_t fill, uint8_t outline) {
    viewport.fillRect(screen.x - r, screen.y - r, 2 * r + 1, 2 * r + 1, fill);
    viewport.rectangle(screen.x - r - 1, screen.y - r - 1, 2 * r + 3, 2 * r + 3, outline);
}

// Highlighted only in the overlay pass.
bool highlighted(const Facility& place, const MapView* view) { return !view->staticPass && place.selected(); }

} // namespace

// --- Facility ----------------------------------------------------------------------------------

void Facility::draw(MapView* view, Viewport& viewport, Point screen) {
    if (view->mode != MapDetailView) return;
    if (isCity()) throw Error::format("Facility::draw(CITY) should be using City::draw()");
    const bool lit = highlighted(*this, view);
    drawMark(viewport, screen, 1, sideColour(owner()), lit ? HighlightColour : LabelColour);
    if ((lit || view->staticPass) && hasName()) drawLabel(*this, viewport, screen, PlaceFont, lit);
}

int8_t Facility::mapLayer(MapView* view) {
    if (!hasName()) return MapLayerHidden;
    if (!view->staticPass && selected()) return MapLayerTop;
    return view->mode == MapDetailView ? 8 : MapLayerHidden;
}

// --- City --------------------------------------------------------------------------------------

void City::draw(MapView* view, Viewport& viewport, Point screen) {
    const bool lit = highlighted(*this, view);
    const bool detail = view->mode == MapDetailView;
    drawMark(viewport, screen, detail ? 2 : 1, sideColour(owner()), lit ? HighlightColour : CityOutlineColour);
    // The whole map leaves out a name that would print over another label.
    const bool crowded = !detail && view->staticPass && view->unnamedCities.count(this);
    if ((lit || view->staticPass) && hasName() && !crowded)
        drawLabel(*this, viewport, screen, detail ? CityDetailFont : PlaceFont, lit);
}

int8_t City::mapLayer(MapView* view) { return !view->staticPass && selected() ? MapLayerTop : 7; }

// --- UsState -----------------------------------------------------------------------------------

void UsState::draw(MapView* view, Viewport& viewport, Point at) {
    if (!view->staticPass) return;
    const bool detail = view->mode == MapDetailView;
    const Point screen = labelScreen(*view, at);
    const std::string& text = !detail && !shortName.empty() ? shortName : name;
    TextStyle style(&viewport, detail ? StateFontDetail : StateFontWhole);
    if (!style.font || text.empty()) return;
    style.colour = StateLabelColour;
    style.flags = TextTransparent;
    style.setPen(Point(screen.x - style.font->textWidth(text.c_str()) / 2, screen.y - style.font->height / 2));
    style.drawText(text.c_str());
}

Point UsState::labelScreen(const MapView& view, Point screen) const {
    if (!hasLabelPoints) return screen;
    const Point from = view.mapToScreen(position), to = view.mapToScreen(labelAt(view.mode == MapWholeView));
    return Point(screen.x + to.x - from.x, screen.y + to.y - from.y);
}

int8_t UsState::mapLayer(MapView* view) { return view->staticPass ? MapLayerBottom : MapLayerHidden; }
