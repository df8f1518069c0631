// Drawing what stands on the battlefield: field objects, trees and decoration put into the
// draw list from their grids, and the decoration re-created from the ground at every rebuild.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/ground/scenery_grid.h"
#include "battle/ground/tile_codes.h"
#include "battle/view/draw_list.h"

class BattleCamera;
class SpriteLibrary;
class Terrain;

// Per type: a base number in "art\battle" and an offset by zoom step and view direction;
// NotDrawn leaves the object out at that zoom.
struct ScenerySprites {
    int16_t base;
    uint8_t offsets[5][4];
};
inline constexpr uint8_t NotDrawn = 255;
extern const std::array<ScenerySprites, SceneryObject::TypeCount> sceneryTypeSprites;

// The view direction of an object: which of its four views the camera sees. The camera's yaw
// grows clockwise seen from above, and frame f + 2 of a field object shows it turned a quarter
// clockwise from frame f, so the object keeps its place in the world as the camera turns.
inline int sceneryViewDirection(uint8_t facing, uint16_t yaw) { return (int(facing) - yaw / 0x4000) & 3; }
// The sprite number of a type at a zoom and view direction; -1 when it is not drawn there.
int scenerySprite(uint8_t type, int zoom, int direction);

// Chances out of 64, by zoom step: the scrub of ground kind 74, and trees by cover class 1-3.
inline constexpr uint8_t scrubChances[5] = {40, 28, 20, 8, 0};
inline constexpr uint8_t treeChances[5][3] = {{20, 30, 40}, {14, 21, 28}, {10, 15, 20}, {5, 8, 10}, {3, 4, 5}};
// Chances out of 16 that a tree is bare, January to December.
inline constexpr uint8_t bareTreeChances[12] = {16, 15, 14, 10, 6, 0, 0, 2, 6, 8, 10, 15};
inline constexpr uint8_t ScrubKind = tile::Scattered;

// What an object needs to be drawn: the camera, the ground it stands on, the sprites and the
// list it enters.
struct SceneryContext {
    const BattleCamera& camera;
    const Terrain& terrain;
    SpriteLibrary& sprites;
    DrawList& drawList;
};

// An object in the view: its sprite and its entry in the draw list, both given back when the
// object leaves the view (this is deleted).
class ShownObject : public ObjectView, public Drawable {
public:
    explicit ShownObject(DrawList& list) : list_(list) {}
    ~ShownObject() override { list_.remove(entry); }

    const DrawList& list() const { return list_; }

    DrawEntry* entry = nullptr;
    int number = -1;   // the sprite's number in its library, -1 while it holds none

private:
    DrawList& list_;
};

// Leaves the view, then enters the draw list with the sprite of its type, zoom and view
// direction, standing on the ground at its position; nothing more when the type is not drawn
// at this zoom. Objects that are not SceneryObjects are only taken out of the view. An object
// already shown in the same list keeps what it holds (its sprite when it is the same) and
// only moves its entry.
void drawSceneryObject(GridObject& object, const SceneryContext& context);
// Objects inside the camera's window (west..east - 1, north..south - 1) are drawn, every
// other one leaves the view; row by row, column by column, each bucket from its front.
void updateView(SceneryGrid& grid, const SceneryContext& context);
// Decoration objects kept between rebuilds, so a rebuild does not go to the heap for each tree.
using SceneryPool = std::vector<std::unique_ptr<GridObject>>;

// New decoration of the cells in the camera's window, into the grid: scrub on ground kind 74
// and trees on wooded ground, each cell from a generator seeded with its corner alone, so the
// same cell always shows the same trees. Month 1-12. Objects are taken from the pool while it
// holds any (only SceneryObjects are to be put there).
void decorateView(SceneryGrid& decoration, const Terrain& terrain, const BattleCamera& camera, int month,
                  SceneryPool* pool = nullptr);
