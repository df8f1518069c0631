// The campaign's strategic map, painted from the theatre's geography (data/geo) in the manner
// of a fine engraved map of the 1860s: land washed by state with a stronger ribbon of colour
// inside each border, the sea and the lakes pale with engraved water-lining along the shores,
// blue rivers (the major ones wider), hachured mountains and hills, forests and swamps in
// engraved marks, state borders in fine dashes, the border with Canada in dashes and dots, and
// the railways in black, with cross-ties at full size.
// No names: the game letters its places and states itself.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/graphics/image.h"
#include "tools/kit/art/painter/canvas.h"
#include "tools/kit/art/painter/shapes.h"
#include "tools/kit/geo/terrain_raster.h"

namespace kit::maps {

struct TheatreSources {
    geo::MapProjection projection;
    geo::TerrainSources terrain;        // sea, lakes, rivers and the regions
    std::vector<geo::GeoShape> states;  // one or more rings a state
    std::vector<geo::GeoShape> borders; // the national border, open lines
    std::vector<geo::GeoShape> banks;   // barrier islands too thin for the sea's rings, open lines
    std::vector<geo::GeoShape> railways;   // one rail link a shape, from place to place
};

// projection.txt, sea, lakes, rivers, regions, states, borders and banks of a folder; on a fault,
// false with the file and line in error.
bool readTheatreSources(const std::string& folder, TheatreSources& sources, std::string& error);
// The same, with the rail links of the campaign's railways (data/campaign) between their places.
bool readTheatreSources(const std::string& folder, const std::string& campaignFolder, TheatreSources& sources,
                        std::string& error);

// The one ink the railways are drawn in: nothing else on the map uses it.
constexpr uint8_t RailInk = 208;
// Where the game draws a place at map position (x, y) on a canvas of a scale (canvas pixels a
// map pixel): the centre of the pixel it truncates to, as the map view does.
painter::Pt placePixel(double x, double y, double scale);

// The entries the map is painted in: the parchment ramp, the pale earths, the field greens, the
// light slates and the picture ramps (free outside a battle); the water's blues (the sky and
// water ramps) only on water, rivers and swamps. Never the colours the game draws its places,
// state names, formations and orders in over the map.
const painter::IndexSet& mapColours();

// Paints the map over the whole canvas, scaled so that the projection's map fills it: the
// full-size map on a 2400 x 1700 canvas, the whole map at one fifth on 480 x 340. Every size
// of line and mark is chosen for the scale, from the same shapes.
void paintTheatreMap(painter::Canvas& c, const TheatreSources& sources);
// The same with the states' washes chosen by name (0 straw, 1 sage, 2 apricot, 3 pale blue,
// 4 dove grey); states not named keep the hue the map gives them.
using StateHues = std::map<std::string, uint8_t>;
void paintTheatreMap(painter::Canvas& c, const TheatreSources& sources, const StateHues& hues);
// The hues the campaign's maps give the states, which no two neighbours share.
StateHues stateHueTable(const TheatreSources& sources);

// "art\maps\bigmap": the whole map at one fifth in the top-left 480 x 340 of a 486 x 350
// picture, the rest the map's margin.
constexpr int WholeMapWidth = 486, WholeMapHeight = 350, WholeMapShrink = 5;
void paintWholeMap(Image& image, const painter::Palette& palette, const TheatreSources& sources);

} // namespace kit::maps
