// Shading by ramp: a tone from 0 (dark) to 1 (light) becomes an entry of a ramp, dithered in an
// ordered pattern (steady, for brushes and small shapes) or by error diffusion (for large soft
// fields such as skies, haze and smoke, where a pattern would show).
#pragma once
#include <functional>

#include "tools/kit/art/painter/canvas.h"

namespace kit::painter {

// The 8 x 8 ordered-dither threshold at a pixel, from 0 to 63/64.
double bayer(int x, int y);

// A tone at each point, 0 to 1.
using Tone = std::function<double(double x, double y)>;
// A colour at each point, for fields diffused over a set of entries.
using Field = std::function<Rgb(double x, double y)>;
// Which pixels a fill covers.
using Mask = std::function<bool(int x, int y)>;

// The ramp shaded by the tone, ordered-dithered between neighbouring entries.
Brush rampBrush(Ramp ramp, Tone tone);
// The ramp at one tone, ordered-dithered.
Brush rampBrush(Ramp ramp, double tone);

// Floyd-Steinberg diffusion (serpentine) of the tone over the ramp, on the pixels of the box
// the mask allows (all of the box without a mask). The error stays inside the masked pixels.
void diffuseTone(Canvas& c, Box box, Ramp ramp, const Tone& tone, const Mask& mask = nullptr);
// The same with a colour field over a set of entries: skies that run from blue to the glow of
// the horizon, smoke that takes the light of the sky.
void diffuseField(Canvas& c, Box box, const IndexSet& set, const Field& field, const Mask& mask = nullptr);
// An ordered dither of a colour field over a set: every pixel takes the nearest entry to the
// colour nudged by the threshold, so a pattern of two neighbouring entries stands for the colour
// between them.
void orderedField(Canvas& c, Box box, const IndexSet& set, const Field& field, double spread = 12,
                  const Mask& mask = nullptr);

// A translucent layer: where the density (0 to 1) is above zero, the colour already there is
// drawn toward the field's colour by that share, diffused over the set. Smoke, mist, haze over
// distant ground, and the tint of land on a map.
using Density = std::function<double(double x, double y)>;
void glaze(Canvas& c, Box box, const IndexSet& set, const Density& density, const Field& colour);

// A soft vertical gradient of a ramp over a box, from tone top to tone bottom, diffused.
void gradient(Canvas& c, Box box, Ramp ramp, double top, double bottom);

} // namespace kit::painter
