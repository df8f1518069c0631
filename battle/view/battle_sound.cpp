#include "battle/view/battle_sound.h"

#include <algorithm>

#include "battle/view/battle_camera.h"
#include "framework/core/fixed_trig.h"
#include "framework/sound/effect_player.h"

const char* const battleEffectNames[4] = {"cannon", "shotgun", "melee", nullptr};

namespace {

int64_t cosOf(int64_t a, uint16_t angle) { return a * fixedCos(16384, angle) / 16384; }
int64_t sinOf(int64_t a, uint16_t angle) { return a * fixedSin(16384, angle) / 16384; }
int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

} // namespace

BattleSoundLevel battleSoundLevel(const BattleCamera& camera, int32_t x, int32_t z) {
    // A camera that was never framed has no window: count its half-width as 1.
    const int64_t half = std::max<int64_t>((int64_t(camera.east) - camera.west) / 2, 1);
    // In 64 bits: the focus may lie anywhere. dz is taken northward, as the view measures it.
    const int64_t dx = int64_t(x >> 6) - camera.focusX, dz = int64_t(camera.focusZ) - (z >> 6);
    const uint16_t turn = uint16_t(-camera.yaw);
    const int64_t rx = cosOf(dx, turn) + sinOf(dz, turn), rz = cosOf(dz, turn) - sinOf(dx, turn);
    const int64_t ax = magnitude(rx), az = magnitude(rz);
    int64_t distance = ax > az ? ax + az / 2 : az + ax / 2;
    if (distance <= 0) distance = 1;
    BattleSoundLevel level;
    const int64_t pan = std::min<int64_t>(ax * 63 / half, 63);
    level.pan = int32_t(rx < 0 ? -pan : pan);
    const int64_t volume = distance < half ? 64 : 64 * half / distance;
    level.volume = int32_t(volume * battleSoundVolumes[camera.zoom] / 100);
    return level;
}

void playBattleSound(EffectPlayer& effects, const BattleCamera& camera, int16_t effect, int32_t x, int32_t z,
                     uint8_t priority) {
    const BattleSoundLevel level = battleSoundLevel(camera, x, z);
    if (level.volume > 0) effects.play(effect, uint8_t(level.volume), level.pan, priority);
}
