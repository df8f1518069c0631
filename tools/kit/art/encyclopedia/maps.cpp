/*
 * Reads the encyclopedia's six map sheets and paints each one as a 640×480 page. readMapSources
 * loads the theatre geography, the extra western shapes and the campaign tables. It then parses
 * maps.txt, where a map line opens a sheet and the following place, site, battle and route lines
 * add to it. paintMap fits a projection to the sheet's window and lays down paper, state washes,
 * railways, routes and site marks. It then draws the names that mapLabels places through
 * layOutLabels, followed by the neat line, compass, scale, title and key. mapLabels and paintMap
 * each call fit, so names and marks line up as long as both use the same sheet.
 */
#include "tools/kit/art/encyclopedia/maps.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "framework/graphics/font.h"
#include "framework/graphics/viewport.h"
#include "tools/kit/art/encyclopedia/look.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/painter/shapes.h"
#include "tools/kit/geo/geo_shapes.h"
#include "tools/kit/geo/map_projection.h"
#include "tools/kit/theatre/source_table.h"

namespace kit::encyclopedia_art {

using namespace painter;
using theatre_text::SourceLine;

// n 0 to 4 gives map_01 to map_05, and n 5 gives map_00. readMapSources compares each map line's
// file against this, so the order of the lines is fixed.
std::string mapFile(int n) { return n == 5 ? "map_00" : "map_0" + std::to_string(n + 1); }

namespace {

// A missing field means right (0). The codes match LabelWish::where.
int alignOf(const SourceLine& line, size_t field) {
    if (line.fields.size() <= field) return 0;
    const std::string& w = line.fields[field];
    if (w == "right") return 0;
    if (w == "left") return 1;
    if (w == "above") return 2;
    if (w == "below") return 3;
    line.fail("where a name goes: right, left, above or below, not \"" + w + "\"");
}

// Side codes: 1 for usa, 2 for csa, and 0 for none where allowed. paintMap colours side 1 Union
// blue, side 2 rebel red, and anything else ink.
int sideWord(const SourceLine& line, const std::string& w, bool noneAllowed) {
    if (w == "usa") return 1;
    if (w == "csa") return 2;
    if (noneAllowed && w == "none") return 0;
    line.fail("a side is usa or csa" + std::string(noneAllowed ? " (or none)" : "") + ", not \"" + w + "\"");
}

} // namespace

bool readMapSources(const std::string& folder, MapSources& out, std::string& error) {
    if (!maps::readTheatreSources(folder + "/geo", out.geography, error)) return false;
    // The land past data/geo's west edge: a sheet's window may reach beyond it.
    for (geo::GeoShape& s : geo::readGeoShapes(folder + "/encyclopedia/west.txt", {{"state", "river"}, 2}, error)) {
        if (s.kind == "state" && s.points.size() < 3) error = folder + "/encyclopedia/west.txt:" + std::to_string(s.line) + ": a state's ring needs three points or more";
        // A western shape whose name matches a state already read is still appended, but it is not
        // listed in westStates.
        bool known = std::any_of(out.geography.states.begin(), out.geography.states.end(), [&](const geo::GeoShape& g) { return g.name == s.name; });
        // States listed here get a hue chosen by paintMap, from the hues of their neighbours.
        if (s.kind == "state" && !known) out.westStates.push_back(s.name);
        (s.kind == "state" ? out.geography.states : out.geography.terrain.rivers).push_back(std::move(s));
    }
    if (!error.empty()) return false;
    out.theatre = kit::readTheatreSources(folder + "/campaign", error);
    if (!error.empty()) return false;
    // Any SourceError thrown while parsing becomes the error string and a false return.
    try {
        MapSheet* sheet = nullptr;
        const std::string path = folder + "/encyclopedia/maps.txt";
        for (const SourceLine& line : theatre_text::readSourceLines(path)) {
            const std::string& what = line.fields[0];
            if (what == "map") {
                line.expectFields(8, 10, "map | FILE | TITLE | SUBTITLE | NORTH | SOUTH | WEST | EAST [| railways] [| by side]");
                // The k-th map line must name mapFile(k): the third must be map_03, and the sixth
                // map_00.
                if (line.fields[1] != mapFile(int(out.sheets.size()))) line.fail("the maps come in the table's order: " + mapFile(int(out.sheets.size())) + " next");
                MapSheet s;
                s.title = line.fields[2];
                s.subtitle = line.fields[3];
                s.north = theatre_text::parseDegrees(line, line.fields[4], 90, "north");
                s.south = theatre_text::parseDegrees(line, line.fields[5], 90, "south");
                s.west = theatre_text::parseDegrees(line, line.fields[6], 180, "west");
                s.east = theatre_text::parseDegrees(line, line.fields[7], 180, "east");
                // Equal bounds are rejected as well, since they would give a window with no height
                // or no width.
                if (s.north <= s.south || s.east <= s.west) line.fail("the window's north must lie above its south and its east right of its west");
                // The optional words may come in either order.
                for (size_t k = 8; k < line.fields.size(); ++k) {
                    if (line.fields[k] == "railways") s.railways = true;
                    else if (line.fields[k] == "by side") s.bySide = true;
                    else line.fail("unknown word \"" + line.fields[k] + "\"");
                }
                out.sheets.push_back(s);
                // The pointer is refreshed after every push_back, because the push may move the
                // sheets.
                sheet = &out.sheets.back();
                continue;
            }
            // Every other kind of line belongs to the last sheet opened.
            if (!sheet) line.fail("a map line must come first");
            if (what == "place") {
                line.expectFields(2, 3, "place | NAME [| WHERE]");
                int id = out.theatre.placeIndex(line.fields[1]);
                if (id < 0) line.fail("no place \"" + line.fields[1] + "\" in places.txt");
                const PlaceSource& p = out.theatre.places[size_t(id)];
                // A place takes its position from places.txt and keeps only whether it is a fort.
                // Whether it is a capital is looked up again by name when painting.
                sheet->sites.push_back({line.fields[1], p.latitude, p.longitude, p.kind == PlaceKind::Fort ? MapSite::Fort : MapSite::Place, "", 0, alignOf(line, 2)});
            } else if (what == "site") {
                line.expectFields(4, 5, "site | NAME | LATITUDE | LONGITUDE [| WHERE]");
                sheet->sites.push_back({line.fields[1], theatre_text::parseDegrees(line, line.fields[2], 90, "latitude"),
                                        theatre_text::parseDegrees(line, line.fields[3], 180, "longitude"), MapSite::Place, "", 0, alignOf(line, 4)});
            } else if (what == "battle") {
                line.expectFields(7, 7, "battle | NAME | LATITUDE | LONGITUDE | WHEN | VICTOR | WHERE");
                sheet->sites.push_back({line.fields[1], theatre_text::parseDegrees(line, line.fields[2], 90, "latitude"),
                                        theatre_text::parseDegrees(line, line.fields[3], 180, "longitude"), MapSite::Battle, line.fields[4],
                                        sideWord(line, line.fields[5], true), alignOf(line, 6)});
            } else if (what == "route") {
                line.expectFields(4, 5, "route | SIDE | NAME | LAT,LON LAT,LON ... [| dashed]");
                MapRoute r;
                r.side = sideWord(line, line.fields[1], false);
                r.name = line.fields[2];
                // The fourth field holds whitespace-separated pairs, each split at its first comma
                // into latitude and longitude.
                std::istringstream in(line.fields[3]);
                for (std::string pair; in >> pair;) {
                    size_t comma = pair.find(',');
                    if (comma == std::string::npos) line.fail("a route's points are LATITUDE,LONGITUDE, not \"" + pair + "\"");
                    r.points.push_back({theatre_text::parseDegrees(line, pair.substr(0, comma), 90, "latitude"),
                                        theatre_text::parseDegrees(line, pair.substr(comma + 1), 180, "longitude")});
                }
                // The two-point minimum matters later: mapLabels reads the middle pair of points
                // and arrowLine reads the last two.
                if (r.points.size() < 2) line.fail("a route needs two points or more");
                if (line.fields.size() > 4) {
                    if (line.fields[4] != "dashed") line.fail("unknown word \"" + line.fields[4] + "\"");
                    r.dashed = true;
                }
                sheet->routes.push_back(r);
            } else if (what == "border") {
                line.expectFields(2, 2, "border | STATE");
                if (out.theatre.stateIndex(line.fields[1]) < 0) line.fail("no state \"" + line.fields[1] + "\" in states.txt");
                // Border states are gathered across all sheets, not per sheet.
                out.border.push_back(line.fields[1]);
            } else {
                line.fail("unknown line \"" + what + "\"");
            }
        }
        if (out.sheets.size() != MapCount) throw theatre_text::SourceError(path + ": " + std::to_string(out.sheets.size()) + " maps, not 6");
    } catch (const theatre_text::SourceError& e) {
        error = e.what();
        return false;
    }
    return true;
}

namespace {

// The map proper. The neat line takes the five pixels round it, and the title and key take the
// foot of the page below it.
const Box MapArea{14, 14, 612, 414};
constexpr uint8_t UnionBlue = 58, RebelRed = 20, Paper = 30;

// Text at its top-left corner, ringed with the paper's colour so it reads over the map.
void textAt(Image& image, Box clip, int lx, int ly, int font, uint8_t colour, const std::string& text) {
    Viewport v(&image, clip);
    for (int pass = 0; pass < 2; ++pass)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (pass == 0 && dx == 0 && dy == 0) continue;
                if (pass == 1 && (dx || dy)) continue;
                TextStyle st(&v, font);
                st.colour = pass == 0 ? Paper : colour;
                st.flags = TextTransparent;
                st.setPen(Point(lx - clip.x + dx, ly - clip.y + dy));
                st.drawText(text.c_str());
            }
}

// Text at a point, aligned by where (0 right, 1 left, 2 above, 3 below): the sheet's furniture.
void label(Image& image, Box clip, double x, double y, int font, uint8_t colour, const std::string& text, int where, int gap = 5) {
    // The text's top-left corner is derived from where. For 0 the left edge is gap px right of x,
    // and the text is centred on y. For 3 the top is gap − 1 px below y.
    Font* f = fontSet->font(font);
    int w = f->textWidth(text.c_str()), h = f->height;
    int lx = where == 0 ? int(x) + gap : where == 1 ? int(x) - gap - w : int(x) - w / 2;
    int ly = where == 2 ? int(y) - gap - h : where == 3 ? int(y) + gap - 1 : int(y) - h / 2;
    textAt(image, clip, lx, ly, font, colour, text);
}

// Cut only when the name holds ", " and ends in a full stop: "Richmond, Va." becomes "Richmond". A
// name without a comma is unchanged, and so is one not ending in '.'.
std::string shortName(std::string name) {
    // "Springfield, Mo." reads "Springfield" on a map of Missouri.
    size_t comma = name.find(", ");
    if (comma != std::string::npos && name.back() == '.') name.erase(comma);
    return name;
}

struct SheetProjection {
    geo::MapProjection projection;
    // projectPixels gives coordinates within the map area; adding the area's origin makes them
    // page coordinates.
    Pt at(double lat, double lon) const {
        geo::XY p = geo::projectPixels(projection, {lat, lon});
        return {p.x + MapArea.x, p.y + MapArea.y};
    }
};

// Samples a 9×9 grid of the window in projected metres. y0 keeps the largest projected y and y1
// the smallest. Sampling the whole grid, not just the corners, catches extremes that fall along
// the edges.
SheetProjection fit(const geo::MapProjection& base, const MapSheet& s) {
    // The window's projected bounds, fitted into the map area and centred there.
    double x0 = 1e18, y0 = -1e18, x1 = -1e18, y1 = 1e18;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            double lat = s.south + (s.north - s.south) * i / 8, lon = s.west + (s.east - s.west) * j / 8;
            geo::XY m = geo::projectMetres(base, {lat, lon});
            x0 = std::min(x0, m.x), x1 = std::max(x1, m.x), y0 = std::max(y0, m.y), y1 = std::min(y1, m.y);
        }
    SheetProjection out{base};
    // The larger of the two scales fits the whole window. A window 1,224 km by 414 km gives
    // max(2000, 1000) = 2000 m per pixel: the width fills the area and the height is centred.
    double mpp = std::max((x1 - x0) / MapArea.w, (y0 - y1) / MapArea.h);
    out.projection.metresPerPixel = mpp;
    out.projection.mapOrigin = {(x0 + x1) / 2 - mpp * MapArea.w / 2, (y0 + y1) / 2 + mpp * MapArea.h / 2};
    out.projection.width = MapArea.w;
    out.projection.height = MapArea.h;
    return out;
}

// Each blade is stroked 2.6 px wide in paper, then 1.3 px in ink, so the mark stands out over any
// wash. A short crossguard is added near the hilt.
void swords(Canvas& c, Pt p, uint8_t ink) {
    // Crossed sabres, the mark of a battle.
    for (int side : {-1, 1}) {
        stroke(c, {{p.x - side * 5, p.y + 5}, {p.x + side * 5, p.y - 5}}, 2.6, solid(Paper));
        stroke(c, {{p.x - side * 5, p.y + 5}, {p.x + side * 5, p.y - 5}}, 1.3, solid(ink));
        stroke(c, {{p.x - side * 5 - 2, p.y + 3}, {p.x - side * 5 + 2, p.y + 7}}, 1.1, solid(ink));
    }
}

// Dashes are 6 px long and start every 10 px. carry keeps the spacing going from one segment into
// the next.
void arrowLine(Canvas& c, const std::vector<Pt>& pts, uint8_t ink, bool dashed) {
    Brush b = solid(ink);
    if (dashed) {
        double carry = 0;
        for (size_t k = 0; k + 1 < pts.size(); ++k) {
            Pt a = pts[k], d = pts[k + 1];
            double len = std::hypot(d.x - a.x, d.y - a.y);
            for (double t = carry; t < len; t += 10) {
                double e = std::min(len, t + 6);
                stroke(c, {{a.x + (d.x - a.x) * t / len, a.y + (d.y - a.y) * t / len}, {a.x + (d.x - a.x) * e / len, a.y + (d.y - a.y) * e / len}}, 2.6, b);
                carry = t + 10 - len;
            }
        }
    } else {
        Ring r(pts.begin(), pts.end());
        stroke(c, smooth(r, 6), 3, b);
    }
    // The arrowhead at the end.
    Pt e = pts.back(), p = pts[pts.size() - 2];
    // The direction of the last segment. The 1e-6 floor avoids dividing by zero when the last two
    // points coincide.
    double dx = e.x - p.x, dy = e.y - p.y, l = std::max(1e-6, std::hypot(dx, dy));
    dx /= l, dy /= l;
    // The tip lies 4 px past the end point, and the base lies 7 px back from it and 12 px across.
    Ring head{{e.x + dx * 4, e.y + dy * 4}, {e.x - dx * 7 - dy * 6, e.y - dy * 7 + dx * 6}, {e.x - dx * 7 + dy * 6, e.y - dy * 7 - dx * 6}};
    fill(c, head, b);
}

} // namespace

namespace {

// Looked up by name in places.txt, so a name from a site line that is not listed there is never a
// capital.
bool isCapital(const MapSources& src, const MapSite& s) {
    int id = src.theatre.placeIndex(s.name);
    return id >= 0 && src.theatre.places[size_t(id)].kind == PlaceKind::Capital;
}

// The compass and the scale of miles, which no name may cover.
std::vector<LabelRect> furniture() {
    // The compass's 44×48 box in the upper right and the scale's 190×26 box in the lower left,
    // where paintMap draws them.
    return {{MapArea.x + MapArea.w - 44, MapArea.y, 44, 48}, {MapArea.x, MapArea.y + MapArea.h - 26, 190, 26}};
}

} // namespace

// The layout area, inset 2 px from the map area.
LabelRect mapFrame() { return {MapArea.x + 2, MapArea.y + 2, MapArea.w - 4, MapArea.h - 4}; }

// wish() appends to labels and wishes together, so placed[i] belongs to labels[i]. The order of
// the calls sets each name's priority in the layout.
std::vector<MapLabel> mapLabels(const MapSources& src, int n) {
    const MapSheet& sheet = src.sheets[size_t(n)];
    const SheetProjection sp = fit(src.geography.projection, sheet);
    std::vector<MapLabel> labels;
    std::vector<LabelWish> wishes;
    std::vector<LabelRect> marks = furniture();
    // The +2 and +1 leave room for the one-pixel halo that textAt draws.
    auto size = [](int font, const std::string& text) {
        return std::pair{fontSet->font(font)->textWidth(text.c_str()) + 2, fontSet->font(font)->height + 1};
    };
    auto wish = [&](MapLabel l, int where, int gap) {
        auto [w, h] = size(l.font, l.text);
        if (!l.second.empty()) {
            auto [w2, h2] = size(l.secondFont, l.second);
            // A two-line label takes the wider line's width and the sum of the heights less 2:
            // lines of 12 and 10 px give 20.
            w = std::max(w, w2), h += h2 - 2;
        }
        wishes.push_back({l.x, l.y, w, h, where, gap});
        labels.push_back(std::move(l));
    };
    // Battles first, then places, the routes' names, and last the states' names.
    for (int pass = 0; pass < 2; ++pass)
        for (const MapSite& s : sheet.sites) {
            // Pass 0 takes battles only and pass 1 every other site, so battles outrank places.
            if ((s.kind == MapSite::Battle) != (pass == 0)) continue;
            Pt p = sp.at(s.latitude, s.longitude);
            MapLabel l;
            l.x = p.x, l.y = p.y, l.colour = Ink;
            if (s.kind == MapSite::Battle) {
                l.text = s.name, l.font = 7, l.second = s.date, l.secondColour = Sepia;
                // A 15×15 box round a battle's swords, or 9×9 round a place's dot, keeps other
                // names off the marks.
                marks.push_back({int(p.x) - 7, int(p.y) - 7, 15, 15});
                wish(l, s.align, 8);
            } else {
                l.text = shortName(s.name), l.font = isCapital(src, s) ? 7 : 6;
                marks.push_back({int(p.x) - 4, int(p.y) - 4, 9, 9});
                wish(l, s.align, 5);
            }
        }
    for (const MapRoute& r : sheet.routes) {
        // The midpoint of the middle segment: with five points it lies between points 1 and 2, and
        // with two between points 0 and 1.
        auto [lat, lon] = r.points[r.points.size() / 2];
        auto [lat0, lon0] = r.points[r.points.size() / 2 - 1];
        Pt p = sp.at((lat + lat0) / 2, (lon + lon0) / 2);
        MapLabel l;
        l.x = p.x, l.y = p.y, l.text = r.name, l.colour = r.side == 1 ? UnionBlue : RebelRed;
        wish(l, 0, 10);
    }
    if (sheet.bySide)
        for (const StateSource& s : src.theatre.states) {
            if (!s.onMap) continue;
            Pt p = sp.at(s.latitude, s.longitude);
            // A state's name is skipped when its point lies within 20 px of the area's left or
            // right side, or within 8 px of its top or bottom.
            if (p.x < MapArea.x + 20 || p.y < MapArea.y + 8 || p.x > MapArea.x + MapArea.w - 20 || p.y > MapArea.y + MapArea.h - 8) continue;
            MapLabel l;
            l.x = p.x, l.y = p.y, l.text = s.shortName.empty() ? s.name : s.shortName, l.font = 5, l.colour = Umber;
            // Above, with gap −4: the box's bottom sits 4 px below the point, so the name covers
            // its own point.
            wish(l, 2, -4);
        }
    const std::vector<LabelPlace> placed = layOutLabels(wishes, mapFrame(), marks);
    for (size_t i = 0; i < labels.size(); ++i) labels[i].place = placed[i];
    return labels;
}

void paintMap(Image& image, const Palette& palette, const MapSources& src, int n) {
    // Seed 300 + n gives each sheet its own paper; age 0.7 browns it less than the full default.
    image.resize(640, 480);
    Canvas all(image, palette);
    const MapSheet& sheet = src.sheets[size_t(n)];
    paper(all, Box(0, 0, 640, 480), 300u + unsigned(n), 0.7);
    const SheetProjection sp = fit(src.geography.projection, sheet);
    // A copy of the geography with the fitted projection, so the theatre painter draws just this
    // sheet's window.
    maps::TheatreSources geography = src.geography;
    geography.projection = sp.projection;
    // The states' washes: as on the campaign's map, or by side in 1861.
    maps::StateHues hues = maps::stateHueTable(src.geography);
    // The whole-map raster the table comes from ends at the theatre's edge: a territory wholly
    // west of it takes the first hue that none of the states it shares a point with has.
    for (const std::string& name : src.westStates) {
        // Indexed by hue 0 to 4. A territory takes the first of hues 0 to 3 that no neighbour has,
        // or 4 when all four are taken. If its neighbours hold 0 and 2, it gets 1.
        bool used[5] = {};
        for (const geo::GeoShape& a : src.geography.states)
            for (const geo::GeoShape& b : src.geography.states) {
                if (a.name != name || b.name == name || !hues.count(b.name)) continue;
                bool meets = false;
                for (const geo::LatLon& p : a.points)
                    for (const geo::LatLon& q : b.points) meets = meets || (std::abs(p.lat - q.lat) < 1e-4 && std::abs(p.lon - q.lon) < 1e-4);
                if (meets && hues[b.name] < 5) used[hues[b.name]] = true;
            }
        uint8_t hue = 0;
        while (hue < 4 && used[hue]) ++hue;
        hues[name] = hue;
    }
    if (sheet.bySide) {
        for (auto& [name, hue] : hues) {
            int id = src.theatre.stateIndex(name);
            uint8_t owner = id >= 0 ? src.theatre.states[size_t(id)].owner : 0;
            bool border = std::find(src.border.begin(), src.border.end(), name) != src.border.end();
            // Hue 1 for names not in states.txt, 0 for border states and unowned ones, 4 for the
            // Confederacy's states, and 3 for the rest.
            hue = id < 0 ? 1 : border || owner == OwnerNone ? 0 : owner == OwnerCsa ? 4 : 3;
        }
    }
    Canvas mapCanvas(image, palette, MapArea);
    maps::paintTheatreMap(mapCanvas, geography, hues);
    const Box clip = MapArea;
    Canvas mc(image, palette, MapArea);
    // sp.at gives page coordinates, but mc's coordinates start at the map area's corner.
    auto local = [&](Pt p) { return Pt{p.x - MapArea.x, p.y - MapArea.y}; };

    if (sheet.railways)
        for (const RailLine& line : src.theatre.railLines) {
            Ring pts;
            // Each rail line is a polyline through its places, in the order listed.
            for (int id : line.places) pts.push_back(local(sp.at(src.theatre.places[size_t(id)].latitude, src.theatre.places[size_t(id)].longitude)));
            stroke(mc, pts, 1.6, solid(Umber));
            for (size_t k = 0; k + 1 < pts.size(); ++k) {
                Pt a = pts[k], b = pts[k + 1];
                double len = std::hypot(b.x - a.x, b.y - a.y);
                // Sets a paper pixel every 6 px along the line, starting 3 px in.
                for (double t = 3; t < len; t += 6) {
                    double x = a.x + (b.x - a.x) * t / len, y = a.y + (b.y - a.y) * t / len;
                    mc.set(int(x), int(y), Paper);
                }
            }
        }
    for (const MapRoute& r : sheet.routes) {
        std::vector<Pt> pts;
        for (auto [lat, lon] : r.points) pts.push_back(local(sp.at(lat, lon)));
        arrowLine(mc, pts, r.side == 1 ? UnionBlue : RebelRed, r.dashed);
    }
    for (const MapSite& s : sheet.sites) {
        Pt q = local(sp.at(s.latitude, s.longitude));
        if (s.kind == MapSite::Battle) {
            swords(mc, q, s.side == 1 ? UnionBlue : s.side == 2 ? RebelRed : Ink);
        } else {
            bool capital = isCapital(src, s);
            softDisc(mc, q.x, q.y, capital ? 4 : 3.2, 0.6, solid(Ink));
            softDisc(mc, q.x, q.y, capital ? 2 : 1.6, 0.5, solid(capital ? RebelRed : Paper));
        }
    }
    // mapLabels fits the same projection again, so its points match the marks drawn above.
    const std::vector<MapLabel> names = mapLabels(src, n);
    for (const MapLabel& l : names) {
        // Leaders are drawn first, so the names and their halos cover the line's end.
        if (!l.place.leader) continue;
        const LabelRect& b = l.place.box;
        // The leader runs from the site to the nearest point of the name's box, found by clamping
        // the site into the box.
        double tx = std::clamp(l.x, double(b.x), double(b.x + b.w)), ty = std::clamp(l.y, double(b.y), double(b.y + b.h));
        stroke(mc, {local({l.x, l.y}), local({tx, ty})}, 0.9, solid(Sepia));
    }
    for (const MapLabel& l : names) {
        const LabelRect& b = l.place.box;
        // Flush towards the point: left-aligned right of it, right-aligned left of it.
        auto x = [&](int w) { return b.x >= int(l.x) ? b.x + 1 : b.x + b.w <= int(l.x) ? b.x + b.w - 1 - w : b.x + (b.w - w) / 2; };
        // The first line is drawn at b.y + 1, inside the padding that size() added. The second
        // line starts one first-font height lower.
        textAt(image, clip, x(fontSet->font(l.font)->textWidth(l.text.c_str())), b.y + 1, l.font, l.colour, l.text);
        if (!l.second.empty())
            textAt(image, clip, x(fontSet->font(l.secondFont)->textWidth(l.second.c_str())), b.y + fontSet->font(l.font)->height,
                   l.secondFont, l.secondColour, l.second);
    }

    // The neat line: an ink rule, a graduated border of alternating bars, an ink rule.
    for (int k = -5; k < 0; ++k) {
        int x0 = MapArea.x + k, y0 = MapArea.y + k, w = MapArea.w - 2 * k, h = MapArea.h - 2 * k;
        for (int x = x0; x < x0 + w; ++x)
            for (int y : {y0, y0 + h - 1}) {
                bool bar = ((x - MapArea.x + 1000) / 24) % 2 == 0;
                all.set(x, y, k == -5 || k == -1 ? Ink : k == -3 && bar ? Ink : Paper);
            }
        for (int y = y0; y < y0 + h; ++y)
            for (int x : {x0, x0 + w - 1}) {
                bool bar = ((y - MapArea.y + 1000) / 24) % 2 == 0;
                all.set(x, y, k == -5 || k == -1 ? Ink : k == -3 && bar ? Ink : Paper);
            }
    }
    // A compass needle in the map's upper right corner and a scale of miles at its foot.
    Pt north{MapArea.x + MapArea.w - 26.0, MapArea.y + 34.0};
    // The needle's right half is filled ink and its left half paper, then the whole outline is
    // stroked.
    fill(all, Ring{{north.x, north.y - 18}, {north.x + 5, north.y}, {north.x, north.y - 4}}, solid(Ink));
    fill(all, Ring{{north.x, north.y - 18}, {north.x - 5, north.y}, {north.x, north.y - 4}}, solid(Paper));
    stroke(all, Ring{{north.x, north.y - 18}, {north.x + 5, north.y}, {north.x, north.y - 4}, {north.x - 5, north.y}}, 0.8, solid(Ink), true);
    label(image, Box(0, 0, 640, 480), north.x, north.y - 18, 7, Ink, "N", 2, 3);
    // Converts metres per pixel to miles per pixel.
    double milesPerPixel = sp.projection.metresPerPixel / 1609.344;
    // Picks 200 miles if 120 px cover more than 200, 100 if they cover more than 100, and 50
    // otherwise. At 2000 m per pixel, 120 px is about 149 miles, so the bar shows 100 miles over
    // about 80.5 px.
    int miles = milesPerPixel * 120 > 200 ? 200 : milesPerPixel * 120 > 100 ? 100 : 50;
    double len = miles / milesPerPixel;
    double sx = MapArea.x + 14, sy = MapArea.y + MapArea.h - 14;
    // Four segments, ink and paper in turn, then an ink outline round all of them.
    for (int k = 0; k < 4; ++k) {
        double a = sx + len * k / 4, b = sx + len * (k + 1) / 4;
        fill(all, Ring{{a, sy - 2}, {b, sy - 2}, {b, sy + 2}, {a, sy + 2}}, solid(k % 2 ? Paper : Ink));
    }
    stroke(all, Ring{{sx, sy - 2}, {sx + len, sy - 2}, {sx + len, sy + 2}, {sx, sy + 2}}, 0.8, solid(Ink), true);
    label(image, Box(0, 0, 640, 480), sx + len, sy, 6, Ink, std::to_string(miles) + " miles", 0, 6);

    // The title and the key along the foot of the sheet.
    // The large face where the title fits, else the middle one.
    int titleFont = fontSet->font(3)->textWidth(sheet.title.c_str()) <= 360 ? 3 : 7;
    letter(image, Box(16, 434, 360, 28), titleFont, Ink, sheet.title);
    letter(image, Box(16, 461, 360, 14), 6, Sepia, sheet.subtitle);
    Box key(392, 436, 232, 38);
    if (sheet.bySide) {
        struct Entry {
            uint8_t hue;
            const char* name;
        } entries[] = {{111, "The Union"}, {220, "The Confederacy"}, {158, "Border slave states"}, {77, "Territories"}};
        for (int k = 0; k < 4; ++k) {
            // Swatches 16×10, laid out two to a row 120 px apart, with rows 18 px apart.
            int x = key.x + (k % 2) * 120, y = key.y + 4 + (k / 2) * 18;
            for (int yy = 0; yy < 10; ++yy)
                for (int xx = 0; xx < 16; ++xx) all.set(x + xx, y + yy, (xx == 0 || yy == 0 || xx == 15 || yy == 9) ? Ink : entries[k].hue);
            label(image, Box(0, 0, 640, 480), x + 16, y + 5, 6, Ink, entries[k].name, 0, 4);
        }
    } else {
        swords(all, {key.x + 8.0, key.y + 8.0}, UnionBlue);
        swords(all, {key.x + 22.0, key.y + 8.0}, RebelRed);
        label(image, Box(0, 0, 640, 480), key.x + 28, key.y + 8, 6, Ink, "Victories: Union, Confederate", 0, 4);
        stroke(all, {{key.x + 2.0, key.y + 24.0}, {key.x + 28.0, key.y + 24.0}}, 3, solid(UnionBlue));
        label(image, Box(0, 0, 640, 480), key.x + 28, key.y + 24, 6, Ink, "Union", 0, 4);
        stroke(all, {{key.x + 72.0, key.y + 24.0}, {key.x + 98.0, key.y + 24.0}}, 3, solid(RebelRed));
        label(image, Box(0, 0, 640, 480), key.x + 98, key.y + 24, 6, Ink, "Confederate", 0, 4);
        if (sheet.railways) {
            stroke(all, {{key.x + 166.0, key.y + 24.0}, {key.x + 190.0, key.y + 24.0}}, 1.6, solid(Umber));
            label(image, Box(0, 0, 640, 480), key.x + 190, key.y + 24, 6, Ink, "Railways", 0, 4);
        }
    }
    // Any pixel left in KeyColour by the painting above becomes ink.
    for (int i = 0; i < 640 * 480; ++i)
        if (image.pixels[i] == KeyColour) image.pixels[i] = Ink;
}

} // namespace kit::encyclopedia_art
