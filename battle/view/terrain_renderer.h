// The terrain renderer: the camera's window of cells becomes lit, projected triangles, cut by
// each cell's tile family and shape, queued when they face the camera and filled span by span
// into the render target with a test against the depth buffer.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/view/battle_camera.h"

class Terrain;
class TextureSet;
class Viewport;
template <class Element>
class BasicBattleScene;

// A corner of the mesh: world x, y, z and a brightness, or after projection screen x, screen y
// and depth with the same brightness.
struct TerrainVertex {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t shade = 0;
};

struct TerrainTriangle {
    TerrainVertex a, b, c;
    uint8_t tile = 0;   // its attributes give the texture and the shade ramp
};

// Triangles waiting to be filled, drawn last-queued first. The storage is kept between
// rebuilds.
using TriangleQueue = std::vector<TerrainTriangle>;

// The left and right ends of every line a triangle covers.
class SpanBuffer {
public:
    struct LineEntry {
        int32_t x = 0;
        int32_t depth = 0;
        int32_t shade = 0;
    };

    // Lines first .. first + count - 1, every entry empty: a left end right of any pixel and a
    // right end left of any, so that only the triangle's own points set them.
    void reset(int32_t first, int32_t count);
    // The points of the edge from a to b (screen x, screen y, depth, shade).
    void addEdge(const TerrainVertex& a, const TerrainVertex& b);
    void addPoint(int32_t x, int32_t y, int32_t depth, int32_t shade);

    int32_t firstLine() const { return first_; }
    int32_t lineCount() const { return count_; }
    const LineEntry& left(int i) const { return left_[size_t(i)]; }
    const LineEntry& right(int i) const { return right_[size_t(i)]; }

private:
    int32_t first_ = 0;
    int32_t count_ = 0;
    std::vector<LineEntry> left_, right_;
};

// The mesh of a shape (0-15) of the water and linear tile families: corners in (u, v) over the
// cell (u from the west side, v from the north, 0 and 255 the edges) and triangles of three
// corners, flag 1 drawn with the family's own tile, 0 with the ground around it.
struct CellMesh {
    uint8_t vertexCount;
    uint8_t u[16];
    uint8_t v[16];
    uint8_t triangleCount;
    uint8_t triangles[18][4];
};
extern const std::array<CellMesh, 16> cellPatterns;

// The shade index (0-13) of each pixel of a span whose ends have the brightnesses left and
// right, clipped to count pixels. For tests: the fill uses the same steps.
std::vector<int> spanShadeIndices(int32_t leftShade, int32_t rightShade, int32_t count);

// Queues the triangle when it faces the camera (or is seen edge-on).
void queueTriangle(TriangleQueue& queue, const TerrainVertex& a, const TerrainVertex& b, const TerrainVertex& c,
                   uint8_t tile);
// A cell's mesh from its four projected corners (north-west, north-east, south-west,
// south-east); at zoom steps above 0 the inner points are pulled towards the middle.
void drawCellPattern(TriangleQueue& queue, const TerrainVertex corners[4], int shape, uint8_t familyTile,
                     uint8_t groundTile, int zoom);

// Draws the camera's window into the scene's render target and depth buffer, and hands the
// near edge to the sky band, which paints the sky first. The camera is framed already.
template <class Element>
void renderTerrain(BasicBattleScene<Element>& scene, const Terrain& terrain);
// Fills every queued triangle (after building and installing the shade ramps and clearing the
// depth buffer) and empties the queue.
template <class Element>
void flushTriangles(BasicBattleScene<Element>& scene);
