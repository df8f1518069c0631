// Where a scene happens: the sky by the time of day, the land by the season in ridges that fade
// into the air, water that mirrors the sky, and the smoke, fire and snow over it all. A stage
// fills its canvas at any size, so that the small vignettes and the full scenes share it.
#pragma once
#include <functional>
#include <vector>

#include "tools/kit/art/encyclopedia/look.h"
#include "tools/kit/art/painter/figures.h"

namespace kit::encyclopedia_art {

using painter::Placement;
using painter::Pt;
using painter::Ring;

enum class Time { Dawn, Morning, Noon, Evening, Dusk, Night };
enum class Season { Spring, Summer, Autumn, Winter };
enum class Weather { Fair, Clouded, Overcast, Storm };

// What lies between the horizon and the foreground.
enum class Water { None, River, Sea, Harbour };
struct Landscape {
    double horizon = 0.45;     // of the height
    double hills = 0.5;        // how high the far hills stand, 0 none
    double ridge = 0.5;        // the middle ridge, 0 none
    double woods = 0.4;        // how much of the ridges is wooded
    double fields = 0.5;       // ploughed and sown fields in the middle ground
    Water water = Water::None;
    double shore = 0.6;        // River: the band's middle (of the height); Sea, Harbour: the far shore's height
    double waterTop = 0.55;    // River: where the band begins; Sea: where the shore meets the sea
    bool snow = false;
    bool town = false;         // roofs and a spire on the far ridge
};

struct Stage {
    Canvas& c;
    int W, H;
    Time time = Time::Noon;
    Season season = Season::Summer;
    Weather weather = Weather::Fair;
    Landscape land;
    unsigned seed = 1;
    double unit = 0.3;         // a man's height in the foreground, of the height

    Stage(Canvas& canvas, Time t, Season s, Weather w, const Landscape& l, unsigned seed, double unit = 0.3);
    double horizonY() const { return land.horizon * H; }
    // Where the ground lies at a depth (0 at the horizon, 1 at the bottom edge).
    double groundY(double depth) const { return horizonY() + depth * (H - horizonY()); }
    // A man's height in pixels standing at a ground y.
    double manAt(double y) const;
    // The share of the air's colour over something at ground y.
    double hazeAt(double y) const;
    // The air's colour near the horizon, and the light's colour on lit surfaces.
    Rgb air() const;
    Rgb light() const;
    double sunX() const;       // where the sun (or the moon) stands, in pixels
    double sunY() const;
    // The sky's colour at a point.
    Rgb sky(double x, double y) const;
    // The land's (or water's) colour at a point below the sky line; the sky above it.
    Rgb view(double x, double y) const;
    double skyline(double x) const;    // the top of the land at x
    Placement placement(Pt at, double height, bool mirror = false, double outline = 0) const;
};

// Sky and land over the whole canvas, diffused over the picture ramps.
void paintBackdrop(Stage& s);
// Stars and a moon in a night sky; in another time nothing.
void paintNight(Stage& s);

// Smoke rolling along a line, each billow lit from the sun's side.
struct Drift {
    double x0, y0, x1, y1, r, thickness;
    unsigned seed;
};
void smoke(Stage& s, const std::vector<Drift>& drifts, double warmth = 0.2, double darkness = 0);
// Flames and the glow round them, a column of dark smoke above.
void fire(Stage& s, double x, double y, double size, unsigned seed, bool column = true);
// A burst of flame and smoke (a shell, a muzzle).
void flash(Stage& s, double x, double y, double size);
// Falling snow or rain over the whole picture.
void snowfall(Stage& s, double amount);
void rain(Stage& s, double amount);
// A shadow on the ground under something standing at (x, y) of the width.
void groundShadow(Stage& s, double x, double y, double w, double strength = 0.4);

// Trees in a band across the picture at a ground y, from x0 to x1.
void treeLine(Stage& s, double x0, double x1, double y, double height, double density, unsigned seed);
// A rail fence and a stone wall along a line.
void railFence(Stage& s, Pt a, Pt b, double height);
void stoneWall(Stage& s, Pt a, Pt b, double height);
// Tufts of grass and weeds along the bottom edge.
void foreground(Stage& s, double depth, unsigned seed);

} // namespace kit::encyclopedia_art
