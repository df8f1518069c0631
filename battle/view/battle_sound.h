// Battle sounds placed in the view: quieter with distance from the camera's focus and panned to
// the side of the view they come from.
#pragma once
#include <cstdint>

class BattleCamera;
class EffectPlayer;

// The effects of "sounds\battle", by number.
namespace battleeffect {
constexpr int16_t Cannon = 0;
constexpr int16_t Shotgun = 1;
constexpr int16_t Melee = 2;
} // namespace battleeffect
// Their names, for the battle's EffectPlayer (null-terminated).
extern const char* const battleEffectNames[4];

// Per cent of the volume at each zoom step.
inline constexpr int32_t battleSoundVolumes[5] = {100, 90, 80, 70, 60};

struct BattleSoundLevel {
    int32_t volume = 0;   // 0 to 64
    int32_t pan = 0;      // -63 (left) to 63 (right)
};

// The volume and pan of a sound at a position in battle units (1/64 world units).
BattleSoundLevel battleSoundLevel(const BattleCamera& camera, int32_t x, int32_t z);
// Plays the effect at that level; nothing when the volume comes out 0.
void playBattleSound(EffectPlayer& effects, const BattleCamera& camera, int16_t effect, int32_t x, int32_t z,
                     uint8_t priority);
