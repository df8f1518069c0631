// Smooth deterministic noise for the irregular edges of nature: ridges, clouds, smoke, the
// grain of a field. The same arguments give the same value on every machine.
#pragma once

namespace kit::painter {

// Value noise on a unit lattice, 0 to 1, smooth between lattice points.
double valueNoise(double x, double y, unsigned seed);
// Octaves of value noise, each twice as fine and half as strong: 0 to 1.
double fractalNoise(double x, double y, unsigned seed, int octaves = 4);

} // namespace kit::painter
