/*
 * Builds vector figures out of ordered lists of parts: polygons, stroked lines and ovals, each
 * with a Material (a ramp, a tone that shade() moves within 0..1, and a third value that passes
 * through unchanged). Helpers in the anonymous namespace make single parts and shared pieces
 * (wheels, masts, funnels, flag staffs). The public functions stack these pieces back to front
 * into ships, rolling stock, tents, huts, wagons, guns and people. Figure coordinates put the
 * ground or waterline near y = 0, with height as negative y. funnelTop(), gunPort() and
 * drillMuzzle() return points in the same frames that ship() and drillSoldier() draw in.
 */
#include "tools/kit/art/encyclopedia/craft.h"

#include <algorithm>
#include <cmath>

namespace kit::encyclopedia_art {

using namespace painter;

namespace {

// Part is built in field order {kind, points, width, material}. Polygons carry width 0. An oval
// stores its centre as points[0] and its radii (rx, ry) as points[1], which is the layout wagon()
// relies on when it rescales ovals.
Part poly(Ring r, Material m) { return Part{Part::Polygon, std::move(r), 0, m}; }
Part line(Ring r, double w, Material m) { return Part{Part::Line, std::move(r), w, m}; }
Part oval(Pt c, double rx, double ry, Material m) { return Part{Part::Oval, {c, {rx, ry}}, 0, m}; }
Material shade(Material m, double dt) {
    m.tone = std::clamp(m.tone + dt, 0.0, 1.0);
    return m;
}
// Corners in the order (x0,y0), (x1,y0), (x1,y1), (x0,y1). Callers pass the y pair either way
// round, for example from a deck at -0.016 up to -0.11.
Ring box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Shared materials that the figures reuse directly or darken and lighten with shade().
const Material Iron{ramps::Stone, 0.22, 0.35}, BlackHull{Ramp{1, 6}, 0.25, 0.3}, Spar{ramps::Earth, 0.25, 0.2},
    Rope{ramps::Earth, 0.15, 0.1}, SailCloth{ramps::Parchment, 0.85, 0.35}, Brass{ramps::Wheat, 0.75, 0.5},
    Soot{Ramp{1, 4}, 0.2, 0.2}, WhitePaint{ramps::Stone, 0.9, 0.3};

// The rim is a smooth() loop through the four points at distance r, stroked 0.18 r wide. Spokes
// are drawn as spokes/2 full diameters, so an odd count rounds down. With spokes = 10 there are 5
// diameters, at 0°, 36°, 72°, 108° and 144°. The hub oval (radius 0.16 r) is pushed last, so it
// lies over the spoke crossings.
void wheel(Figure& f, Pt c, double r, const Material& rim, const Material& spoke, int spokes = 8) {
    f.parts.push_back(line(smooth({{c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}, {c.x, c.y - r}}, 4, true), r * 0.18, rim));
    for (int k = 0; k < spokes / 2; ++k) {
        double a = k * M_PI / (spokes / 2);
        f.parts.push_back(line({{c.x + r * std::cos(a), c.y + r * std::sin(a)}, {c.x - r * std::cos(a), c.y - r * std::sin(a)}}, r * 0.08, spoke));
    }
    f.parts.push_back(oval(c, r * 0.16, r * 0.16, rim));
}

// A pole from deck up to deck - height. Yard k sits at 38%, 58% and 78% of the height, with
// half-spans of 0.09, 0.072 and 0.054. If sails > 0, a sail hangs under each yard, 8% wider at its
// foot; otherwise a thin, darker furled roll lies just under the yard. The yard line is pushed
// after the sail so that it overlays the sail's head.
void mast(Figure& f, double x, double deck, double height, double sails, int yards) {
    f.parts.push_back(line({{x, deck}, {x, deck - height}}, 0.007, Spar));
    for (int k = 0; k < yards; ++k) {
        double y = deck - height * (0.38 + k * 0.2), half = 0.09 - k * 0.018;
        if (sails > 0) {
            // The sail's depth scales with sails. For example, height 0.55 and sails 0.5 give a
            // drop of 0.55 * 0.17 * 0.5 ≈ 0.047.
            double drop = height * 0.17 * sails;
            f.parts.push_back(poly({{x - half, y}, {x + half, y}, {x + half * 1.08, y + drop}, {x - half * 1.08, y + drop}}, shade(SailCloth, -0.05 * k)));
        } else {
            f.parts.push_back(line({{x - half, y + 0.004}, {x + half, y + 0.004}}, 0.008, shade(SailCloth, -0.25)));   // furled
        }
        f.parts.push_back(line({{x - half, y}, {x + half, y}}, 0.004, Spar));
    }
}

// The body is a trapezoid whose top edge is shifted by -rake. A cap 15% wider at top, 10% wider at
// its lower edge and shaded 0.15 darker reaches from top down to top + 0.012. Because y grows
// downward here, the cap overlaps the top of the stack.
void funnel(Figure& f, double x, double base, double top, double w, double rake, const Material& m) {
    f.parts.push_back(poly({{x - w, base}, {x + w, base}, {x + w - rake, top}, {x - w - rake, top}}, m));
    f.parts.push_back(poly({{x - w * 1.15 - rake, top}, {x + w * 1.15 - rake, top}, {x + w * 1.1 - rake, top + 0.012}, {x - w * 1.1 - rake, top + 0.012}}, shade(m, -0.15)));
}

// The staff leans 0.01 toward -x over its height h, and the flag hangs from its head toward -x.
// When confederate is false, a second polygon in Ramp{17, 4} covers the outer part of the flag,
// from x - 0.035 to x - 0.06.
void flagStaff(Figure& f, double x, double deck, double h, bool confederate) {
    f.parts.push_back(line({{x, deck}, {x - 0.01, deck - h}}, 0.004, Spar));
    Material cloth = confederate ? Material{ramps::Stone, 0.9, 0.2} : Material{Ramp{57, 3}, 0.5, 0.2};
    f.parts.push_back(poly({{x - 0.01, deck - h}, {x - 0.06, deck - h + 0.005}, {x - 0.058, deck - h + 0.032}, {x - 0.01, deck - h + 0.028}}, cloth));
    if (!confederate) f.parts.push_back(poly({{x - 0.035, deck - h + 0.012}, {x - 0.06, deck - h + 0.014}, {x - 0.058, deck - h + 0.032}, {x - 0.035, deck - h + 0.03}}, {Ramp{17, 4}, 0.8, 0.2}));
}

} // namespace

// Each kind is drawn about 1 unit long around x = 0, with its keel or waterline near y = 0. sails
// matters only to the Frigate, Sloop and Gunboat (through mast()) and to the Schooner; the other
// kinds ignore it. confederate changes only the flag and the Casemate's plate tone.
Figure ship(Ship kind, double sails, bool confederate) {
    Figure f;
    Material hull = BlackHull;
    switch (kind) {
    case Ship::Frigate:
    case Ship::Sloop:
    case Ship::Gunboat: {
        // s scales the sailing classes: 1, 0.85 or 0.7. free is the height of the hull's top:
        // 0.115 for a Frigate, about 0.1 for a Sloop and 0.085 for a Gunboat.
        double s = kind == Ship::Frigate ? 1 : kind == Ship::Sloop ? 0.85 : 0.7;
        double free = 0.1 * s + 0.015;
        // The bowsprit is pushed before the hull, so the hull covers the bowsprit's inboard end.
        f.parts.push_back(line({{0.48, -free + 0.01}, {0.72, -free - 0.08 * s}}, 0.006, Spar));   // bowsprit
        f.parts.push_back(poly({{-0.47, 0.015}, {0.45, 0.015}, {0.52, -free}, {0.5, -free - 0.01}, {-0.5, -free - 0.01}, {-0.53, -free + 0.02}}, hull));
        // Gunboats get no white band or ports. The other two classes get a band between 62% and
        // 42% of free, crossed by eleven dark ports every 0.075 from x = -0.4, the last at 0.35.
        if (kind != Ship::Gunboat) {
            f.parts.push_back(poly(box(-0.47, -free * 0.62, 0.46, -free * 0.42), WhitePaint));
            for (int k = 0; k < 11; ++k) {
                double x = -0.4 + k * 0.075;
                f.parts.push_back(poly(box(x, -free * 0.6, x + 0.025, -free * 0.44), Soot));
            }
        }
        int masts = kind == Ship::Gunboat ? 2 : 3;
        double mx[3] = {0.28, 0.02, -0.28};
        for (int k = 0; k < masts; ++k) {
            // The middle mast is the tallest, and gunboat masts are cut to 80%. For a Sloop, the
            // middle mast is 0.62 * 0.85 ≈ 0.527 high.
            double h = (k == 1 ? 0.62 : 0.55) * s * (kind == Ship::Gunboat ? 0.8 : 1);
            double x = kind == Ship::Gunboat ? (k ? -0.25 : 0.25) : mx[k];
            mast(f, x, -free - 0.01, h, sails, kind == Ship::Gunboat ? 2 : 3);
            // Two stays run from each masthead: one forward to the bow point (0.5, -free), one
            // down to the deck 0.22 further aft.
            f.parts.push_back(line({{x, -free - h}, {0.5, -free}}, 0.002, Rope));
            f.parts.push_back(line({{x, -free - h}, {x - 0.22, -free}}, 0.002, Rope));
        }
        double fx = kind == Ship::Gunboat ? 0.02 : 0.14;
        // For a Frigate the funnel is 0.026 wide each side of x = 0.14. Its top is at -0.115 - 0.2
        // = -0.315, shifted back by its rake to x = 0.13; funnelTop(Frigate) returns (0.13,
        // -0.34), just above it.
        funnel(f, fx, -free - 0.01, -free - 0.2 * s - (kind == Ship::Gunboat ? 0.05 : 0), 0.022 * s + 0.004, 0.01, Soot);
        flagStaff(f, -0.5, -free - 0.01, 0.12 * s, confederate);
        break;
    }
    case Ship::Monitor: {
        // Monitor: a hull only 0.022 deep, a turret box from x = -0.03 to 0.19 with a lighter body
        // and a darker top strip, and a port and five plate lines on the turret.
        f.parts.push_back(poly({{-0.5, 0.006}, {0.5, 0.006}, {0.5, -0.016}, {-0.5, -0.016}}, Iron));
        f.parts.push_back(poly(box(-0.03, -0.016, 0.19, -0.11), shade(Iron, 0.1)));
        f.parts.push_back(poly(box(-0.03, -0.11, 0.19, -0.118), shade(Iron, -0.1)));
        f.parts.push_back(poly(box(0.11, -0.075, 0.145, -0.05), Soot));   // the gunport
        for (int k = 0; k < 5; ++k) f.parts.push_back(line({{-0.03, -0.03 - k * 0.018}, {0.19, -0.03 - k * 0.018}}, 0.002, shade(Iron, -0.08)));
        f.parts.push_back(poly(box(0.36, -0.016, 0.41, -0.05), shade(Iron, 0.05)));   // the pilot house
        // A short dark box aft. funnelTop(Monitor) gives (-0.22, -0.05), the middle of its top
        // edge.
        f.parts.push_back(poly(box(-0.24, -0.016, -0.2, -0.05), Soot));
        flagStaff(f, -0.48, -0.016, 0.08, confederate);
        break;
    }
    case Ship::Casemate: {
        f.parts.push_back(poly({{-0.5, 0.006}, {0.5, 0.006}, {0.52, -0.012}, {-0.5, -0.014}}, Iron));
        Material plate{ramps::Stone, confederate ? 0.32 : 0.25, 0.4};
        // A sloping casemate, narrower at its roof (-0.27..0.23) than at the deck (-0.33..0.3),
        // topped by a lighter roof strip.
        f.parts.push_back(poly({{-0.33, -0.014}, {0.3, -0.014}, {0.23, -0.13}, {-0.27, -0.13}}, plate));
        f.parts.push_back(poly(box(-0.27, -0.13, 0.23, -0.137), shade(plate, 0.2)));
        // Five ports every 0.1 from x = -0.22, each 0.03 wide between y = -0.06 and -0.09.
        // gunPort(Casemate) steps through the same spacing at y = -0.075.
        for (int k = 0; k < 5; ++k) {
            double x = -0.22 + k * 0.1;
            f.parts.push_back(poly({{x, -0.06}, {x + 0.03, -0.06}, {x + 0.028, -0.09}, {x + 0.002, -0.09}}, Soot));
        }
        // Seven plate lines, 0.015 apart, climb the casemate. Each is pulled in at both ends so it
        // stays inside the sloping sides.
        for (int k = 0; k < 7; ++k) f.parts.push_back(line({{-0.31 + k * 0.004, -0.03 - k * 0.015}, {0.28 - k * 0.008, -0.03 - k * 0.015}}, 0.002, shade(plate, -0.1)));
        // A funnel with no rake, so its top centre is exactly funnelTop(Casemate) = (-0.02,
        // -0.25).
        funnel(f, -0.02, -0.135, -0.25, 0.025, 0.0, Soot);
        flagStaff(f, -0.48, -0.014, 0.1, confederate);
        break;
    }
    case Ship::RiverIronclad: {
        Material plate{ramps::Stone, 0.3, 0.4};
        f.parts.push_back(poly({{-0.5, 0.008}, {0.48, 0.008}, {0.5, -0.015}, {-0.5, -0.015}}, Iron));
        // Four ports every 0.16 from x = -0.3, then a pilot house on the roof and twin funnels at
        // x = 0 and 0.08, rising to -0.44. funnelTop(RiverIronclad) = (0.04, -0.44) lies midway
        // between them.
        f.parts.push_back(poly({{-0.46, -0.015}, {0.46, -0.015}, {0.36, -0.14}, {-0.4, -0.14}}, plate));
        for (int k = 0; k < 4; ++k) {
            double x = -0.3 + k * 0.16;
            f.parts.push_back(poly({{x, -0.06}, {x + 0.035, -0.06}, {x + 0.032, -0.095}, {x + 0.004, -0.095}}, Soot));
        }
        f.parts.push_back(poly({{0.1, -0.14}, {0.2, -0.14}, {0.19, -0.19}, {0.11, -0.19}}, shade(plate, 0.1)));   // the pilot house
        for (double x : {0.0, 0.08}) funnel(f, x, -0.14, -0.44, 0.022, 0.0, Soot);
        flagStaff(f, -0.47, -0.14, 0.1, confederate);
        break;
    }
    case Ship::Runner: {
        Material grey{ramps::Stone, 0.5, 0.3};
        // The paddle box is an oval centred on the deck line, so its lower half falls inside the
        // hull. The two funnels have 0.04 rake and are darker than the hull; the two poles lean
        // toward -x.
        f.parts.push_back(poly({{-0.48, 0.01}, {0.46, 0.01}, {0.56, -0.05}, {-0.5, -0.05}}, grey));
        f.parts.push_back(oval({-0.02, -0.05}, 0.08, 0.07, shade(grey, 0.1)));   // the paddle box
        f.parts.push_back(poly(box(-0.25, -0.05, 0.2, -0.08), shade(grey, 0.15)));
        for (double x : {0.08, -0.12}) funnel(f, x, -0.08, -0.26, 0.018, 0.04, shade(grey, -0.2));
        for (double x : {0.35, -0.38}) f.parts.push_back(line({{x, -0.05}, {x - 0.04, -0.3}}, 0.006, Spar));
        break;
    }
    case Ship::Transport: {
        Material white = WhitePaint;
        // The decks step inward as they rise. Fourteen dark uprights every 0.06 from x = -0.44
        // line the lower deck. The funnels at 0.24 and 0.31 rise to -0.48, and
        // funnelTop(Transport) = (0.27, -0.48) lies between them. The paddle-box oval is pushed
        // after the uprights, so it covers part of them.
        f.parts.push_back(poly({{-0.5, 0.01}, {0.45, 0.01}, {0.52, -0.03}, {-0.5, -0.03}}, shade(white, -0.2)));
        f.parts.push_back(poly(box(-0.46, -0.03, 0.38, -0.1), white));
        f.parts.push_back(poly(box(-0.4, -0.1, 0.3, -0.16), shade(white, 0.05)));
        f.parts.push_back(poly(box(-0.12, -0.16, 0.1, -0.2), white));
        f.parts.push_back(poly(box(0.02, -0.2, 0.1, -0.24), white));
        for (int k = 0; k < 14; ++k) f.parts.push_back(line({{-0.44 + k * 0.06, -0.035}, {-0.44 + k * 0.06, -0.095}}, 0.004, shade(white, -0.4)));
        for (double x : {0.24, 0.31}) funnel(f, x, -0.1, -0.48, 0.016, 0.0, Soot);
        f.parts.push_back(oval({-0.02, -0.06}, 0.09, 0.08, shade(white, -0.1)));
        break;
    }
    case Ship::Schooner: {
        // Two masts, each 0.53 tall. When sails > 0, each carries a triangular sail from near its
        // head back to x - 0.26.
        f.parts.push_back(poly({{-0.45, 0.01}, {0.42, 0.01}, {0.52, -0.07}, {-0.5, -0.07}}, {ramps::Earth, 0.3, 0.3}));
        for (double x : {0.15, -0.15}) {
            f.parts.push_back(line({{x, -0.07}, {x, -0.6}}, 0.008, Spar));
            if (sails > 0) f.parts.push_back(poly({{x, -0.58}, {x - 0.26, -0.1}, {x, -0.09}}, SailCloth));
        }
        break;
    }
    case Ship::Submarine: {
        // A smoothed hull with two raised boxes. A spar runs forward from the bow to an oval at
        // (0.86, 0.02), beyond the hull's half-length of 0.5.
        f.parts.push_back(poly(smooth({{-0.5, -0.01}, {-0.3, -0.06}, {0.3, -0.06}, {0.5, -0.01}, {0.3, 0.03}, {-0.3, 0.03}}, 4, true), Iron));
        for (double x : {0.18, -0.18}) f.parts.push_back(poly(box(x - 0.04, -0.06, x + 0.04, -0.12), shade(Iron, 0.1)));
        f.parts.push_back(line({{0.45, -0.02}, {0.85, 0.02}}, 0.012, Spar));
        f.parts.push_back(oval({0.86, 0.02}, 0.03, 0.025, shade(Iron, -0.1)));
        break;
    }
    }
    return f;
}

// Points in ship()'s frame. Any kind without its own case, such as Schooner or Submarine, gets (0,
// -0.1).
Pt funnelTop(Ship kind) {
    switch (kind) {
    case Ship::Frigate: return {0.13, -0.34};
    case Ship::Sloop: return {0.13, -0.3};
    case Ship::Gunboat: return {0.01, -0.26};
    case Ship::Monitor: return {-0.22, -0.05};
    case Ship::Casemate: return {-0.02, -0.25};
    case Ship::RiverIronclad: return {0.04, -0.44};
    case Ship::Runner: return {0.0, -0.27};
    case Ship::Transport: return {0.27, -0.48};
    default: return {0, -0.1};
    }
}

// k picks a port modulo the count that ship() draws for the class: 5 for a Casemate, 11 for a
// Frigate or Sloop. For example, k = 7 on a Casemate gives port 2, at x = -0.2 + 0.2 = 0.0.
// Monitor and RiverIronclad ignore k, and every other kind returns (0.3, -0.05).
Pt gunPort(Ship kind, int k) {
    switch (kind) {
    case Ship::Monitor: return {0.17, -0.062};
    case Ship::Casemate: return {-0.2 + (k % 5) * 0.1, -0.075};
    case Ship::RiverIronclad: return {0.5, -0.06};
    case Ship::Frigate:
    case Ship::Sloop: return {-0.38 + (k % 11) * 0.075, -0.06};
    default: return {0.3, -0.05};
    }
}

// The engine faces +x: cab at -0.38..0.08, boiler to 0.98, stack near 0.9, headlamp and pilot
// beyond 1.0. The wheels reach y = 0. paint colours only the cab, its roof, the boiler and the
// cylinder.
Figure locomotive(const Material& paint) {
    Figure f;
    Material black = Soot;
    // The cab at the back, the boiler, the stack with its spark-catching crown, the headlamp
    // and the pilot; brass bands and domes.
    f.parts.push_back(poly(box(-0.05, -0.3, 1.1, -0.36), black));   // the running board
    f.parts.push_back(poly(box(-0.38, -0.86, 0.08, -0.3), paint));
    f.parts.push_back(poly({{-0.44, -0.86}, {0.14, -0.86}, {0.1, -0.93}, {-0.4, -0.93}}, shade(paint, -0.2)));
    // The cab window uses a fixed bright Wheat tone, so it stays lit whatever paint is passed in.
    f.parts.push_back(poly(box(-0.3, -0.78, -0.1, -0.6), {ramps::Wheat, 0.9, 0.2}));   // the lit window
    f.parts.push_back(poly(box(0.08, -0.62, 0.98, -0.38), paint));
    f.parts.push_back(oval({0.98, -0.5}, 0.05, 0.12, shade(black, 0.1)));
    // Three brass bands, pushed after the boiler so they lie across it. The two domes follow.
    for (double x : {0.25, 0.5, 0.78}) f.parts.push_back(poly(box(x, -0.62, x + 0.025, -0.38), Brass));
    f.parts.push_back(poly(smooth({{0.38, -0.62}, {0.4, -0.72}, {0.48, -0.74}, {0.5, -0.62}}, 3), Brass));
    f.parts.push_back(poly(smooth({{0.62, -0.62}, {0.64, -0.7}, {0.7, -0.71}, {0.72, -0.62}}, 3), Brass));
    f.parts.push_back(poly({{0.86, -0.6}, {0.94, -0.6}, {0.93, -0.78}, {0.87, -0.78}}, black));
    // The crown flares from 0.06 wide at its foot to 0.24 at its top, capped by a slightly lighter
    // rim.
    f.parts.push_back(poly({{0.87, -0.78}, {0.93, -0.78}, {1.02, -0.95}, {0.78, -0.95}}, black));   // the stack's crown
    f.parts.push_back(poly(box(0.79, -0.95, 1.01, -1.0), shade(black, 0.1)));
    f.parts.push_back(poly(box(1.0, -0.74, 1.12, -0.6), {ramps::Dusk, 0.45, 0.3}));   // the headlamp
    f.parts.push_back(oval({1.12, -0.67}, 0.015, 0.04, {ramps::Wheat, 1.0, 0.0}));
    // The pilot's slope runs down to x = 1.3. Four bars, each slanting 0.02, are drawn over it.
    f.parts.push_back(poly({{1.02, -0.32}, {1.1, -0.32}, {1.3, -0.02}, {1.02, -0.02}}, {ramps::Dusk, 0.35, 0.3}));   // the pilot
    for (int k = 0; k < 4; ++k) f.parts.push_back(line({{1.04 + k * 0.06, -0.3}, {1.06 + k * 0.06, -0.03}}, 0.012, shade(black, 0.05)));
    f.parts.push_back(poly(box(0.78, -0.38, 1.0, -0.26), shade(paint, -0.1)));   // the cylinder
    Material red{ramps::Dusk, 0.35, 0.3};
    // The driving wheels (r 0.17, 10 spokes, centres at y = -0.17) and the leading wheels (r 0.09,
    // centres at y = -0.09) all touch y = 0. The side rod then joins the two driver hubs.
    for (double x : {0.02, 0.36}) wheel(f, {x, -0.17}, 0.17, black, red, 10);
    for (double x : {0.78, 0.98}) wheel(f, {x, -0.09}, 0.09, black, red, 6);
    f.parts.push_back(line({{0.02, -0.17}, {0.36, -0.17}}, 0.03, {ramps::Stone, 0.6, 0.4}));   // the side rod
    return f;
}

Figure railCar(Car kind, const Material& paint) {
    Figure f;
    Material black = Soot;
    // A tender is a fixed 0.85 long. Other cars are CarLength - 0.1, and each body runs from x = 0
    // to that length.
    double len = kind == Car::Tender ? 0.85 : CarLength - 0.1;
    double x0 = 0, x1 = len;
    switch (kind) {
    case Car::Box:
        f.parts.push_back(poly(box(x0, -0.85, x1, -0.22), paint));
        f.parts.push_back(poly(box(x0 - 0.02, -0.88, x1 + 0.02, -0.85), shade(paint, -0.2)));
        // The door panel is centred on len / 2. Seven battens divide the body into eighths.
        f.parts.push_back(poly(box(len / 2 - 0.18, -0.78, len / 2 + 0.18, -0.26), shade(paint, -0.12)));
        for (int k = 1; k < 8; ++k) f.parts.push_back(line({{x0 + k * len / 8, -0.84}, {x0 + k * len / 8, -0.23}}, 0.006, shade(paint, -0.1)));
        break;
    case Car::Flat: f.parts.push_back(poly(box(x0, -0.3, x1, -0.22), paint)); break;
    case Car::Passenger:
        f.parts.push_back(poly(box(x0, -0.82, x1, -0.22), paint));
        f.parts.push_back(poly({{x0 - 0.04, -0.82}, {x1 + 0.04, -0.82}, {x1 - 0.05, -0.92}, {x0 + 0.05, -0.92}}, shade(paint, -0.25)));
        for (int k = 0; k < 8; ++k) {
            // The step divides by 7.5, not 7, which leaves room inside len for the last window's
            // width. For len 2.0 the step is 0.24, and window 7 spans 1.78..1.86, short of the
            // body's end.
            double x = x0 + 0.1 + k * (len - 0.2) / 7.5;
            f.parts.push_back(poly(box(x, -0.7, x + 0.08, -0.5), {ramps::Wheat, 0.3, 0.2}));
        }
        break;
    case Car::Tender:
        f.parts.push_back(poly(box(x0, -0.6, x1, -0.22), paint));
        // The cord wood heap is a smoothed mound over the top edge of the tender body.
        f.parts.push_back(poly(smooth({{x0 + 0.05, -0.6}, {x0 + 0.2, -0.75}, {x1 - 0.25, -0.78}, {x1 - 0.05, -0.6}}, 3), {ramps::Earth, 0.3, 0.4}));   // cord wood
        break;
    }
    // Every car kind shares the frame strip under the body and four wheels (r 0.08, 4 spokes, so 2
    // diameters) at 0.12, 0.32, len - 0.32 and len - 0.12, touching y = 0.
    f.parts.push_back(poly(box(x0, -0.22, x1, -0.17), black));
    for (double x : {0.12, 0.32, len - 0.32, len - 0.12}) wheel(f, {x, -0.08}, 0.08, black, shade(black, 0.15), 4);
    return f;
}

Figure tent(Tent kind, const Material& canvas) {
    Figure f;
    // The side and roof faces use a version 0.25 darker than canvas. Door openings use one 0.45
    // darker.
    Material dark = shade(canvas, -0.25), pole = Spar;
    switch (kind) {
    case Tent::Wedge:
        // The side roof is pushed first, so the front triangle covers where the two meet.
        f.parts.push_back(poly({{0.45, 0}, {1.35, -0.1}, {0.95, -0.75}, {0.0, -0.7}}, dark));   // the side roof
        f.parts.push_back(poly({{-0.45, 0}, {0.45, 0}, {0.0, -0.72}}, canvas));
        f.parts.push_back(poly({{-0.06, 0}, {0.06, 0}, {0.0, -0.45}}, shade(canvas, -0.45)));   // the open flap
        break;
    case Tent::Sibley:
        // A bell-shaped cone with its right half shaded. A short 0.13 soot stub rises above the
        // apex.
        f.parts.push_back(poly({{-0.8, 0}, {0.8, 0}, {0.05, -1.25}, {-0.05, -1.25}}, canvas));
        f.parts.push_back(poly({{0.05, 0}, {0.8, 0}, {0.05, -1.25}}, dark));
        f.parts.push_back(poly({{-0.18, 0}, {0.05, 0}, {-0.04, -0.55}}, shade(canvas, -0.45)));
        f.parts.push_back(line({{0.0, -1.25}, {0.0, -1.38}}, 0.03, Soot));
        break;
    case Tent::Wall:
        f.parts.push_back(poly({{0.5, 0}, {1.5, -0.08}, {1.5, -0.62}, {1.0, -1.1}, {0.5, -0.62}}, dark));
        f.parts.push_back(poly({{-0.5, 0}, {0.5, 0}, {0.5, -0.62}, {0.0, -1.02}, {-0.5, -0.62}}, canvas));
        f.parts.push_back(poly({{0.0, -1.02}, {0.5, -0.62}, {1.5, -0.7}, {1.0, -1.1}}, shade(canvas, 0.08)));
        f.parts.push_back(poly({{-0.12, 0}, {0.12, 0}, {0.0, -0.6}}, shade(canvas, -0.45)));
        break;
    case Tent::Fly:
        // Two poles 1.6 apart, with a thin bent sheet resting over their tops.
        f.parts.push_back(line({{-0.8, 0}, {-0.8, -1.05}}, 0.03, pole));
        f.parts.push_back(line({{0.8, 0}, {0.8, -1.05}}, 0.03, pole));
        f.parts.push_back(poly({{-1.0, -0.95}, {0.0, -1.25}, {1.0, -0.95}, {1.0, -0.88}, {0.0, -1.15}, {-1.0, -0.88}}, canvas));
        break;
    }
    return f;
}

Figure logHut(const Material& logs, const Material& roof) {
    Figure f;
    // Six seam lines every 0.13 up the wall. The door is pushed after them, so the seams stop at
    // it. The roof overhangs each side by 0.08, and the chimney's top (-1.35..-1.42) reaches the
    // roof peak's height and above.
    f.parts.push_back(poly(box(0, -0.9, 1.5, 0), logs));
    for (int k = 1; k < 7; ++k) f.parts.push_back(line({{0, -k * 0.13}, {1.5, -k * 0.13}}, 0.03, shade(logs, -0.2)));
    f.parts.push_back(poly({{-0.08, -0.88}, {1.58, -0.88}, {0.75, -1.35}}, roof));
    f.parts.push_back(poly(box(0.6, -0.7, 0.9, 0), shade(logs, -0.35)));   // the door
    f.parts.push_back(poly(box(1.25, -1.35, 1.42, -0.6), {ramps::Earth, 0.35, 0.3}));   // the barrel chimney
    f.parts.push_back(poly(box(1.25, -1.42, 1.42, -1.35), shade(logs, -0.2)));
    return f;
}

Figure wagon(const Material& cover, bool mules, double stride) {
    Figure f;
    Material wood{ramps::Earth, 0.35, 0.3}, dark = shade(wood, -0.2);
    // Two horse() figures serve as the team. Each is scaled by 0.75 about the origin and moved
    // ahead of the box (which ends at x = 1.4) by 1.65 and 2.2. The second animal's gait is offset
    // by half a stride, wrapped with fmod: stride 0.7 gives 0.7 and 0.2.
    if (mules) {
        Material coat{ramps::Earth, 0.3, 0.3};
        for (int k = 0; k < 2; ++k) {
            Figure m = horse(shade(coat, -0.08 * k), nullptr, std::fmod(stride + k * 0.5, 1.0));
            for (Part& p : m.parts) {
                // For an oval only points[0] (the centre) is scaled and moved, while points[1]
                // holds radii, so it is only scaled. Polygons and lines have every point moved,
                // and line widths shrink by the same 0.75.
                size_t n = p.kind == Part::Oval ? 1 : p.points.size();
                for (size_t i = 0; i < n; ++i) p.points[i] = {p.points[i].x * 0.75 + 1.65 + k * 0.55, p.points[i].y * 0.75};
                if (p.kind == Part::Oval) p.points[1] = {p.points[1].x * 0.75, p.points[1].y * 0.75};
                if (p.kind == Part::Line) p.width *= 0.75;
                f.parts.push_back(p);
            }
        }
        // A pole from the front of the box out to the animals, pushed before the box.
        f.parts.push_back(line({{1.4, -0.45}, {2.1, -0.38}}, 0.03, dark));
    }
    f.parts.push_back(poly(box(0, -0.85, 1.4, -0.5), wood));
    // The cover is a smoothed arch over the box. It is crossed by three bows, shaded 0.15 darker
    // than the cover.
    f.parts.push_back(poly(smooth({{-0.05, -0.85}, {0.0, -1.45}, {0.7, -1.55}, {1.4, -1.45}, {1.45, -0.85}}, 4), cover));
    for (double x : {0.25, 0.7, 1.15}) f.parts.push_back(line({{x, -0.86}, {x, -1.5}}, 0.015, shade(cover, -0.15)));
    // Rear wheel r 0.3 centred at -0.3 and front wheel r 0.26 at -0.26, so both touch y = 0.
    wheel(f, {0.22, -0.3}, 0.3, dark, wood, 10);
    wheel(f, {1.2, -0.26}, 0.26, dark, wood, 10);
    return f;
}

namespace {

// Where the musket, the hands and the elbows are at each step of the drill (the working hand
// near the viewer), and the rammer when it is out of its pipe.
struct DrillPose {
    // drillSoldier places the stock, lock, barrel and pipe at fractions along the segment from
    // butt to muzzle.
    Pt butt, muzzle;
    Pt holdHand, holdElbow;    // the far hand, on the musket
    Pt workHand, workElbow;    // the near hand: cartridge, rammer, cap, trigger
    Pt rammer0, rammer1;       // rammer0 == rammer1: in its pipe
    bool cartridge;            // a paper cartridge in the working hand
};

// Seven loading steps share the musket stood on its butt and the far arm's hold. They differ only
// in the near arm, the rammer and the cartridge. A step value with no case leaves the switch and
// returns a value-initialised pose: all points at the origin and no cartridge.
DrillPose drillPose(DrillStep step) {
    // The musket stood on its butt before the man for loading.
    const Pt standB{0.16, -0.01}, standM{0.27, -0.83}, standHold{0.245, -0.64}, standHoldE{0.12, -0.62};
    // Passing none for both rammer ends gives equal points, which drillSoldier reads as the rammer
    // still in its pipe.
    const Pt none{0, 0};
    switch (step) {
    case DrillStep::Shoulder: return {{0.10, -0.47}, {0.14, -1.30}, {-0.03, -0.48}, {-0.04, -0.64}, {0.10, -0.50}, {0.07, -0.64}, none, none, false};
    case DrillStep::Load: return {standB, standM, standHold, standHoldE, {-0.12, -0.52}, {-0.08, -0.62}, none, none, false};
    case DrillStep::TearCartridge: return {standB, standM, standHold, standHoldE, {0.09, -0.86}, {0.13, -0.65}, none, none, true};
    case DrillStep::ChargeCartridge: return {standB, standM, standHold, standHoldE, {0.27, -0.88}, {0.18, -0.70}, none, none, true};
    // Drawn out, the rammer reaches from below the muzzle (-0.80) to -1.46, well above the muzzle
    // at -0.83.
    case DrillStep::DrawRammer: return {standB, standM, standHold, standHoldE, {0.30, -1.36}, {0.20, -1.04}, {0.27, -0.80}, {0.305, -1.46}, false};
    case DrillStep::Ram: return {standB, standM, standHold, standHoldE, {0.275, -0.98}, {0.17, -0.84}, {0.27, -0.80}, {0.277, -1.02}, false};
    case DrillStep::ReturnRammer: return {standB, standM, standHold, standHoldE, {0.29, -1.24}, {0.19, -0.98}, {0.27, -0.90}, {0.295, -1.34}, false};
    case DrillStep::Prime: return {{-0.06, -0.44}, {0.52, -1.10}, {0.26, -0.80}, {0.12, -0.70}, {0.11, -0.63}, {0.11, -0.72}, none, none, false};
    case DrillStep::Ready: return {{0.05, -0.42}, {0.22, -1.24}, {0.145, -0.82}, {0.07, -0.74}, {0.07, -0.53}, {0.08, -0.65}, none, none, false};
    case DrillStep::Aim: return {{0.0, -0.80}, {0.74, -0.86}, {0.32, -0.82}, {0.16, -0.74}, {0.08, -0.78}, {0.01, -0.68}, none, none, false};
    }
    return {};
}

} // namespace

// Reads the same table drillSoldier draws from, so a point placed here falls on the drawn muzzle
// when the musket is shown.
Pt drillMuzzle(DrillStep step) { return drillPose(step).muzzle; }

// Parts go in back-to-front order: far leg, near leg, shoes, far arm, coat and belts, cartridge
// box, musket, head and kepi, near arm, hand and cartridge. With musket false only the weapon is
// left out, and the hands still take the pose's positions.
Figure drillSoldier(const Dress& d, DrillStep step, bool musket) {
    const DrillPose p = drillPose(step);
    const bool aiming = step == DrillStep::Aim;
    Figure f;
    // Legs a little apart, the far one first.
    f.parts.push_back(line({{-0.02, -0.46}, {-0.05, -0.23}, {-0.07, -0.02}}, 0.085, shade(d.trousers, -0.12)));
    f.parts.push_back(line({{0.03, -0.46}, {0.06, -0.24}, {0.07, -0.02}}, 0.09, d.trousers));
    Material shoe = shade(d.leather, -0.1);
    f.parts.push_back(oval({-0.06, -0.02}, 0.055, 0.025, shoe));
    f.parts.push_back(oval({0.09, -0.02}, 0.06, 0.025, shoe));
    // The far arm on the musket, behind it.
    const Pt farShoulder{-0.01, -0.79}, nearShoulder{0.02, -0.80};
    f.parts.push_back(line({farShoulder, p.holdElbow, p.holdHand}, 0.06, shade(d.coat, -0.12)));
    f.parts.push_back(oval(p.holdHand, 0.028, 0.026, shade(d.skin, -0.1)));
    // The coat, the belts and the cartridge box on the hip.
    f.parts.push_back(poly({{-0.09, -0.83}, {0.08, -0.83}, {0.10, -0.56}, {0.11, -0.44}, {-0.10, -0.44}, {-0.10, -0.56}}, d.coat));
    f.parts.push_back(line({{-0.10, -0.55}, {0.10, -0.55}}, 0.03, d.leather));
    f.parts.push_back(line({{0.06, -0.82}, {-0.09, -0.54}}, 0.018, shade(d.leather, 0.1)));
    f.parts.push_back(poly(box(-0.17, -0.58, -0.08, -0.49), shade(d.leather, -0.05)));
    f.parts.push_back(oval({-0.125, -0.535}, 0.012, 0.01, d.metal));
    // The musket: stock, lock and barrel; the rammer in its pipe under the barrel or out.
    if (musket) {
        // along(t) interpolates from butt (t = 0) to muzzle (t = 1). At Shoulder, along(0.38) =
        // (0.10 + 0.04 * 0.38, -0.47 - 0.83 * 0.38) ≈ (0.115, -0.785), where the broad stock gives
        // way to the slimmer fore-stock.
        const double dx = p.muzzle.x - p.butt.x, dy = p.muzzle.y - p.butt.y;
        auto along = [&](double t) { return Pt{p.butt.x + dx * t, p.butt.y + dy * t}; };
        const Material stock = shade(d.leather, 0.2), steel = shade(d.metal, 0.1);
        f.parts.push_back(line({p.butt, along(0.38)}, 0.04, stock));
        f.parts.push_back(line({along(0.38), along(0.9)}, 0.028, stock));
        f.parts.push_back(line({along(0.3), p.muzzle}, 0.017, steel));
        f.parts.push_back(oval(along(0.31), 0.02, 0.016, shade(steel, -0.25)));   // the lock
        // The exact comparison works because a stowed rammer has both ends copied from the same
        // none value.
        if (p.rammer0.x != p.rammer1.x || p.rammer0.y != p.rammer1.y)
            f.parts.push_back(line({p.rammer0, p.rammer1}, 0.009, shade(steel, 0.3)));
        else
            f.parts.push_back(line({along(0.45), along(0.97)}, 0.007, shade(steel, 0.2)));
    }
    // The head, turned to the work; the kepi.
    const double hx = aiming ? 0.06 : 0.03;
    // When aiming, the head shifts from x = 0.03 to 0.06, toward the stock. The kepi is built
    // around the same hx.
    f.parts.push_back(oval({hx, -0.90}, 0.062, 0.07, d.skin));
    f.parts.push_back(poly({{hx - 0.07, -0.92}, {hx - 0.06, -1.01}, {hx + 0.04, -0.99}, {hx + 0.07, -0.93}, {hx + 0.12, -0.925}, {hx + 0.07, -0.91}},
                           d.cap));
    // The near arm at its work, the cartridge in its hand.
    f.parts.push_back(line({nearShoulder, p.workElbow, p.workHand}, 0.064, d.coat));
    // The cartridge is a small pale box just above the working hand, drawn only at the tear and
    // charge steps.
    f.parts.push_back(oval(p.workHand, 0.03, 0.028, d.skin));
    if (p.cartridge) f.parts.push_back(poly(box(p.workHand.x - 0.012, p.workHand.y - 0.05, p.workHand.x + 0.012, p.workHand.y - 0.015), {ramps::Stone, 0.92, 0.2}));
    return f;
}

Figure stackedArms(const Material& wood, const Material& steel) {
    Figure f;
    // Three wooden lines lean from their feet to a common top at (0, -1.0). Each steel line starts
    // at 30% of its foot's x, at y = -0.7, and runs past that top to -1.12.
    for (double x : {-0.3, 0.0, 0.28}) {
        f.parts.push_back(line({{x, 0}, {0.0, -1.0}}, 0.035, wood));
        f.parts.push_back(line({{x * 0.3, -0.7}, {0.0, -1.12}}, 0.02, steel));
    }
    return f;
}

Figure gabionParapet(const Material& earth, double length) {
    Figure f;
    // The earth bank's foot extends 0.4 beyond each end. Wicker boxes 0.24 wide are placed every
    // 0.28 while x < length, so length 1.0 gives boxes at 0.05, 0.33, 0.61 and 0.89, the last
    // ending at 1.13.
    f.parts.push_back(poly({{-0.4, 0}, {length + 0.4, 0}, {length, -0.6}, {0, -0.62}}, earth));
    Material wicker{ramps::Wheat, 0.35, 0.4};
    for (double x = 0.05; x < length; x += 0.28) f.parts.push_back(poly(box(x, -0.62, x + 0.24, -0.9), wicker));
    return f;
}

Figure mortar(const Material& iron) {
    Figure f;
    // An earth bed, then a smoothed iron body on it, then a darker oval mouth near the top.
    f.parts.push_back(poly(box(-0.6, -0.3, 0.6, 0), {ramps::Earth, 0.3, 0.3}));
    f.parts.push_back(poly(smooth({{-0.42, -0.3}, {-0.45, -0.75}, {-0.1, -1.0}, {0.3, -0.8}, {0.4, -0.3}}, 4, true), iron));
    f.parts.push_back(oval({0.1, -0.93}, 0.25, 0.1, shade(iron, -0.2)));
    return f;
}

Figure heavyGun(const Material& iron, const Material& carriage) {
    Figure f;
    // The carriage is a wedge. The barrel rises toward +x, with a lighter band near the breech and
    // an oval at its breech end (-1.22).
    f.parts.push_back(poly({{-1.4, 0}, {0.8, 0}, {0.7, -0.5}, {-1.3, -0.2}}, carriage));
    f.parts.push_back(poly({{-1.2, -0.55}, {-0.4, -0.75}, {1.4, -0.95}, {1.42, -0.85}, {-0.4, -0.5}, {-1.2, -0.4}}, iron));
    f.parts.push_back(poly(box(-0.9, -0.72, -0.3, -0.45), shade(iron, 0.1)));   // the reinforce
    f.parts.push_back(oval({-1.22, -0.48}, 0.08, 0.09, iron));
    return f;
}

Figure balloon(const Material& silk, const Material& basket) {
    Figure f;
    f.parts.push_back(oval({0, -0.62}, 0.34, 0.38, silk));
    f.parts.push_back(poly({{-0.18, -0.3}, {0.18, -0.3}, {0.08, -0.18}, {-0.08, -0.18}}, silk));
    // Five cords run from the envelope to its neck. The cord at a = 0 starts at -0.9, and those at
    // ±0.3 start lower at -0.75. Two more lines hang the basket from the neck.
    for (double a : {-0.3, -0.15, 0.0, 0.15, 0.3}) f.parts.push_back(line({{a, -0.9 + std::abs(a) * 0.5}, {a * 0.3, -0.18}}, 0.004, Rope));
    for (double x : {-0.06, 0.06}) f.parts.push_back(line({{x * 2, -0.18}, {x, -0.05}}, 0.005, Rope));
    f.parts.push_back(poly(box(-0.07, -0.06, 0.07, 0.02), basket));
    return f;
}

Figure telegraphWagon(const Material& body) {
    // A wagon with its team at stride 0.2, using body as the cover. A reel oval is added behind
    // the box at x = -0.2, after the wagon, so it is drawn last.
    Figure f = wagon(body, true, 0.2);
    f.parts.push_back(oval({-0.2, -0.45}, 0.18, 0.18, {ramps::Earth, 0.3, 0.3}));   // the wire reel behind
    return f;
}

// --- People ------------------------------------------------------------------------------------

Figure person(const Person& w, Gesture g, double stride) {
    // Sit and Kneel pass points through up(), which lowers them by drop (0.3 or 0.24). Other
    // gestures have drop 0. s sets the stride: Walk and Carry use 0.6 + 0.4 * stride (0.6 to 1.0
    // for stride 0..1), and every other gesture uses a fixed 0.12.
    Figure f;
    Material coat = w.coat, trousers = w.trousers, skin = w.skin, shoe{Ramp{1, 6}, 0.3, 0.2};
    // Black garb gets its own dark hat material. Otherwise hats take the coat colour darkened by
    // 0.15.
    Material hatM = w.garb == Garb::Black ? Material{Ramp{1, 5}, 0.2, 0.2} : shade(coat, -0.15);
    // build scales the leg stroke widths, the torso's x coordinates and the skirt's hem width.
    double b = w.build;
    double drop = g == Gesture::Sit ? 0.3 : g == Gesture::Kneel ? 0.24 : 0;
    auto up = [&](Pt p) { return Pt{p.x, p.y + drop}; };
    double s = (g == Gesture::Walk || g == Gesture::Carry) ? 0.6 + 0.4 * stride : 0.12;
    // Women get no legs or shoes. The skirt, bodice and shawl use fixed heights without up(), so
    // drop does not move them.
    if (w.woman) {
        // A long full skirt to the ground, a shawl, a bonnet.
        f.parts.push_back(poly(smooth({{-0.2 * b, 0}, {-0.14, -0.4}, {-0.08, -0.58}, {0.08, -0.58}, {0.14, -0.4}, {0.2 * b, 0}}, 3), trousers));
        f.parts.push_back(poly({{-0.1, -0.58}, {0.1, -0.58}, {0.09, -0.8}, {-0.09, -0.8}}, coat));
        f.parts.push_back(poly({{-0.13, -0.78}, {0.13, -0.78}, {0.06, -0.6}, {-0.06, -0.6}}, shade(coat, 0.15)));   // the shawl
    } else {
        Material farLeg = shade(trousers, -0.12);
        if (g == Gesture::Sit) {
            // The hips are lowered by drop, while the knees and feet stay on fixed points forward
            // of the body, so the legs fold forward onto the seat.
            f.parts.push_back(line({up({-0.02, -0.46}), {0.18, -0.3}, {0.2, -0.02}}, 0.085 * b, farLeg));
            f.parts.push_back(line({up({0.03, -0.46}), {0.24, -0.32}, {0.25, -0.02}}, 0.09 * b, trousers));
        } else if (g == Gesture::Kneel) {
            // Kneeling: the far leg folds back along the ground to x = -0.24, and the near knee
            // stands up.
            f.parts.push_back(line({up({-0.02, -0.46}), {-0.06, 0.0}, {-0.24, 0.0}}, 0.085 * b, farLeg));
            f.parts.push_back(line({up({0.03, -0.46}), {0.17, -0.25}, {0.15, -0.01}}, 0.09 * b, trousers));
        } else {
            // The far foot moves back and the near foot forward by 0.1 * s. At s = 1 the feet land
            // at -0.18 and 0.15, and the shoes at -0.17 and 0.18.
            f.parts.push_back(line({{-0.02, -0.46}, {-0.05 - 0.05 * s, -0.23}, {-0.08 - 0.1 * s, -0.02}}, 0.085 * b, farLeg));
            f.parts.push_back(line({{0.03, -0.46}, {0.07 + 0.06 * s, -0.24}, {0.05 + 0.1 * s, -0.02}}, 0.09 * b, trousers));
            f.parts.push_back(oval({-0.07 - 0.1 * s, -0.02}, 0.055, 0.025, shoe));
            f.parts.push_back(oval({0.08 + 0.1 * s, -0.02}, 0.06, 0.025, shoe));
        }
        // Coat, Black and Surgeon garb reach down to -0.36. Every other garb stops at the hip
        // line, -0.46.
        double hem = w.garb == Garb::Coat || w.garb == Garb::Black || w.garb == Garb::Surgeon ? -0.36 : -0.46;
        // Shirt and Worker garb show a pale shirt and Ragged garb a wheat tone; all others wear
        // the coat. The Surgeon and Worker overlays are pushed after the body so they lie on it.
        Material body = w.garb == Garb::Shirt || w.garb == Garb::Worker ? Material{ramps::Stone, 0.85, 0.3} : coat;
        if (w.garb == Garb::Ragged) body = {ramps::Wheat, 0.35, 0.4};
        f.parts.push_back(poly({up({-0.09 * b, -0.83}), up({0.08 * b, -0.83}), up({0.1 * b, -0.56}), up({0.12 * b, hem}), up({-0.11 * b, hem}), up({-0.1 * b, -0.56})}, body));
        if (w.garb == Garb::Surgeon) f.parts.push_back(poly({up({-0.07, -0.8}), up({0.09, -0.8}), up({0.1, -0.4}), up({-0.06, -0.4})}, {ramps::Stone, 0.92, 0.2}));
        if (w.garb == Garb::Worker) f.parts.push_back(poly({up({-0.02, -0.76}), up({0.1, -0.76}), up({0.11, -0.4}), up({-0.01, -0.4})}, {ramps::Earth, 0.2, 0.2}));   // the apron
    }
    // Arms by gesture.
    Pt shoulder = up({0.0, -0.8}), hand1, hand2;
    // Walk, Kneel and any other gesture without a case keep both hands low at the sides. Every
    // hand point passes through up(), so seated and kneeling arms drop with the body.
    switch (g) {
    case Gesture::Wave: hand1 = up({0.16, -1.12}); hand2 = up({-0.06, -0.52}); break;
    case Gesture::Cheer: hand1 = up({0.12, -1.14}); hand2 = up({-0.12, -1.1}); break;
    case Gesture::Point: hand1 = up({0.4, -0.86}); hand2 = up({-0.05, -0.52}); break;
    case Gesture::Carry: hand1 = up({0.14, -0.62}); hand2 = up({0.1, -0.64}); break;
    case Gesture::Work: hand1 = up({0.3, -0.5}); hand2 = up({0.22, -0.62}); break;
    case Gesture::Sit: hand1 = up({0.22, -0.52}); hand2 = up({0.18, -0.54}); break;
    default: hand1 = up({0.06, -0.5}); hand2 = up({-0.06, -0.5}); break;
    }
    // The far arm's elbow is set back 0.03 from the midpoint. It is pushed before the bundle and
    // the near arm, so both lie over it.
    f.parts.push_back(line({shoulder, {(shoulder.x + hand2.x) / 2 - 0.03, (shoulder.y + hand2.y) / 2}, hand2}, 0.06, shade(w.woman ? coat : coat, -0.1)));
    // The bundle adds drop directly instead of calling up(); for Carry, drop is 0.
    if (g == Gesture::Carry) f.parts.push_back(poly(box(0.06, -0.7 + drop, 0.28, -0.52 + drop), {ramps::Earth, 0.45, 0.3}));   // a bundle
    // The near arm's elbow sits 0.02 forward and lower than the midpoint. Only this hand gets a
    // skin oval.
    f.parts.push_back(line({shoulder, {(shoulder.x + hand1.x) / 2 + 0.02, (shoulder.y + hand1.y) / 2 + 0.02}, hand1}, 0.06, coat));
    f.parts.push_back(oval(hand1, 0.03, 0.028, skin));
    // The head and the hat.
    f.parts.push_back(oval(up({0.02, -0.9}), 0.062, 0.07, skin));
    double hx = 0.02;
    switch (w.hat) {
    // With no hat, a dark cap-shaped polygon covers the crown of the head.
    case HatKind::None: f.parts.push_back(poly({up({hx - 0.065, -0.92}), up({hx - 0.05, -0.97}), up({hx + 0.04, -0.975}), up({hx + 0.06, -0.93})}, {Ramp{1, 6}, 0.2, 0.2})); break;
    case HatKind::Kepi:
    case HatKind::Cap:
        // Kepi and Cap share the peaked outline that drillSoldier also uses for its kepi.
        f.parts.push_back(poly({up({hx - 0.07, -0.92}), up({hx - 0.06, -1.01}), up({hx + 0.04, -0.99}), up({hx + 0.07, -0.93}), up({hx + 0.12, -0.925}), up({hx + 0.07, -0.91})}, hatM));
        break;
    case HatKind::Slouch:
    case HatKind::Straw: {
        Material m = w.hat == HatKind::Straw ? Material{ramps::Wheat, 0.75, 0.3} : hatM;
        // Slouch and Straw share a broad brim with a raised crown and differ only in material.
        f.parts.push_back(poly({up({hx - 0.13, -0.94}), up({hx + 0.14, -0.94}), up({hx + 0.12, -0.96}), up({hx + 0.05, -0.97}), up({hx + 0.04, -1.03}), up({hx - 0.05, -1.03}), up({hx - 0.06, -0.97}), up({hx - 0.13, -0.96})}, m));
        break;
    }
    case HatKind::TopHat:
        f.parts.push_back(poly({up({hx - 0.1, -0.95}), up({hx + 0.11, -0.95}), up({hx + 0.07, -0.96}), up({hx + 0.07, -1.14}), up({hx - 0.06, -1.14}), up({hx - 0.06, -0.96})}, {Ramp{1, 5}, 0.15, 0.2}));
        break;
    case HatKind::Bonnet: f.parts.push_back(poly(smooth({up({hx - 0.08, -0.86}), up({hx - 0.07, -1.0}), up({hx + 0.05, -1.0}), up({hx + 0.09, -0.9})}, 3), hatM)); break;
    case HatKind::Fez: f.parts.push_back(poly({up({hx - 0.05, -0.95}), up({hx + 0.06, -0.95}), up({hx + 0.05, -1.04}), up({hx - 0.04, -1.04})}, {Ramp{17, 4}, 0.8, 0.3})); break;
    }
    if (g == Gesture::Walk && stride > 0.5) {
    }
    return f;
}

// A fixed set of six materials, listed in the field order of Dress.
Dress zouaveDress() {
    return Dress{{ramps::Sky, 0.12, 0.35}, {Ramp{17, 5}, 0.8, 0.4}, {Ramp{17, 5}, 0.7, 0.2},
                 {ramps::Stone, 0.85, 0.2}, {ramps::Stone, 0.45, 0.5}, {ramps::Dusk, 0.72, 0.25}};
}
Dress sailorDress() {
    return Dress{{ramps::Sky, 0.05, 0.3}, {ramps::Sky, 0.08, 0.3}, {ramps::Stone, 0.9, 0.2},
                 {ramps::Earth, 0.12, 0.2}, {ramps::Stone, 0.45, 0.5}, {ramps::Dusk, 0.68, 0.25}};
}
// Earth ramp at the tone given, with the same third value as the other skins.
Material darkSkin(double tone) { return {ramps::Earth, tone, 0.3}; }
Dress coloredTroopsDress() {
    // The unionDress materials with only the skin replaced.
    Dress d = unionDress();
    d.skin = darkSkin(0.28);
    return d;
}
Dress greatcoatDress(bool confederate) {
    // Starts from the matching side's dress and replaces only the coat.
    Dress d = confederate ? confederateDress() : unionDress();
    d.coat = confederate ? Material{ramps::Stone, 0.55, 0.35} : Material{ramps::Sky, 0.55, 0.35};
    return d;
}
Dress butternutDress() {
    // The confederateDress materials with the coat, trousers and cap replaced, in earth and wheat
    // tones.
    Dress d = confederateDress();
    d.coat = {ramps::Wheat, 0.35, 0.35};
    d.trousers = {ramps::Earth, 0.45, 0.3};
    d.cap = {ramps::Earth, 0.25, 0.2};
    return d;
}

} // namespace kit::encyclopedia_art
