// Where the battle's sound effects are heard. The rules only say what sounded where; the view
// places it in the stereo field. Nothing here is part of the lockstep.
#pragma once
#include <cstdint>

#include "campaign/map_point.h"

// The effects of "sounds\battle", by number.
enum class BattleEffect : uint8_t { Cannon = 0, Shotgun = 1, Melee = 2 };

class BattleSounds {
public:
    virtual ~BattleSounds() = default;
    virtual void play(BattleEffect effect, MapPoint at) = 0;
};
