// The people of a scene at work, placed on a stage in perspective: lines of battle and their
// smoke, batteries, horsemen, columns on the march, crowds, the fallen; and the buildings, ships
// and trains among them. A figure's size follows from where it stands (Stage::manAt).
#pragma once
#include <vector>

#include "tools/kit/art/encyclopedia/craft.h"
#include "tools/kit/art/encyclopedia/stage.h"

namespace kit::encyclopedia_art {

// The figure turned by angle radians round its foot (a fallen man, a leaning gun).
Figure turned(const Figure& f, double angle);
// Draws a figure standing at the point, sized for a man there (scale of that), with the
// stage's haze and outline.
void place(Stage& s, const Figure& f, Pt at, double scale = 1, bool mirror = false, double lift = 0);

enum class Order { Firing, Charging, Marching, Standing, Kneeling, Mixed, Melee, Loading };
struct LineOfBattle {
    Pt from, to;                 // the front rank's feet, left to right
    Dress dress;
    Order order = Order::Mixed;
    bool facingRight = true;
    int men = 20;
    int ranks = 1;
    double colours = 0.25;       // flags along the line, at these fractions of it (0 none)
    painter::FlagDesign flag = painter::FlagDesign::Union;
    double ragged = 0.3;         // how loose the ranks are
    unsigned seed = 1;
    double fallen = 0;           // the share of men down
    double lift0 = 0, lift1 = 0; // pixels the feet stand above the plain at from and at to (a hill)
};
// The line's men from back to front, with their colour party; returns where the muzzles are.
std::vector<Pt> lineOfBattle(Stage& s, const LineOfBattle& l);
// The smoke of a line's volley before its muzzles, drifting with the wind, and their flashes.
void volley(Stage& s, const std::vector<Pt>& muzzles, bool facingRight, double thickness, unsigned seed, bool flashes = true);

// A battery of guns in line, crews at work; returns the muzzles.
std::vector<Pt> battery(Stage& s, Pt from, Pt to, int guns, const Dress& crew, bool facingRight, bool firing, unsigned seed,
                        double lift0 = 0, double lift1 = 0);
// Horsemen across a line, at the gallop when charging, sabres up.
void horsemen(Stage& s, Pt from, Pt to, int riders, const Dress& dress, bool facingRight, bool charging, unsigned seed);
// A column on the march along a road, from far (a) to near (b), four abreast.
void column(Stage& s, Pt far, Pt near, int files, const Dress& dress, bool facingRight, unsigned seed, double wagons = 0);
// People standing about in a region (x0..x1, from depth y0 to y1 on the ground).
void crowd(Stage& s, double x0, double x1, double y0, double y1, int people, const std::vector<Person>& kinds, unsigned seed,
           Gesture gesture = Gesture::Stand);
// Men lying where they fell.
void casualties(Stage& s, double x0, double x1, double y0, double y1, int men, const Dress& dress, unsigned seed);
// A building of the painter's kinds, or one of these, standing at a point.
enum class House { White, Brick, Barn, Church, Tavern, Gin, Courthouse, Warehouse, Capitol };
void house(Stage& s, House kind, Pt at, double size, bool mirror = false);
// A ship on the water at a point, its length in pixels, smoke from its funnel; returns its gun.
Pt ship(Stage& s, Ship kind, Pt at, double length, bool facingRight, double sails = 0, bool confederate = false, bool firing = false,
        unsigned seed = 1);
// A train on a level track from x0 at ground y, cars behind the engine.
void train(Stage& s, double x0, double y, double height, const std::vector<Car>& cars, bool facingRight, bool steam = true);
// Tents in rows over a region.
void tents(Stage& s, double x0, double x1, double y0, double y1, int count, Tent kind, unsigned seed);
// Flags to mark a side: the design of side 1 or 2.
painter::FlagDesign flagOf(int side);
Dress dressOf(int side);

} // namespace kit::encyclopedia_art
