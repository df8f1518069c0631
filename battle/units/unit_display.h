// How battle units show in the 3-D view: which sprite of "art\battle" a figure, a gun, a
// team or a puff of smoke takes for the way it faces the camera, and what the units' drawing
// needs of the view. The sprites' sizes and hot spots come from the library.
#pragma once
#include <cstdint>
#include <vector>

#include "battle/state/battle_state.h"

class BattleCamera;
class DrawList;
class Formation;
class FormationUnit;
class SpriteLibrary;
class Terrain;

// What a unit's drawing reads and fills.
struct UnitView {
    const BattleCamera& camera;
    const Terrain& terrain;
    SpriteLibrary& sprites;
    DrawList& drawList;
    FormationUnit*& viewList;           // head of the units in the view
    std::vector<PickRecord>& pickList;  // the last drawn at the back
    const Formation* selection;
};

// The eight views of a figure: 0 walking away, 2 facing right, 4 facing the viewer, 6 facing
// left, odd ones between. The view is not mirrored, so the heading turns the other way from
// the camera's yaw.
inline int figureDirection(uint16_t heading, uint16_t yaw) { return ((0x5000 + heading - yaw) & 0xFFFF) / 8192; }

enum class Pose : uint8_t {
    Standing, Marching, Aiming, Loading, Mounted, MountedHalted, RegimentSmoke, GunAndLimber, Gun, HorseTeam,
    BatterySmoke, Count
};
inline constexpr uint8_t NoFrame = 255;
// The first frame of a direction relative to the pose's first sprite, by zoom 0-2: zoom x 8k +
// ((direction + rotation) mod 8) x k for k frames a direction. NoFrame where the pose has none.
int poseFrame(Pose pose, int zoom, int direction);
int poseFrameCount(Pose pose);

// What a troop's figures are doing, as their sprites show it.
enum class FigurePose : uint8_t {
    MountedFar,       // every rider at zoom 2
    MountedHalted,
    MountedCharging,  // moving under order type 2
    MountedMarching,
    Aiming,
    Loading,
    Standing,
    Charging,
    Marching,
};
// The figure's sprite number; the animation runs on the unit's move steps.
int figureSprite(FigurePose pose, uint8_t side, int zoom, int direction, uint8_t moveSteps);
// The commander's figure of a command at zoom 0-2.
int commanderSprite(uint8_t side, int zoom, int direction, uint8_t moveSteps);
// The command's flag: by level (1 army .. 4 brigade), side, and whether it is selected.
int flagSprite(uint8_t level, uint8_t side, bool selected);
// Smoke frame `frame` of a regiment (six frames) or a battery (fifteen); -1 where none shows.
int smokeSprite(bool battery, int zoom, int direction, int frame);
// A battery's gun: limbered (its frames run on the move steps) or in action; close up each
// artillery class (0-2) has its own.
int gunSprite(bool limbered, int gunClass, int zoom, int direction, uint8_t moveSteps);
// The team of a gun in action: its own at zoom 0-1, the far horses at zoom 2.
int horseTeamSprite(int zoom, int direction);

// Spacing of the figure block in world units.
struct FigureSpacing {
    int32_t across, deep;
};
inline constexpr FigureSpacing FootSpacing{24, 24}, MountedSpacing{30, 61}, GunSpacing{87, 136};

// The highest sprite number the units draw, plus one: the library must hold this many.
int unitSpritesNeeded();

// Every unit out of the view list (for a rebuild and the battle's end).
void clearBattleView(FormationUnit*& viewList);
