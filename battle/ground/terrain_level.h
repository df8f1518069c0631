// One level of detail of the battlefield: n x n cells of tile codes over (n + 1) x (n + 1)
// vertex heights, row-major from the north-west; a height byte h stands for 8 h world units.
// Every access is checked: a cell off the grid reads as open ground (69), a vertex off it as
// height 0, and writes off the grid do nothing. The generator's operations work on one level.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/random.h"

// A number below m from the shared generator; 0, and nothing drawn, when m is 0.
inline uint32_t drawBelow(Random& random, uint32_t m) { return m ? random.next() % m : 0; }

// Walk directions: 0 south (+z), 1 west (-x), 2 north (-z), 3 east (+x).
namespace walk {

constexpr int South = 0, West = 1, North = 2, East = 3;
constexpr int dx[4] = {0, -1, 0, 1};
constexpr int dz[4] = {1, 0, -1, 0};
constexpr int opposite(int d) { return (d + 2) & 3; }

// The tile shape of a cell entered going one way and left going another: the shape whose mask
// holds both sides; a reversal gives the straight shape of its axis.
inline constexpr uint8_t piece[16] = {1, 5, 1, 6, 4, 2, 6, 2, 1, 3, 1, 4, 3, 2, 5, 2};

// Towards a point (dx, dz) away: the primary direction lies along the larger distance (z on a
// tie), the secondary along the other axis. An axis with no distance left points to +x or +z.
struct Directions {
    int primary;
    int secondary;
};
Directions towards(int64_t dx, int64_t dz);

} // namespace walk

class TerrainLevel {
public:
    // What a cell off the grid counts as: open ground.
    static constexpr uint8_t OffGridTile = 69;

    // No cells and no grids.
    TerrainLevel() = default;
    // n x n cells of the given size, every height 0 and every tile 0.
    TerrainLevel(uint16_t cells, int32_t cellSize);

    uint16_t cells() const { return n_; }
    uint16_t vertices() const { return uint16_t(n_ + 1); }
    int32_t cellSize() const { return cellSize_; }

    bool hasCell(int64_t x, int64_t z) const { return x >= 0 && z >= 0 && x < n_ && z < n_; }
    bool hasVertex(int64_t x, int64_t z) const { return x >= 0 && z >= 0 && x <= n_ && z <= n_; }
    uint8_t tileAt(int64_t x, int64_t z) const { return hasCell(x, z) ? tiles_[cellIndex(x, z)] : OffGridTile; }
    uint8_t vertexHeight(int64_t x, int64_t z) const { return hasVertex(x, z) ? heights_[vertexIndex(x, z)] : 0; }
    void setTile(int64_t x, int64_t z, uint8_t code);
    void setVertexHeight(int64_t x, int64_t z, uint8_t height);

    // The grids as stored, row by row.
    const std::vector<uint8_t>& heights() const { return heights_; }
    const std::vector<uint8_t>& tiles() const { return tiles_; }
    std::vector<uint8_t>& heights() { return heights_; }
    std::vector<uint8_t>& tiles() { return tiles_; }

    // --- The generator's operations --------------------------------------------------------

    // Every cell gets the code (water and road cells kept when asked), then the shaping runs.
    void fillTiles(uint8_t code, bool keepWater, bool keepRoads);
    // A square of size cells, its centre (x, z) rounded north-west.
    void stampTiles(uint8_t code, int64_t x, int64_t z, int64_t size, bool skipWater, bool skipRoads);
    // Every vertex gets v / 8.
    void fillHeights(int32_t v);
    // The corners of cell (x, z) become h, the other vertices of the square of radius r move
    // halfway to it. Vertex rows and columns stop at n - 1.
    void blendSquare(int64_t x, int64_t z, uint8_t h, int64_t r);
    // The four corners of the cell get their mean.
    void flattenCell(int64_t x, int64_t z);
    // Every height moves by draw(2a) - a, kept to 0..255; then the water settles.
    void addNoise(uint8_t a, Random& random);
    // A mound over rows z - d to z + d by midpoint displacement. Returns the deepest span stack
    // it used (the stacks hold ten spans; a span that would not fit is left undivided).
    int raiseHill(int64_t x, int64_t z, uint8_t peak, int64_t d, Random& random);
    // One cross-section of a mound along row z; heights are only ever raised.
    int raiseHillRow(int64_t x, int64_t z, uint8_t h, int64_t d, Random& random);
    // A river from the north edge to just beyond the south edge, at the lowest height.
    void cutRiver(Random& random);
    // A road walk from (x, z) to (tx, tz): roads merge where they cross, water is left alone.
    // Ends at the target, or after 4 n x n steps.
    void layRoad(int64_t x, int64_t z, int64_t tx, int64_t tz, int32_t wander, Random& random);
    // Road and water cells take the shapes of their neighbours; then the water settles.
    void shapeTiles();
    // Water cells lie at the lowest water height; road and yard cells are flattened.
    void settleWater();
    // Every vertex becomes the mean of itself and its neighbours; then the water settles.
    void smooth();

    static constexpr int SpanStackSize = 10;

private:
    size_t vertexIndex(int64_t x, int64_t z) const { return size_t(z) * (n_ + 1) + size_t(x); }
    size_t cellIndex(int64_t x, int64_t z) const { return size_t(z) * n_ + size_t(x); }
    void raiseVertex(int64_t x, int64_t z, int32_t h);

    uint16_t n_ = 0;
    int32_t cellSize_ = 0;
    std::vector<uint8_t> heights_;
    std::vector<uint8_t> tiles_;
};
