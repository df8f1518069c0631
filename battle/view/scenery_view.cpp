#include "battle/view/scenery_view.h"

#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "battle/view/battle_camera.h"
#include "framework/core/error.h"
#include "framework/core/random.h"
#include "framework/media/sprite_library.h"

namespace {

constexpr ScenerySprites fieldPair(int16_t base, bool odd, int zooms) {
    ScenerySprites s{base, {}};
    const uint8_t even[4] = {3, 5, 7, 1}, oddFrames[4] = {4, 6, 0, 2};
    for (int z = 0; z < 5; ++z)
        for (int d = 0; d < 4; ++d) s.offsets[z][d] = z < zooms ? uint8_t((odd ? oddFrames[d] : even[d]) + 8 * z) : NotDrawn;
    return s;
}

constexpr ScenerySprites bySize(int16_t base, int zooms) {
    ScenerySprites s{base, {}};
    for (int z = 0; z < 5; ++z)
        for (int d = 0; d < 4; ++d) s.offsets[z][d] = z < zooms ? uint8_t(z) : NotDrawn;
    return s;
}

constexpr ScenerySprites effect(int16_t base) {
    ScenerySprites s{base, {}};
    for (int z = 0; z < 5; ++z)
        for (int d = 0; d < 4; ++d) s.offsets[z][d] = z < 3 ? uint8_t(2 * d + 8 * z) : NotDrawn;
    return s;
}

} // namespace

const std::array<ScenerySprites, SceneryObject::TypeCount> sceneryTypeSprites = {
    fieldPair(63, false, 5),   fieldPair(63, true, 5),   fieldPair(175, false, 5), fieldPair(175, true, 5),
    fieldPair(295, false, 5),  fieldPair(295, true, 5),  fieldPair(143, false, 4), fieldPair(143, true, 4),
    fieldPair(255, false, 5),  fieldPair(255, true, 5),  fieldPair(375, false, 5), fieldPair(375, true, 5),
    bySize(33, 5),             bySize(38, 5),            bySize(43, 5),            bySize(48, 5),
    bySize(53, 5),             bySize(58, 5),            effect(2811),             effect(2739),
    effect(2787),              effect(2763),             bySize(415, 4),
};

int scenerySprite(uint8_t type, int zoom, int direction) {
    if (type >= SceneryObject::TypeCount || zoom < 0 || zoom > 4 || direction < 0 || direction > 3) return -1;
    const ScenerySprites& s = sceneryTypeSprites[type];
    const uint8_t offset = s.offsets[zoom][direction];
    return offset == NotDrawn ? -1 : s.base + offset;
}

void drawSceneryObject(GridObject& object, const SceneryContext& context) {
    const auto* scenery = dynamic_cast<const SceneryObject*>(&object);
    const BattleCamera& camera = context.camera;
    const int n = scenery ? scenerySprite(scenery->type(), camera.zoom, sceneryViewDirection(scenery->facing(), camera.yaw)) : -1;
    if (n < 0) {
        object.leaveView();
        return;
    }
    auto* shown = dynamic_cast<ShownObject*>(object.view.get());
    if (!shown || &shown->list() != &context.drawList) {
        object.leaveView();
        auto made = std::make_unique<ShownObject>(context.drawList);
        shown = made.get();
        object.view = std::move(made);
    } else {
        // Out of the list first, as a new view would be.
        context.drawList.remove(shown->entry);
    }
    if (shown->number != n) {
        shown->releaseSprite();
        shown->number = -1;
        try {
            shown->sprite = context.sprites.get(n);
        } catch (...) {
            object.leaveView();
            throw;
        }
        shown->number = n;
    }
    ViewPoint p{object.x, context.terrain.groundHeight(camera.zoom, object.x, object.z), object.z};
    camera.project(p);
    p.x -= shown->sprite->hotSpotX;
    p.y -= shown->sprite->hotSpotY;
    context.drawList.insert(*shown, p, shown->entry);
}

void updateView(SceneryGrid& grid, const SceneryContext& context) {
    const BattleCamera& c = context.camera;
    for (int row = 0; row < SceneryGrid::Side; ++row)
        for (int column = 0; column < SceneryGrid::Side; ++column)
            for (GridObject* o = grid.bucket(SceneryGrid::Side * column + row); o; o = o->nextInBucket()) {
                if (o->x >= c.west && o->x < c.east && o->z >= c.north && o->z < c.south)
                    drawSceneryObject(*o, context);
                else
                    o->leaveView();
            }
}

void decorateView(SceneryGrid& decoration, const Terrain& terrain, const BattleCamera& camera, int month,
                  SceneryPool* pool) {
    if (month < 1 || month > 12) throw Error::format("Array out of range (id=%d)", month);
    const int zoom = camera.zoom;
    const CellWindow& w = camera.finestWindow;
    auto place = [&](uint8_t type, int32_t x, int32_t z) {
        std::unique_ptr<GridObject> object;
        if (pool && !pool->empty()) {
            object = std::move(pool->back());
            pool->pop_back();
            static_cast<SceneryObject&>(*object).renew(type, GroundPoint{x, z}, 0);
        } else {
            object = std::make_unique<SceneryObject>(type, GroundPoint{x, z}, 0);
        }
        // Every cell of the window lies on the field, so the grid always keeps the object.
        (void)decoration.insert(std::move(object));
    };
    for (int row = 0; row < w.rows; ++row)
        for (int column = 0; column < w.columns; ++column) {
            const uint8_t code = terrain.tileAt(w.firstColumn + column, w.firstRow + row);
            const int32_t x = camera.west + column * Terrain::FinestCellSize;
            const int32_t z = camera.north + row * Terrain::FinestCellSize;
            const uint32_t uz = uint32_t(z);
            const uint32_t seed = uint32_t(x) ^ ((uz << 16) | (uz >> 16));
            if (code == ScrubKind) {
                Random r(seed);
                if ((r.nextByte() & 63) < scrubChances[zoom]) {
                    const int32_t px = x + int32_t(r.next() % 120);
                    place(22, px, z + int32_t(r.next() % 120));
                }
            }
            const int cover = tile::cover(code);
            if (cover != 0) {
                Random r(seed);
                if ((r.nextByte() & 63) < treeChances[zoom][cover - 1]) {
                    const int32_t px = x + int32_t(r.next() % 120);
                    const int32_t pz = z + int32_t(r.next() % 120);
                    (void)r.nextByte();
                    const bool bare = (r.nextByte() & 15) < bareTreeChances[month - 1];
                    uint8_t type = code == 65 ? 15 : code == 68 ? 17 : 16;
                    if (bare) type = uint8_t(type - 3);
                    place(type, px, pz);
                }
            }
        }
}
