// Simple figures from shared parametric recipes: soldiers, horses and riders, field guns, flags,
// buildings and trees, at any size. A figure is a list of parts in its own units (height 1,
// standing at 0, 0 and facing right); each part is shaded along its ramp by a light from the
// upper left, edges blend with what lies behind, an outline may ring the whole silhouette, and
// haze draws distant figures toward the colour of the air.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/kit/art/painter/shapes.h"

namespace kit::painter {

struct Material {
    Ramp ramp;
    double tone = 0.5;     // 0 to 1 along the ramp
    double relief = 0.3;   // how far the light moves the tone across the part
};

struct Part {
    enum Kind { Polygon, Line, Oval } kind = Polygon;
    Ring points;           // Polygon: the outline; Line: the path; Oval: centre and radii (x, y)
    double width = 0;      // Line only
    Material material;
};

struct Figure {
    std::vector<Part> parts;   // drawn in order
};

// Where and how a figure is drawn.
struct Placement {
    Pt at;                       // the figure's 0, 0 on the canvas
    double height = 20;          // pixels for one unit
    bool mirror = false;         // facing left
    double haze = 0;             // 0 to 1: the share of the air's colour
    Ramp air = ramps::Sky;       // the ramp the haze draws toward
    double airTone = 0.7;
    double outline = 0;          // width of the silhouette's ring in pixels, 0 for none
    uint8_t outlineInk = 192;
};

void draw(Canvas& c, const Figure& f, const Placement& p);

// The two armies' dress: coat, trousers, cap, leather, metal and skin.
struct Dress {
    Material coat, trousers, cap, leather, metal, skin;
};
Dress unionDress();
Dress confederateDress();

enum class Pose { Standing, Marching, Firing, Kneeling, Charging, Ramming };
// Without the musket the man alone: what another's shot must clear.
Figure soldier(const Dress& d, Pose pose, double stride = 0, bool musket = true);
// The muzzle of his musket in the figure's units.
Pt soldierMuzzle(Pose pose);
// A horse, with its rider (an officer waving his sword) when rider is not null. Unit: the height
// at the withers is about 0.62, the rider's head about 1.
Figure horse(const Material& coat, const Dress* rider, double stride = 0);
// A field gun on its carriage, muzzle to the right; unit: the wheel's diameter is about 0.5.
Figure fieldGun(const Material& barrel, const Material& carriage, double elevation = 0.05);
enum class FlagDesign { Union, Confederate, Red, Blue };
// Draws a flag on its staff straight away (its cloth is not made of parts): the staff's foot at
// at, height and flag size in pixels, wave 0 (limp) to 1 (flying), phase shifting the ripples.
void flag(Canvas& c, Pt foot, double staff, double w, double h, FlagDesign design, double wave, double phase,
          double haze = 0, Ramp air = ramps::Sky);
enum class Building { House, Church, Barn };
// Unit: the front is about 1 wide, standing at 0, 0; side shows the depth to the right.
Figure building(Building kind, const Material& walls, const Material& roof, double side = 0.35);
enum class Tree { Broadleaf, Conifer, Poplar };
// Unit: the tree's height; seed varies the crown.
Figure tree(Tree kind, const Material& leaves, const Material& trunk, unsigned seed);

} // namespace kit::painter
