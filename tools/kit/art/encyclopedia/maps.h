// The encyclopedia's six maps, painted from the theatre's geography like the campaign's map and
// lettered with the places, battles and routes of data/encyclopedia/maps.txt, each in a
// cartouche-framed sheet: the East, the Mississippi valley, Chattanooga to Atlanta and the sea,
// the coast and the blockade, the Trans-Mississippi, and the states of 1861 by side.
#pragma once
#include <string>
#include <vector>

#include "tools/kit/art/encyclopedia/encyclopedia_art.h"
#include "tools/kit/art/encyclopedia/label_layout.h"
#include "tools/kit/art/maps/theatre_map.h"
#include "tools/kit/theatre/theatre_sources.h"

namespace kit::encyclopedia_art {

constexpr int MapCount = 6;
// "map_01" to "map_05" and "map_00", in the order of the encyclopedia's map table.
std::string mapFile(int n);

struct MapSite {
    std::string name;
    double latitude = 0, longitude = 0;
    enum Kind { Place, Battle, Fort, Label } kind = Place;
    std::string date;     // battles: when
    int side = 0;         // battles: the victor (1, 2, 0 none)
    int align = 0;        // where the name goes: 0 right, 1 left, 2 above, 3 below
};
struct MapRoute {
    std::string name;
    int side = 1;
    bool dashed = false;
    std::vector<std::pair<double, double>> points;   // latitude, longitude
};
struct MapSheet {
    std::string title, subtitle;
    double north = 0, south = 0, west = 0, east = 0;   // the window, degrees
    std::vector<MapSite> sites;
    std::vector<MapRoute> routes;
    bool bySide = false;                                // the states coloured by their side in 1861
    bool railways = false;
};
struct MapSources {
    maps::TheatreSources geography;
    kit::TheatreSources theatre;
    std::vector<MapSheet> sheets;   // in the order of the table
    std::vector<std::string> border;   // slave states that stayed in the Union
    std::vector<std::string> westStates;   // territories only west.txt draws, in its order
};
// data/geo, data/campaign and data/encyclopedia/maps.txt under the sources folder.
bool readMapSources(const std::string& sourcesFolder, MapSources& sources, std::string& error);
void paintMap(Image& image, const Palette& palette, const MapSources& sources, int n);

// A name on a sheet where the layout put it: a battle's date is a second line under its name.
struct MapLabel {
    std::string text, second;
    int font = 6, secondFont = 6;
    uint8_t colour = 0, secondColour = 0;
    double x = 0, y = 0;   // the point it names
    LabelPlace place;
};
// The names of sheet n (fonts from fontSet), laid out in the map's frame.
std::vector<MapLabel> mapLabels(const MapSources& sources, int n);
// The frame the map is drawn in on its 640 x 480 sheet.
LabelRect mapFrame();

} // namespace kit::encyclopedia_art
