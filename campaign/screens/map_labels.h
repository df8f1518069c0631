// Where the map's lettering falls: the boxes of the places' squares and names and of the
// states' labels at either scale, and which cities the whole map names. At one fifth the cities
// of the east lie a few pixels apart and their names, each beside its own square, would print
// over each other into a blot; there a name is left out where it would overlap a label already
// lettered or a city's square, the most valuable places lettered first.
#pragma once
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "framework/graphics/rect.h"

class Facility;
class Font;
class MapView;
class UsState;

namespace map_labels {

constexpr int NameDx = 8, NameDy = -6;   // a place's name, from its point
constexpr int PlaceFont = 0, CityDetailFont = 5;

// The box a text covers with its pen (top-left) at a point: the font's height, its width.
Box textBox(const Font& font, const char* text, Point pen);
// Whether two boxes share a pixel.
bool overlap(const Box& a, const Box& b);

// The pixels a text inks, drawn by the game's own text drawer, as offsets into its box.
struct Ink {
    Box box;
    std::vector<Point> pixels;   // screen points
};
Ink inkOf(int font, const char* text, Point pen);
// The pixels of a place's name (nameBox's pixels that its glyphs set).
Ink nameInk(const Facility& place, Point screen, bool detail);

// A place's square with its outline round its point; a plain place only at full size.
Box markBox(const Facility& place, Point screen, bool detail);
// The place's name as the map letters it (font 0, or 5 for a city at full size); nothing (w 0)
// for an unnamed place or a missing font.
Box nameBox(const Facility& place, Point screen, bool detail);
// The text a state's label shows at a scale, and the box it covers centred on its point.
const char* stateLabelText(const UsState& state, bool detail);
Box stateLabelBox(const UsState& state, Point screen, bool detail);

struct Placed {
    const Facility* place;
    Point screen;
};
struct PlacedState {
    const UsState* state;
    Point screen;
};

// The cities whose names the whole map leaves out. The states' labels are lettered first (they
// lie underneath); then the cities' names in turn: selected ones, then by objective value, then
// by production, then in the order given; a name is left out when its ink falls on a state's
// label, on another city's square, or on a name already lettered or the pixel round it (so
// that two names never touch).
std::unordered_set<const Facility*> unnamedOnWholeMap(const std::vector<Placed>& cities,
                                                       const std::vector<PlacedState>& states);

// The same for a view's static items, kept in the view for its cities' drawing.
void planWholeMapNames(MapView& view);

} // namespace map_labels
