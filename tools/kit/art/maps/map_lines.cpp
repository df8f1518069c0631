// The map's lines: shores and lakes in a firm blue line, rivers (the major ones wider), state
// borders in fine dashes drawn once for the two states they part, the border with Canada in
// dashes and dots, and the neat line round the map.
#include <algorithm>
#include <cmath>

#include "tools/kit/art/maps/map_layers.h"
#include "tools/kit/art/painter/noise.h"

namespace kit::maps::detail {

namespace {

constexpr uint8_t Shore = 181, StateBorder = 227, NationalBorder = 225, NeatLine = 162;

// Cuts a line into dashes: on pixels drawn, off pixels left, then the next of the pattern.
std::vector<Ring> dashes(const Ring& line, const std::vector<double>& pattern) {
    std::vector<Ring> out;
    size_t k = 0;
    double left = pattern[0];
    bool on = true;
    Ring current;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        Pt a = line[i];
        const Pt b = line[i + 1];
        double seg = std::hypot(b.x - a.x, b.y - a.y);
        while (seg > 0) {
            const double step = std::min(seg, left);
            const Pt p{a.x + (b.x - a.x) * step / seg, a.y + (b.y - a.y) * step / seg};
            if (on) {
                if (current.empty()) current.push_back(a);
                current.push_back(p);
            }
            left -= step;
            seg -= step;
            a = p;
            if (left <= 1e-9) {
                if (on && !current.empty()) out.push_back(std::move(current));
                current.clear();
                k = (k + 1) % pattern.size();
                left = pattern[k];
                on = (k % 2) == 0;
            }
        }
    }
    if (on && current.size() > 1) out.push_back(std::move(current));
    return out;
}

void dashed(painter::Canvas& c, const Ring& line, const std::vector<double>& pattern, double width, uint8_t ink) {
    for (const Ring& d : dashes(line, pattern)) painter::stroke(c, d, width, painter::solid(ink));
}

// The runs of a ring that do not lie along the edge of the map (where the shapes were cut).
std::vector<Ring> offEdge(const Ring& ring, int w, int h, bool closed) {
    auto onEdge = [&](Pt a, Pt b) {
        const double m = 0.6;
        return (a.x <= m && b.x <= m) || (a.y <= m && b.y <= m) || (a.x >= w - m && b.x >= w - m) ||
               (a.y >= h - m && b.y >= h - m);
    };
    std::vector<Ring> runs;
    Ring run;
    const size_t n = ring.size(), segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        const Pt a = ring[i], b = ring[(i + 1) % n];
        if (onEdge(a, b)) {
            if (run.size() > 1) runs.push_back(run);
            run.clear();
            continue;
        }
        if (run.empty()) run.push_back(a);
        run.push_back(b);
    }
    if (run.size() > 1) runs.push_back(run);
    return runs;
}

// A river drawn by hand has a point every few miles: it runs as a smooth curve through them,
// wandering a little to either side as a river meanders. Dense lines are left as surveyed.
Ring course(const Ring& line, double scale) {
    double length = 0;
    for (size_t i = 0; i + 1 < line.size(); ++i) length += std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
    const double step = line.size() > 1 ? length / double(line.size() - 1) : 0;
    if (line.size() < 3 || step < 4 * scale) return line;
    Ring out = painter::smooth(line, int(std::ceil(step / 1.5)));
    const double swing = 1.1 * scale, wave = 1 / (7 * scale);
    const Ring smooth = out;
    double along = 0;
    for (size_t i = 1; i + 1 < out.size(); ++i) {
        const Pt a = smooth[i - 1], b = smooth[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, d = std::hypot(dx, dy);
        along += std::hypot(smooth[i].x - a.x, smooth[i].y - a.y);
        if (d <= 0) continue;
        const double off = swing * (2 * painter::fractalNoise(along * wave, 0.5, 71, 2) - 1);
        out[i].x += -dy / d * off, out[i].y += dx / d * off;
    }
    return out;
}

} // namespace

void paintLines(painter::Canvas& c, const MapLayers& l, const TheatreSources& sources) {
    const bool fine = l.scale > 0.5;
    const geo::MapProjection& pr = sources.projection;

    // Rivers, the small ones first so that the great ones lie over them where they meet.
    struct RiverStyle {
        const char* rank;
        double width;
        uint8_t ink;
    };
    const RiverStyle fineRivers[] = {{"3", 1.15, 185}, {"2", 1.6, 183}, {"1", 2.4, 182}};
    const RiverStyle wholeRivers[] = {{"2", 0.6, 185}, {"1", 1.0, 183}};
    const std::vector<Ring> rivers = project(pr, sources.terrain.rivers, l.scale);
    for (const RiverStyle& st : fine ? std::vector<RiverStyle>(std::begin(fineRivers), std::end(fineRivers))
                                     : std::vector<RiverStyle>(std::begin(wholeRivers), std::end(wholeRivers)))
        for (size_t i = 0; i < rivers.size(); ++i)
            if (sources.terrain.rivers[i].name == st.rank) painter::stroke(c, course(rivers[i], l.scale), st.width, painter::solid(st.ink));

    // Shores of the sea and the lakes; the sea's rings keep scraps of the barrier islands, whose
    // shores would fleck the islands' strips, so those are kept as the ground painted them.
    std::vector<std::pair<size_t, uint8_t>> banks;
    for (int y = 0; y < l.h; ++y)
        for (int x = 0; x < l.w; ++x)
            if (l.bank[l.at(x, y)]) banks.push_back({l.at(x, y), c.at(x, y)});
    const double shore = fine ? 0.9 : 0.6;
    for (const std::vector<geo::GeoShape>* water : {&sources.terrain.sea, &sources.terrain.lakes})
        for (const Ring& ring : project(pr, *water, l.scale))
            for (const Ring& run : offEdge(ring, l.w, l.h, true)) painter::stroke(c, run, shore, painter::solid(Shore));
    for (auto [at, ground] : banks) c.set(int(at % l.w), int(at / l.w), ground);
    // The barrier islands' shores: the water pixels beside their strips (at one fifth the
    // water-lining alone outlines them).
    if (fine)
        for (int y = 1; y + 1 < l.h; ++y)
            for (int x = 1; x + 1 < l.w; ++x) {
                if (!l.wet(x, y)) continue;
                bool beside = false;
                for (int j = -1; j <= 1 && !beside; ++j)
                    for (int i = -1; i <= 1; ++i) beside = beside || l.bank[l.at(x + i, y + j)];
                if (beside) c.set(x, y, Shore);
            }

    // State borders: a segment of a state's outline is drawn when states lie on both sides of
    // it and this state is the first of the two, so each border is drawn once.
    const std::vector<double> statePattern = fine ? std::vector<double>{3.5, 2.3} : std::vector<double>{1.0, 1.2};
    const double stateWidth = fine ? 0.9 : 0.75, side = fine ? 2.0 : 1.0;
    auto stateAt = [&](Pt p) {
        const int x = int(std::floor(p.x)), y = int(std::floor(p.y));
        return l.inside(x, y) ? l.state[l.at(x, y)] : NoState;
    };
    const std::vector<Ring> outlines = project(pr, sources.states, l.scale);
    for (size_t r = 0; r < outlines.size(); ++r) {
        const uint8_t self = uint8_t(std::find(l.states.begin(), l.states.end(), sources.states[r].name) - l.states.begin());
        const Ring& ring = outlines[r];
        Ring run;
        auto flush = [&] {
            if (run.size() > 1) dashed(c, run, statePattern, stateWidth, StateBorder);
            run.clear();
        };
        for (size_t i = 0, n = ring.size(); i < n; ++i) {
            const Pt a = ring[i], b = ring[(i + 1) % n];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len <= 0) continue;
            const Pt m{(a.x + b.x) / 2, (a.y + b.y) / 2}, normal{-(b.y - a.y) / len * side, (b.x - a.x) / len * side};
            const uint8_t one = stateAt({m.x + normal.x, m.y + normal.y}), two = stateAt({m.x - normal.x, m.y - normal.y});
            if (one == NoState || two == NoState || one == two || std::min(one, two) != self) {
                flush();
                continue;
            }
            if (run.empty()) run.push_back(a);
            run.push_back(b);
        }
        flush();
    }

    // The border with Canada, through the lakes.
    const std::vector<double> nationPattern = fine ? std::vector<double>{7, 2.2, 1, 2.2} : std::vector<double>{1.6, 0.9, 0.6, 0.9};
    for (const Ring& line : project(pr, sources.borders, l.scale)) dashed(c, line, nationPattern, fine ? 1.2 : 0.8, NationalBorder);

    // The neat line: a heavy rule at the edge, a fine one inside it.
    const double W = l.w, H = l.h;
    const Ring frame{{0.5, 0.5}, {W - 0.5, 0.5}, {W - 0.5, H - 0.5}, {0.5, H - 0.5}};
    painter::stroke(c, frame, fine ? 2 : 1, painter::solid(NeatLine), true);
    if (fine) painter::stroke(c, {{4.5, 4.5}, {W - 4.5, 4.5}, {W - 4.5, H - 4.5}, {4.5, H - 4.5}}, 0.7, painter::solid(NeatLine), true);
}

} // namespace kit::maps::detail
