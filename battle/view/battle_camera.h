// The camera of the 3-D battle view and the light of the battlefield.
//
// The camera orbits the centre of a square window of terrain cells, chosen around the focus
// the player asked for. World units: x east, y up, z south. The view is not mirrored: inside
// project and unproject z is measured northward from the centre, so that at yaw 0 the camera
// looks north with east on its right, and a quarter turn (yaw 0x4000) looks east.
#pragma once
#include <cstdint>

#include "battle/view/depth_buffer.h"
#include "battle/view/vector3.h"

class Terrain;

// The width in world units of the window seen at each zoom step (0 nearest).
inline constexpr int32_t cameraZoomDistances[5] = {960, 1920, 3840, 7680, 15360};

// A window of cells of one terrain level.
struct CellWindow {
    int16_t firstColumn = 0;
    int16_t firstRow = 0;
    int16_t columns = 0;
    int16_t rows = 0;
};

class BattleCamera {
public:
    static constexpr int ZoomSteps = 5;
    static constexpr uint16_t StartPitch = 0x1555;

    // Focus, angles and zoom step; throws "Array out of range" for a step outside 0-4.
    void init(int32_t focusX, int32_t focusZ, uint16_t yaw, uint16_t pitch, int zoom);
    // One step nearer (farther); false with nothing changed at the end of the range.
    bool zoomIn();
    bool zoomOut();
    // A step outside 0-4 is refused with "Array out of range (id=%d)", nothing changed.
    void setZoom(int zoom);
    void setZoomAt(int zoom, int32_t x, int32_t z);
    // The size of the view in pixels; the projection needs it.
    void setScreenSize(int width, int height);

    // The window of cells to draw and the centre the camera orbits; once per rebuild.
    void frameTerrain(const Terrain& terrain);

    // World point {x, y, z} to screen {x, y, depth}, in place. Depth 0 projects onto the
    // screen centre.
    void project(ViewPoint& p) const;
    // Screen {x, y, depth} back to the world point, in place; false (nothing changed) before
    // the view has a size.
    bool unproject(ViewPoint& p) const;
    // Whether a position in battle units (1/64 world units) lies in the window, bounds included.
    bool inView(int32_t x, int32_t z) const;
    // The ground under a screen point, in world x and z: false where nothing was drawn or
    // before the view has a size.
    template <class Element>
    bool pickGround(const DepthBuffer<Element>& depthBuffer, int32_t sx, int32_t sy, int32_t& x, int32_t& z) const {
        ViewPoint p;
        if (!depthBuffer.lookUp(sx, sy, p) || !unproject(p)) return false;
        x = p.x;
        z = p.z;
        return true;
    }

    // The terrain level drawn at the current zoom.
    int level() const;
    // The quarter the camera looks to: 0 north, 1 east, 2 south, 3 west.
    int quadrant() const { return yaw >> 14; }
    // The language text that names the direction the camera looks ("Looking North" ...).
    int16_t compassText() const;

    int32_t focalNumerator = 20;
    int32_t focalDenominator = 5;
    int32_t eyeDistance = 0;
    int32_t focusX = 0;
    int32_t focusZ = 0;
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t centreZ = 0;
    uint16_t yaw = 0;
    uint16_t pitch = 0;
    int16_t screenWidth = 0;
    int16_t screenHeight = 0;
    int8_t zoom = 4;
    CellWindow window;        // in cells of the level drawn
    CellWindow finestWindow;  // the same in level-0 cells
    int32_t west = 0;
    int32_t east = 0;
    int32_t north = 0;
    int32_t south = 0;
};

// The light of the battlefield: a direction from two angles, an ambient level and a contrast;
// brightness runs from 0 to 0x4000.
class BattleLight {
public:
    static constexpr int32_t FullBrightness = 0x4000;

    // Direction from the angles: a from the vertical, b around it.
    void setDirection();
    // The brightness of a surface with this normal (length 255), 0 to 0x4000 for any normal
    // of that length.
    int32_t shade(const Vector3& normal) const;

    Vector3 direction;
    uint16_t a = 0x1555;
    uint16_t b = 0;
    int16_t ambient = 0x800;
    int16_t contrast = 0x2000;
};
