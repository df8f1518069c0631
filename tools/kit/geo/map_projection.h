// The campaign map's projection: Lambert conformal conic on an ellipsoid (as gmt's -Jl with
// -C -F computes it, in metres from the projection's origin), then an affine step to the
// pixels of the 2400 x 1700 full-size map, whose pixels are the game's map units. The
// parameters are those of data/geo/projection.txt.
#pragma once
#include <string>
#include <vector>

#include "tools/kit/geo/geo_shapes.h"

namespace kit::geo {

struct XY {
    double x = 0;
    double y = 0;
};

// A point gmt projected, kept in projection.txt to check ours against.
struct ProjectionCheck {
    LatLon at;
    XY metres;
};

struct MapProjection {
    double semiMajor = 6378137;          // metres
    double inverseFlattening = 298.257223563;
    double lon0 = -85, lat0 = 35;        // the projection's origin
    double parallel1 = 31, parallel2 = 41;
    XY mapOrigin{-1140000, 920000};      // metres at the map's top-left corner
    double metresPerPixel = 950;
    int width = 2400, height = 1700;     // map pixels
    std::vector<ProjectionCheck> checks;
};

// On a fault, false with "path:line: what" in error.
bool readProjection(const std::string& path, MapProjection& projection, std::string& error);
bool parseProjection(const std::string& text, const std::string& name, MapProjection& projection, std::string& error);

// Metres east and north of the origin.
XY projectMetres(const MapProjection& projection, const LatLon& at);
// Map pixels (map units): x to the east, y to the south, (0, 0) the map's top-left corner.
XY projectPixels(const MapProjection& projection, const LatLon& at);
XY metresToPixels(const MapProjection& projection, const XY& metres);

} // namespace kit::geo
