// The theatre's geography as text (data/geo): shapes, each a "> KIND rest" line and then one
// "latitude longitude" line a point (degrees, north and east positive). Blank lines and lines
// starting with '#' are ignored.
#pragma once
#include <string>
#include <vector>

namespace kit::geo {

struct LatLon {
    double lat = 0;
    double lon = 0;
};

struct GeoShape {
    std::string kind;    // the first word after '>'
    std::string name;    // the rest of the line, trimmed (a name, a river's class)
    std::vector<LatLon> points;
    int line = 0;        // of the '>' line, for messages
};

// What a file may hold: its kinds (empty: any) and the fewest points a shape needs (3 for
// rings, 2 for lines).
struct ShapeRules {
    std::vector<std::string> kinds;
    size_t leastPoints = 2;
};

// The shapes of a file; on a fault, empty with "path:line: what" in error.
std::vector<GeoShape> readGeoShapes(const std::string& path, const ShapeRules& rules, std::string& error);
// The same from text already read ("name" stands for the path in messages).
std::vector<GeoShape> parseGeoShapes(const std::string& text, const std::string& name, const ShapeRules& rules,
                                     std::string& error);

// Whether a point lies inside a ring (its points in order, the last joined to the first).
bool ringHolds(const std::vector<LatLon>& ring, const LatLon& at);
// The name of the first state whose rings hold a point an odd number of times ("" for none):
// for states.txt, whose states may have several rings.
std::string stateAt(const std::vector<GeoShape>& states, const LatLon& at);

} // namespace kit::geo
