// The cabinet-maker's parts of the campaign's pictures: walnut, tooled leather, brass fillets
// and studs, and the recesses where the game puts its own map, panels and buttons. Walnut and
// leather take the picture ramps; the recesses keep to the screen's own colours, so that what
// the game draws into them sits on the ground it expects.
#pragma once
#include "tools/kit/art/painter/canvas.h"

namespace kit::art {

// Walnut with its grain along the panel (vertical: the grain runs down).
void walnut(painter::Canvas& c, Box box, bool vertical, unsigned seed);
// Dark red leather with a fine pebble and a gilt tooled rule inset from its edge.
void leather(painter::Canvas& c, Box box, unsigned seed);
// A round brass fillet across its width, lit from above (vertical: lit from the left).
void brassBar(painter::Canvas& c, Box box, bool vertical);
// A domed brass stud.
void stud(painter::Canvas& c, double x, double y, double r);
// A recess: a dark ground with its shadowed upper and left edge and a brass lip below and right.
void recess(painter::Canvas& c, Box box);

} // namespace kit::art
