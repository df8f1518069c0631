// A historical battlefield made from its sources with the generator's own level operations,
// so that it has the edges, crossings and water of a generated field: heights from the lines
// and hills of the sources (a smooth surface through them, kept to the battle's vertical
// scale), ground kinds by area, water along each stream, roads and railways laid by layRoad
// segment by segment, walls and fences as the third linear family, a field object with its
// yard for every building and house of a town; then the water settles, the shapes join up, the
// ground is smoothed once and the coarse levels are built.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/kit/battle/battle_sources.h"

class SceneryGrid;
class Terrain;
class TerrainLevel;

namespace kit::battle {

// The roads' walks draw from a generator of this seed, so every build lays them alike.
constexpr uint32_t RoadSeed = 1861;
// Road walks at the least wander, in pieces of at most this many cells, follow their lines.
constexpr int RoadPieceCells = 3;

// Yards to battle positions (16.16 units from the centre; 139.636 a yard) and world units.
int32_t positionOfYards(int yards);
int32_t worldOfYards(int yards);
// The level-0 cell of a spot, clamped to the grid.
int cellOfYards(int yards);

// The heights of the 129 x 129 vertices in feet: the sources' lines, streams and hills held,
// the ground between them as smooth as it can be.
std::vector<double> surfaceFeet(const BattleSource& battle);

// Level 0 of the terrain and the field objects, then the coarse levels. A height beyond what a
// byte holds at the battle's scale is an error naming the feature.
void rasteriseField(const BattleSource& battle, Terrain& terrain, SceneryGrid& fieldObjects);

// The third linear family's cells take the shapes of their neighbours of the family.
void shapeThirdFamily(TerrainLevel& level);

} // namespace kit::battle
