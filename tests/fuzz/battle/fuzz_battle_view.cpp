// Arbitrary bytes as the finest level of a battlefield and a camera, drawn by the 3-D view:
// the camera frames the field (its focus anywhere, far off the field too), the terrain is
// rendered into the view with its sky and front face, and screen points are picked.
//   byte 0      zoom step (anything above 4 is refused), bit 7 the low-memory depth buffer
//   bytes 1-4   yaw, pitch (16-bit little-endian)
//   bytes 5-12  focus x, z (signed 32-bit)
//   bytes 13-28 four screen points to pick (signed 16-bit x, y)
//   the rest    heights, then tiles (modulo 80), repeated until both grids are full
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/ground/terrain.h"
#include "battle/view/battle_scene.h"
#include "framework/core/error.h"
#include "framework/core/memory.h"
#include "framework/files/byte_order.h"
#include "framework/media/sprite_library.h"
#include "tests/fuzz/fuzz_input_dir.h"
#include "tools/kit/images/spr_writer.h"

namespace {

kit::SpriteSource filled(int w, int h, uint8_t base, int bands) {
    kit::SpriteSource s;
    s.width = w;
    s.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.pixels.push_back(uint8_t(bands ? base + y * bands / h : (x + y) % 3));
    return s;
}

struct Views {
    std::unique_ptr<SpriteLibrary> sprites;
    Arena fullArena{BattleViewWidth * BattleViewHeight * 2}, lowArena{BattleViewWidth * BattleViewHeight};
    std::unique_ptr<BattleScene> full;
    std::unique_ptr<LowMemoryBattleScene> low;

    Views() {
        enterFuzzDirectory();
        std::filesystem::create_directories("art");
        std::vector<kit::SpriteSource> battle(16, filled(4, 4, 1, 1));
        battle.push_back(filled(32, 32, 32, 8));
        battle.push_back(filled(64, 320, 96, 4));
        std::vector<kit::SpriteSource> textures(4, filled(64, 64, 0, 0));
        if (!kit::saveSpriteLibrary("art/battle.SPR", battle) || !kit::saveSpriteLibrary("art/texture.SPR", textures)) abort();
        sprites = std::make_unique<SpriteLibrary>("art\\battle");
        full = std::make_unique<BattleScene>(*sprites, fullArena);
        full->buildView();
        low = std::make_unique<LowMemoryBattleScene>(*sprites, lowArena);
        low->buildView();
    }
};

template <class Scene>
unsigned draw(Scene& scene, const Terrain& terrain, int zoom, uint16_t yaw, uint16_t pitch, int32_t fx, int32_t fz,
              const int16_t (&points)[8]) {
    try {
        scene.camera.setZoomAt(zoom, fx, fz);
    } catch (const Error&) {
        return 0;
    }
    scene.camera.yaw = yaw;
    scene.camera.pitch = pitch;
    scene.rebuild(terrain);
    // One frame for the run: a fresh one an input was mostly page faults and zero-filling.
    static OwnedViewport frame(Point(BattleViewWidth, BattleViewHeight));
    scene.drawFrame(frame);
    unsigned sum = 0;
    for (int y = 0; y < BattleViewHeight; ++y) {
        const uint8_t* ground = scene.background.image->row(y);
        const uint8_t* shown = frame.image->row(y);
        for (int x = 0; x < BattleViewWidth; ++x) {
            ViewPoint p;
            const uint8_t c = ground[x];
            // The ground is drawn in the terrain's ramps and nowhere else.
            if (scene.depthBuffer.lookUp(x, y, p) != (c >= 112 && c <= 239)) __builtin_trap();
            sum += shown[x];
        }
    }
    for (int i = 0; i < 8; i += 2) {
        int32_t x = 0, z = 0;
        if (scene.camera.pickGround(scene.depthBuffer, points[i], points[i + 1], x, z)) sum += unsigned(x ^ z);
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Views views;
    bytes::ByteReader in(data, size);
    const uint8_t zoomByte = in.u8();
    const uint16_t yaw = in.le16(), pitch = in.le16();
    const int32_t fx = int32_t(in.le32()), fz = int32_t(in.le32());
    int16_t points[8];
    for (int16_t& p : points) p = int16_t(in.le16());
    const uint8_t* rest = in.ok() ? data + in.position() : nullptr;
    const size_t restSize = in.ok() ? in.remaining() : 0;

    Terrain terrain;
    std::vector<uint8_t>& heights = terrain.finest().heights();
    std::vector<uint8_t>& tiles = terrain.finest().tiles();
    for (size_t i = 0; restSize && i < heights.size(); ++i) heights[i] = rest[i % restSize];
    for (size_t i = 0; restSize && i < tiles.size(); ++i) tiles[i] = uint8_t(rest[(heights.size() + i) % restSize] % 80);
    terrain.buildCoarseLevels();

    const int zoom = zoomByte & 0x7F;
    const unsigned sum = zoomByte & 0x80 ? draw(*views.low, terrain, zoom, yaw, pitch, fx, fz, points)
                                         : draw(*views.full, terrain, zoom, yaw, pitch, fx, fz, points);
    return sum == 0xFFFFFFFF;
}
