#include "tools/scenario/battle_field.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "battle/ground/generator.h"
#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "framework/core/random.h"

namespace kit::battle {

namespace {

constexpr int Cells = Terrain::FinestCells;
constexpr double CellYards = 2.0 * HalfFieldYards / Cells;  // 55

// A surface on an n x n grid of vertices over the field, some held at given heights.
struct Membrane {
    int n;
    double spacing;  // yards between vertices
    std::vector<double> feet;
    std::vector<uint8_t> held;

    explicit Membrane(int vertices) : n(vertices), spacing(2.0 * HalfFieldYards / (vertices - 1)),
                                      feet(size_t(vertices) * vertices, 0), held(size_t(vertices) * vertices, 0) {}

    bool vertexOf(double x, double z, int& vx, int& vz) const {
        vx = int(std::lround((x + HalfFieldYards) / spacing));
        vz = int(std::lround((z + HalfFieldYards) / spacing));
        return vx >= 0 && vz >= 0 && vx < n && vz < n;
    }
    void hold(int vx, int vz, double f, bool overwrite) {
        const size_t i = size_t(vz) * n + vx;
        if (held[i] && !overwrite) return;
        feet[i] = f;
        held[i] = 1;
    }
    // Every vertex a line of heights passes, at the height between its points.
    void holdLine(const std::vector<HeightSpot>& points, bool overwrite) {
        for (size_t k = 0; k + 1 < points.size(); ++k) {
            const HeightSpot& a = points[k];
            const HeightSpot& b = points[k + 1];
            const double length = std::hypot(double(b.at.x - a.at.x), double(b.at.z - a.at.z));
            const int steps = std::max(1, int(length / (spacing / 4)));
            for (int s = 0; s <= steps; ++s) {
                const double t = double(s) / steps;
                int vx, vz;
                if (vertexOf(a.at.x + t * (b.at.x - a.at.x), a.at.z + t * (b.at.z - a.at.z), vx, vz))
                    hold(vx, vz, a.feet + t * (b.feet - a.feet), overwrite);
            }
        }
    }
    // The free vertices relax towards the mean of their neighbours (over-relaxed); the edges
    // take only the neighbours inside the grid, so the ground runs on beyond them.
    void relax(int passes) {
        const double omega = 1.85;
        for (int pass = 0; pass < passes; ++pass) {
            double change = 0;
            for (int z = 0; z < n; ++z)
                for (int x = 0; x < n; ++x) {
                    const size_t i = size_t(z) * n + x;
                    if (held[i]) continue;
                    double sum = 0;
                    int count = 0;
                    if (x > 0) sum += feet[i - 1], ++count;
                    if (x + 1 < n) sum += feet[i + 1], ++count;
                    if (z > 0) sum += feet[i - n], ++count;
                    if (z + 1 < n) sum += feet[i + n], ++count;
                    const double next = feet[i] + omega * (sum / count - feet[i]);
                    change = std::max(change, std::fabs(next - feet[i]));
                    feet[i] = next;
                }
            if (change < 0.01) break;
        }
    }
    // Bilinear from a coarser surface, as a start for the relaxation.
    void startFrom(const Membrane& coarse) {
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                const double cx = double(x) * (coarse.n - 1) / (n - 1), cz = double(z) * (coarse.n - 1) / (n - 1);
                const int x0 = std::min(int(cx), coarse.n - 2), z0 = std::min(int(cz), coarse.n - 2);
                const double fx = cx - x0, fz = cz - z0;
                auto at = [&](int a, int b) { return coarse.feet[size_t(b) * coarse.n + a]; };
                feet[size_t(z) * n + x] = (at(x0, z0) * (1 - fx) + at(x0 + 1, z0) * fx) * (1 - fz) +
                                          (at(x0, z0 + 1) * (1 - fx) + at(x0 + 1, z0 + 1) * fx) * fz;
            }
    }
    double sample(double x, double z) const {
        int vx, vz;
        vertexOf(std::clamp(x, -double(HalfFieldYards), double(HalfFieldYards)),
                 std::clamp(z, -double(HalfFieldYards), double(HalfFieldYards)), vx, vz);
        return feet[size_t(vz) * n + vx];
    }
};

// A hill's dome: its summit at the centre falling smoothly to its foot at the radius.
double domeFeet(const Hill& h, double foot, double d) {
    const double t = std::min(1.0, d / h.radiusYards);
    return foot + (h.summitFeet - foot) * 0.5 * (1 + std::cos(3.14159265358979 * t));
}

void holdFeatures(const BattleSource& battle, Membrane& m) {
    // Water first: streams and runs keep their valley floors wherever a ridge line or a hill
    // crosses them.
    for (const Stream& s : battle.streams) m.holdLine(s.points, false);
    std::vector<uint8_t> valley = m.held;
    for (const HeightLine& l : battle.heightLines) m.holdLine(l.points, false);
    for (const Hill& h : battle.hills)
        for (int vz = 0; vz < m.n; ++vz)
            for (int vx = 0; vx < m.n; ++vx) {
                const double x = vx * m.spacing - HalfFieldYards, z = vz * m.spacing - HalfFieldYards;
                const double d = std::hypot(x - h.at.x, z - h.at.z);
                const size_t i = size_t(vz) * m.n + vx;
                if (d > h.radiusYards || valley[i]) continue;
                const double dome = domeFeet(h, h.footFeet, d);
                // Where two rise together the higher holds.
                if (!m.held[i] || m.feet[i] < dome) m.hold(vx, vz, dome, true);
            }
}

Membrane solve(const BattleSource& battle, const std::vector<Hill>& hills) {
    BattleSource view = battle;
    view.hills = hills;
    std::unique_ptr<Membrane> previous;
    for (int vertices : {17, 33, 65, 129}) {
        auto m = std::make_unique<Membrane>(vertices);
        if (previous) {
            m->startFrom(*previous);
        } else {
            double sum = 0;
            int count = 0;
            for (const HeightLine& l : battle.heightLines)
                for (const HeightSpot& p : l.points) sum += p.feet, ++count;
            for (const Stream& s : battle.streams)
                for (const HeightSpot& p : s.points) sum += p.feet, ++count;
            std::fill(m->feet.begin(), m->feet.end(), count ? sum / count : battle.baseFeet);
        }
        holdFeatures(view, *m);
        m->relax(vertices * 8);
        previous = std::move(m);
    }
    return *previous;
}

bool inside(const std::vector<Spot>& polygon, double x, double z) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const double xi = polygon[i].x, zi = polygon[i].z, xj = polygon[j].x, zj = polygon[j].z;
        if ((zi > z) != (zj > z) && x < (xj - xi) * (z - zi) / (zj - zi) + xi) in = !in;
    }
    return in;
}

double cellCentreYards(int c) { return (c + 0.5) * CellYards - HalfFieldYards; }

// The cells a line passes, each joined to the next by an edge.
std::vector<std::pair<int, int>> cellsAlong(const std::vector<Spot>& points) {
    std::vector<std::pair<int, int>> cells;
    auto add = [&](int cx, int cz) {
        if (!cells.empty()) {
            auto [px, pz] = cells.back();
            if (px == cx && pz == cz) return;
            if (px != cx && pz != cz) cells.emplace_back(cx, pz);
        }
        cells.emplace_back(cx, cz);
    };
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const Spot a = points[k], b = points[k + 1];
        const double length = std::hypot(double(b.x - a.x), double(b.z - a.z));
        const int steps = std::max(1, int(length / (CellYards / 4)));
        for (int s = 0; s <= steps; ++s) {
            const double t = double(s) / steps;
            add(int(std::floor((a.x + t * (b.x - a.x) + HalfFieldYards) / CellYards)),
                int(std::floor((a.z + t * (b.z - a.z) + HalfFieldYards) / CellYards)));
        }
    }
    return cells;
}

double distanceToSegment(double x, double z, Spot a, Spot b) {
    const double dx = b.x - a.x, dz = b.z - a.z;
    const double length2 = dx * dx + dz * dz;
    double t = length2 > 0 ? ((x - a.x) * dx + (z - a.z) * dz) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (a.x + t * dx), z - (a.z + t * dz));
}

std::vector<Spot> flat(const std::vector<HeightSpot>& points) {
    std::vector<Spot> out;
    for (const HeightSpot& p : points) out.push_back(p.at);
    return out;
}

// Yards to the level's cell coordinates (not clamped: roads may start beyond the edge).
int cellCoordinate(double yards) { return int(std::floor((yards + HalfFieldYards) / CellYards)); }

void layLine(TerrainLevel& level, const std::vector<Spot>& points, Random& random) {
    int x = cellCoordinate(points[0].x), z = cellCoordinate(points[0].z);
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const Spot a = points[k], b = points[k + 1];
        const double length = std::hypot(double(b.x - a.x), double(b.z - a.z)) / CellYards;
        const int pieces = std::max(1, int(std::ceil(length / RoadPieceCells)));
        for (int p = 1; p <= pieces; ++p) {
            const double t = double(p) / pieces;
            const int tx = cellCoordinate(a.x + t * (b.x - a.x)), tz = cellCoordinate(a.z + t * (b.z - a.z));
            if (tx == x && tz == z) continue;
            level.layRoad(x, z, tx, tz, 4, random);
            x = tx;
            z = tz;
        }
    }
    // The walk stops on its target: the line's last cell is laid here.
    if (level.hasCell(x, z) && !tile::isWater(level.tileAt(x, z)) && !tile::isRoad(level.tileAt(x, z))) {
        level.setTile(x, z, tile::Road);
        level.flattenCell(x, z);
    }
}

} // namespace

int32_t positionOfYards(int yards) { return int32_t(std::lround(yards * 983040.0 / (2 * HalfFieldYards))); }
int32_t worldOfYards(int yards) { return int32_t(std::lround(yards * double(Terrain::MapSize) / (2 * HalfFieldYards))); }
int cellOfYards(int yards) { return std::clamp(cellCoordinate(yards), 0, Cells - 1); }

std::vector<double> surfaceFeet(const BattleSource& battle) {
    // The hills whose foot is not given stand on the ground the other features make.
    std::vector<Hill> hills = battle.hills;
    bool needGround = false;
    for (const Hill& h : hills) needGround |= h.footFeet < 0;
    if (needGround) {
        const Membrane ground = solve(battle, {});
        for (Hill& h : hills) {
            if (h.footFeet >= 0) continue;
            double foot = h.summitFeet;
            for (int a = 0; a < 16; ++a) {
                const double angle = a * 3.14159265358979 / 8;
                foot = std::min(foot, ground.sample(h.at.x + h.radiusYards * std::cos(angle), h.at.z + h.radiusYards * std::sin(angle)));
            }
            h.footFeet = int(std::lround(foot));
        }
    }
    return solve(battle, hills).feet;
}

void shapeThirdFamily(TerrainLevel& level) {
    const int n = level.cells();
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            if (!tile::isThirdLinear(level.tileAt(x, z))) continue;
            uint8_t mask = 0;
            if (x + 1 < n && tile::isThirdLinear(level.tileAt(x + 1, z))) mask |= tile::East;
            if (z > 0 && tile::isThirdLinear(level.tileAt(x, z - 1))) mask |= tile::North;
            if (x > 0 && tile::isThirdLinear(level.tileAt(x - 1, z))) mask |= tile::West;
            if (z + 1 < n && tile::isThirdLinear(level.tileAt(x, z + 1))) mask |= tile::South;
            level.setTile(x, z, uint8_t(tile::ThirdLinear + tile::maskToShape[mask]));
        }
}

void rasteriseField(const BattleSource& battle, Terrain& terrain, SceneryGrid& fieldObjects) {
    fieldObjects.clear();
    TerrainLevel& level = terrain.finest();

    // Heights, to the battle's scale.
    const std::vector<double> feet = surfaceFeet(battle);
    for (int z = 0; z <= Cells; ++z)
        for (int x = 0; x <= Cells; ++x) {
            const double f = feet[size_t(z) * (Cells + 1) + x];
            const long step = std::lround((f - battle.baseFeet) / battle.feetPerStep);
            if (step < 0 || step > 255)
                throw std::runtime_error(battle.folder + ": the ground at vertex (" + std::to_string(x) + ", " +
                                         std::to_string(z) + ") is " + std::to_string(int(f)) +
                                         " feet, beyond what a height byte holds at this scale");
            level.setVertexHeight(x, z, uint8_t(step));
        }

    // Ground: the fill, then the areas in the order of the sources, later ones on top.
    level.fillTiles(battle.fill, false, false);
    for (const Area& a : battle.areas)
        for (int z = 0; z < Cells; ++z)
            for (int x = 0; x < Cells; ++x)
                if (inside(a.polygon, cellCentreYards(x), cellCentreYards(z))) level.stampTiles(a.code, x, z, 1, false, false);

    // Towns: yards, and a house on every other cell, alternating rows.
    std::vector<std::pair<int, int>> houses;
    for (const Town& t : battle.towns)
        for (int z = 0; z < Cells; ++z)
            for (int x = 0; x < Cells; ++x)
                if (inside(t.polygon, cellCentreYards(x), cellCentreYards(z))) {
                    level.stampTiles(tile::Yard, x, z, 1, false, false);
                    if ((x + z) % 2 == 0 && z % 2 == 0) houses.emplace_back(x, z);
                }

    // Walls and fences.
    for (const Polyline& l : battle.lines)
        if (l.kind == LineKind::Wall || l.kind == LineKind::Fence)
            for (auto [x, z] : cellsAlong(l.points))
                if (level.hasCell(x, z)) level.setTile(x, z, tile::ThirdLinear);

    // Water: every cell the stream's line passes, and those within half its width.
    for (const Stream& s : battle.streams) {
        if (!s.water) continue;
        const std::vector<Spot> line = flat(s.points);
        for (auto [x, z] : cellsAlong(line))
            if (level.hasCell(x, z)) level.setTile(x, z, tile::Water);
        if (s.widthYards > CellYards)
            for (int z = 0; z < Cells; ++z)
                for (int x = 0; x < Cells; ++x)
                    for (size_t k = 0; k + 1 < line.size(); ++k)
                        if (distanceToSegment(cellCentreYards(x), cellCentreYards(z), line[k], line[k + 1]) <= s.widthYards / 2.0) {
                            level.setTile(x, z, tile::Water);
                            break;
                        }
    }

    Random random;
    random.seed(RoadSeed);
    // Railways: walked as roads on a blank level, laid here as the second road family.
    for (const Polyline& l : battle.lines) {
        if (l.kind != LineKind::Railway) continue;
        TerrainLevel scratch(Cells, Terrain::FinestCellSize);
        scratch.fillTiles(tile::OpenGround, false, false);
        layLine(scratch, l.points, random);
        for (int z = 0; z < Cells; ++z)
            for (int x = 0; x < Cells; ++x)
                if (tile::isRoad(scratch.tileAt(x, z)) && !tile::isWater(level.tileAt(x, z))) {
                    level.setTile(x, z, tile::SecondRoad);
                    level.flattenCell(x, z);
                }
    }
    for (const Polyline& l : battle.lines)
        if (l.kind == LineKind::Road) layLine(level, l.points, random);

    // Buildings, placed as the generator places field objects, with their yards; roads and
    // water keep their cells.
    auto place = [&](uint8_t pair, int x, int z, int facing) {
        const uint8_t direction = uint8_t(((facing + 22) % 360) / 45);  // 0 north, clockwise
        static const uint8_t typeOffset[8] = {1, 0, 1, 0, 1, 0, 1, 0};
        static const uint8_t facingOf[8] = {2, 3, 3, 0, 0, 1, 1, 2};
        const uint8_t type = uint8_t(pair + typeOffset[direction]);
        const uint8_t placement = fieldObjectPlacement[type];
        const int32_t cx = Terrain::cellIndex(worldOfYards(x)), cz = Terrain::cellIndex(worldOfYards(z));
        int32_t wx = Terrain::cellToWorld(cx), wz = Terrain::cellToWorld(cz);
        if (placement & 1) {
            wx += Terrain::FinestCellSize / 2;
            wz += Terrain::FinestCellSize / 2;
        }
        level.stampTiles(tile::Yard, cx, cz, placement, true, true);
        (void)fieldObjects.insert(std::make_unique<SceneryObject>(type, GroundPoint{wx, wz}, facingOf[direction]));
    };
    for (const Building& b : battle.buildings) place(uint8_t(b.kind), b.at.x, b.at.z, b.facing);
    for (auto [x, z] : houses)
        if (level.tileAt(x, z) == tile::Yard) place(uint8_t(BuildingKind::House), int(cellCentreYards(x)), int(cellCentreYards(z)), (x * 7 + z * 3) % 4 * 90);

    level.shapeTiles();
    shapeThirdFamily(level);
    level.smooth();
    terrain.buildCoarseLevels();
    level.shapeTiles();
}

} // namespace kit::battle
