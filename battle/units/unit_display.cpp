// The battle units' drawing: every unit in the camera's window puts its sprites into the
// draw list each frame; the figures of a regiment stand in its ranks and files.
#include "battle/units/unit_display.h"

#include <algorithm>
#include <limits>

#include "battle/state/battle_state.h"
#include "battle/ground/terrain.h"
#include "battle/units/command_unit.h"
#include "battle/units/regiment_unit.h"
#include "battle/view/battle_camera.h"
#include "battle/view/battle_scene.h"
#include "data/art/battle.h"
#include "framework/core/fixed_trig.h"
#include "framework/core/tick_timer.h"
#include "framework/media/sprite_library.h"

namespace {

struct PoseLayout {
    uint8_t frames;    // k a direction
    uint8_t rotation;  // slot of direction a is (a + r) mod 8
    uint8_t zooms;     // zoom steps 0 .. zooms - 1 have sprites
};

constexpr PoseLayout poseLayouts[size_t(Pose::Count)] = {
    {1, 0, 3},   // standing
    {6, 4, 3},   // marching
    {1, 0, 3},   // aiming
    {2, 4, 3},   // loading
    {10, 2, 3},  // mounted
    {1, 6, 2},   // mounted halted
    {6, 5, 2},   // regiment smoke
    {2, 2, 3},   // gun and limber
    {1, 6, 3},   // gun
    {1, 2, 2},   // horse team
    {15, 5, 2},  // battery smoke
};

int pick(uint8_t side, int union_, int confederate) { return side == 2 ? confederate : union_; }

int16_t screenCoordinate(int32_t v) {
    return int16_t(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The unit's drawing from one frame to the next.
class UnitPainter {
public:
    UnitPainter(const UnitView& view, FormationUnit& unit) : v_(view), u_(unit) {}

    ViewPoint project(int32_t x, int32_t z, int32_t raise = 0) const {
        ViewPoint p{x, v_.terrain.groundHeight(v_.camera.zoom, x, z) + raise, z};
        v_.camera.project(p);
        return p;
    }
    // An entry for the item at the projected point, its sprite's hot spot on the point.
    void put(const Drawable& item, ViewPoint p) {
        if (next_ >= u_.drawEntries.size()) return;  // never past the entries made for the draw
        if (item.sprite) {
            p.x -= item.sprite->hotSpotX;
            p.y -= item.sprite->hotSpotY;
        }
        v_.drawList.insert(item, p, u_.drawEntries[next_++]);
    }
    void entries(size_t n) { u_.drawEntries.assign(n, nullptr); }
    void pickAt(const ViewPoint& p) { v_.pickList.push_back({&u_.formation, screenCoordinate(p.x), screenCoordinate(p.y)}); }
    void enterView() {
        if (!(u_.viewFlags & 1)) {
            u_.nextInView = v_.viewList;
            v_.viewList = &u_;
            u_.viewFlags |= 1;
        }
    }

private:
    const UnitView& v_;
    FormationUnit& u_;
    size_t next_ = 0;
};

// The common start of a draw: out of the view when the camera does not see the unit, else the
// last frame's entries freed. Its items keep their sprites until the draw asks for others or
// none (a sprite looked up again each frame would cost a search of the library's cache).
bool beginDraw(FormationUnit& u, const UnitView& v) {
    if (!v.camera.inView(u.position.x, u.position.y)) {
        u.leaveView();
        return false;
    }
    u.freeDrawEntries();
    return true;
}

struct Step {
    int32_t x, z;
};

// The world points of a block of figures, front rank first; short ranks centred.
template <class Each>
void forEachFigure(MapPoint position, uint16_t facing, FigureSpacing spacing, int files, int ranks, int figures, Each&& each) {
    if (files <= 0 || ranks <= 0) return;
    const Step file{fixedSin(spacing.across, facing), -fixedCos(spacing.across, facing)};
    const Step rank{-fixedCos(spacing.deep, facing), -fixedSin(spacing.deep, facing)};
    const int32_t startX = (position.x >> 6) - file.x * (files - 1) / 2 - rank.x * (ranks - 1) / 2;
    const int32_t startZ = (position.y >> 6) - file.z * (files - 1) / 2 - rank.z * (ranks - 1) / 2;
    int left = figures;
    for (int r = 0; r < ranks && left > 0; ++r) {
        const int k = std::min(files, left);
        const int32_t x0 = startX + rank.x * r + file.x * (files - k) / 2;
        const int32_t z0 = startZ + rank.z * r + file.z * (files - k) / 2;
        for (int i = 0; i < k; ++i) each(x0 + file.x * i, z0 + file.z * i, r == 0);
        left -= k;
    }
}

// A puff's frames follow one another at this pace, however often frames are drawn: at one a
// draw, a loop that draws on every pass runs them out long before the display shows one.
constexpr uint32_t SmokeFrameTicks = 6;

// The smoke frame after one is drawn: the first (the flash) is drawn once, each later one is
// held for its ticks. At one a draw without a tick timer.
void nextSmokeFrame(RegimentUnit& u, Pose pose) {
    if (tickTimer) {
        const uint32_t now = gameTickNow();
        if (u.smokeFrame != 0 && now - u.smokeTick < SmokeFrameTicks) return;
        u.smokeTick = now;
    }
    if (++u.smokeFrame >= poseFrameCount(pose)) u.smokeFrame = 0;
}

void hold(SpriteItem& item, SpriteLibrary& sprites, int number) {
    if (item.sprite && item.number == number) return;
    item.releaseSprite();
    item.sprite = sprites.get(number);
    item.number = number;
}

} // namespace

int poseFrame(Pose pose, int zoom, int direction) {
    const size_t i = size_t(pose);
    if (i >= size_t(Pose::Count) || zoom < 0 || direction < 0 || direction > 7) return NoFrame;
    const PoseLayout& l = poseLayouts[i];
    if (zoom >= l.zooms) return NoFrame;
    return zoom * 8 * l.frames + ((direction + l.rotation) & 7) * l.frames;
}

int poseFrameCount(Pose pose) { return size_t(pose) < size_t(Pose::Count) ? poseLayouts[size_t(pose)].frames : 0; }

int figureSprite(FigurePose pose, uint8_t side, int zoom, int direction, uint8_t moveSteps) {
    using namespace battlesprite;
    switch (pose) {
    case FigurePose::MountedFar: return Horses + poseFrame(Pose::Mounted, 2, direction) + moveSteps % 10;
    case FigurePose::MountedHalted:
        return pick(side, MountedHaltedUnion, MountedHaltedConfederate) + poseFrame(Pose::MountedHalted, zoom, direction);
    case FigurePose::MountedCharging:
        return pick(side, MountedAttackingUnion, MountedAttackingConfederate) + poseFrame(Pose::Mounted, zoom, direction) +
               moveSteps % 10;
    case FigurePose::MountedMarching:
        return pick(side, MountedUnion, MountedConfederate) + poseFrame(Pose::Mounted, zoom, direction) + moveSteps % 10;
    case FigurePose::Aiming: return pick(side, AimingUnion, AimingConfederate) + poseFrame(Pose::Aiming, zoom, direction);
    case FigurePose::Loading:
        return pick(side, LoadingUnion, LoadingConfederate) + poseFrame(Pose::Loading, zoom, direction) + moveSteps % 2;
    case FigurePose::Standing: return pick(side, StandingUnion, StandingConfederate) + poseFrame(Pose::Standing, zoom, direction);
    case FigurePose::Charging:
        return pick(side, AttackingUnion, AttackingConfederate) + poseFrame(Pose::Marching, zoom, direction) + moveSteps % 6;
    case FigurePose::Marching:
        return pick(side, MarchingUnion, MarchingConfederate) + poseFrame(Pose::Marching, zoom, direction) + moveSteps % 6;
    }
    return -1;
}

int commanderSprite(uint8_t side, int zoom, int direction, uint8_t moveSteps) {
    if (zoom >= 2) return battlesprite::Horses + poseFrame(Pose::Mounted, 2, direction);
    return pick(side, battlesprite::MountedUnion, battlesprite::MountedConfederate) + poseFrame(Pose::Mounted, zoom, direction) +
           moveSteps % 10;
}

int flagSprite(uint8_t level, uint8_t side, bool selected) {
    return battlesprite::Flag + level * 4 - 4 + (side == 1 ? 2 : 0) + (selected ? 1 : 0);
}

int smokeSprite(bool battery, int zoom, int direction, int frame) {
    const int f = poseFrame(battery ? Pose::BatterySmoke : Pose::RegimentSmoke, zoom, direction);
    if (f == NoFrame) return -1;
    return (battery ? battlesprite::BatterySmoke : battlesprite::RegimentSmoke) + f + frame;
}

int gunSprite(bool limbered, int gunClass, int zoom, int direction, uint8_t moveSteps) {
    using namespace battlesprite;
    if (limbered) {
        const int base = zoom == 0 ? (gunClass == 0 ? GunAndLimber : gunClass == 1 ? GunAndLimberClass1 : GunAndLimberClass2)
                                   : GunAndLimber;
        return base + poseFrame(Pose::GunAndLimber, zoom, direction) + moveSteps % 2;
    }
    const int base = zoom == 0 ? (gunClass == 0 ? GunClass0 : gunClass == 1 ? GunClass1 : Gun) : Gun;
    return base + poseFrame(Pose::Gun, zoom, direction);
}

int horseTeamSprite(int zoom, int direction) {
    using namespace battlesprite;
    return zoom <= 1 ? HorseTeam + poseFrame(Pose::HorseTeam, zoom, direction) : Horses + poseFrame(Pose::Mounted, 2, direction);
}

void clearBattleView(FormationUnit*& viewList) {
    while (FormationUnit* u = viewList) {
        u->leaveView();
        // A unit that was not linked as it thought leaves the list all the same.
        if (viewList == u) viewList = u->nextInView;
    }
}

FormationUnit::~FormationUnit() { leaveView(); }

void FormationUnit::draw(BattleView*) {
    if (!battle_.scene) return;
    BattleState& b = battle_;
    const UnitView view{b.scene->camera, *b.terrain, *b.sprites, b.scene->drawList, b.viewList, b.pickList, b.selectedFormation()};
    drawIn(view);
}

void FormationUnit::leaveView() {
    if (viewFlags & 1) {
        for (FormationUnit** link = &battle_.viewList; *link; link = &(*link)->nextInView)
            if (*link == this) {
                *link = nextInView;
                break;
            }
        nextInView = nullptr;
        viewFlags &= uint8_t(~1);
    }
    freeDrawEntries();
    releaseSprites();
}

void FormationUnit::freeDrawEntries() {
    if (battle_.scene)
        for (DrawEntry*& e : drawEntries) battle_.scene->drawList.remove(e);
    drawEntries.clear();
}

void CommandUnit::releaseSprites() {
    flagItem.releaseSprite();
    commanderItem.releaseSprite();
}

void CommandUnit::drawIn(const UnitView& v) {
    if (!beginDraw(*this, v)) return;
    UnitPainter painter(v, *this);
    const ViewPoint p = painter.project(position.x >> 6, position.y >> 6);
    const int zoom = v.camera.zoom;
    painter.entries(2);
    // The rider first: at one depth the later entry is painted over the earlier, and the flag
    // shows the selection.
    if (zoom <= 2) {
        hold(commanderItem, v.sprites, commanderSprite(side(), zoom, figureDirection(heading, v.camera.yaw), moveSteps));
        painter.put(commanderItem, p);
    } else {
        commanderItem.releaseSprite();
    }
    hold(flagItem, v.sprites, flagSprite(level(), side(), &formation == v.selection));
    painter.put(flagItem, p);
    painter.pickAt(p);
    painter.enterView();
}

void RegimentUnit::releaseSprites() { smokeItem.releaseSprite(); }

void TroopUnit::releaseSprites() {
    RegimentUnit::releaseSprites();
    figureItem.releaseSprite();
}

void TroopUnit::drawIn(const UnitView& v) {
    if (!beginDraw(*this, v)) {
        smokeFrame = 0;
        fired = 0;
        smokeDue = 0;
        return;
    }
    UnitPainter painter(v, *this);
    const int zoom = v.camera.zoom;
    const int a = figureDirection(heading, v.camera.yaw);
    const bool mounted = isMounted();
    if (volleyToShow()) smokeFrame = 0;
    const Drawable* item = &figureItem;
    bool smoke = false;
    if (zoom >= 3) {
        marker.size = uint8_t(2 << (4 - zoom));
        marker.side = side();
        marker.arm = arm();
        item = &marker;
        smokeFrame = 0;
        figureItem.releaseSprite();
        smokeItem.releaseSprite();
    } else {
        FigurePose pose;
        if (mounted) {
            if (zoom == 2)
                pose = FigurePose::MountedFar;
            else if (!isMoving())
                pose = FigurePose::MountedHalted;
            else
                pose = order.type == OrderAttack ? FigurePose::MountedCharging : FigurePose::MountedMarching;
        } else if (engagement == EngagementFiring) {
            pose = volleyToShow() || smokeFrame != 0 || reload >= 224 ? FigurePose::Aiming : FigurePose::Loading;
        } else if (isMoving()) {
            pose = order.type == OrderAttack ? FigurePose::Charging : FigurePose::Marching;
        } else {
            pose = FigurePose::Standing;
        }
        // The far rider stands still while the regiment halts.
        const uint8_t steps = pose == FigurePose::MountedFar && !isMoving() ? 0 : moveSteps;
        hold(figureItem, v.sprites, figureSprite(pose, side(), zoom, a, steps));
        const int s = volleyToShow() || smokeFrame != 0 ? smokeSprite(false, zoom, a, smokeFrame) : -1;
        if (s >= 0) {
            hold(smokeItem, v.sprites, s);
            smoke = true;
            nextSmokeFrame(*this, Pose::RegimentSmoke);
        } else {
            smokeFrame = 0;
            smokeItem.releaseSprite();
        }
    }
    const int figures = int(regiment().menPresent / (mounted ? 28 : 50));
    painter.entries(size_t(figures) + files);
    forEachFigure(position, facing, mounted ? MountedSpacing : FootSpacing, files, ranks, figures,
                  [&](int32_t x, int32_t z, bool front) {
                      painter.put(*item, painter.project(x, z));
                      if (front && smoke) painter.put(smokeItem, painter.project(x, z, 2));
                  });
    painter.pickAt(painter.project(position.x >> 6, position.y >> 6));
    fired = 0;
    smokeDue = 0;
    painter.enterView();
}

void BatteryUnit::releaseSprites() {
    RegimentUnit::releaseSprites();
    gunItem.releaseSprite();
    horseItem.releaseSprite();
    crewItem.releaseSprite();
}

void BatteryUnit::drawIn(const UnitView& v) {
    using namespace battlesprite;
    if (!beginDraw(*this, v)) {
        smokeFrame = 0;
        fired = 0;
        smokeDue = 0;
        return;
    }
    UnitPainter painter(v, *this);
    const int zoom = v.camera.zoom;
    const int a = figureDirection(heading, v.camera.yaw);
    const int guns = int((regiment().menPresent + 49) / 50);
    if (volleyToShow()) smokeFrame = 0;
    if (zoom >= 3) {
        marker.size = uint8_t(2 << (4 - zoom));
        marker.side = side();
        marker.arm = arm();
        smokeFrame = 0;
        releaseSprites();
        painter.entries(size_t(guns));
        forEachFigure(position, facing, GunSpacing, files, ranks, guns,
                      [&](int32_t x, int32_t z, bool) { painter.put(marker, painter.project(x, z)); });
    } else {
        struct Placed {
            const Drawable* item;
            int16_t a, b;
        };
        Placed group[8];
        int size = 0;
        const int gunClass = std::min<int>(kind(), 2);
        if (isMounted()) {
            hold(gunItem, v.sprites, gunSprite(true, gunClass, zoom, a, moveSteps));
            hold(horseItem, v.sprites, Horses + poseFrame(Pose::Mounted, zoom, a) + moveSteps % 10);
            group[size++] = {&gunItem, 0, -96};
            group[size++] = {&horseItem, -128, 96};
            group[size++] = {&horseItem, 128, 96};
            smokeFrame = 0;
            crewItem.releaseSprite();
            smokeItem.releaseSprite();
        } else {
            hold(gunItem, v.sprites, gunSprite(false, gunClass, zoom, a, moveSteps));
            // The team stands behind the gun, turned away from it.
            hold(horseItem, v.sprites, horseTeamSprite(zoom, a ^ 4));
            hold(crewItem, v.sprites, pick(side(), StandingUnion, StandingConfederate) + poseFrame(Pose::Standing, zoom, a));
            group[size++] = {&gunItem, 0, 96};
            group[size++] = {&horseItem, -128, -192};
            group[size++] = {&horseItem, 128, -192};
            group[size++] = {&crewItem, -128, 176};
            group[size++] = {&crewItem, 128, 176};
            group[size++] = {&crewItem, -128, 96};
            group[size++] = {&crewItem, 0, -48};
            const int s = volleyToShow() || smokeFrame != 0 ? smokeSprite(true, zoom, a, smokeFrame) : -1;
            if (s >= 0) {
                hold(smokeItem, v.sprites, s);
                group[size++] = {&smokeItem, 0, 240};
                nextSmokeFrame(*this, Pose::BatterySmoke);
            } else {
                smokeFrame = 0;
                smokeItem.releaseSprite();
            }
        }
        const Step across{fixedSin(87, heading) / 2, -fixedCos(87, heading) / 2};
        const Step along{fixedCos(136, heading) / 2, fixedSin(136, heading) / 2};
        painter.entries(size_t(guns) * size_t(size));
        forEachFigure(position, facing, GunSpacing, files, ranks, guns, [&](int32_t x, int32_t z, bool) {
            for (int i = 0; i < size; ++i) {
                const Placed& g = group[i];
                const int32_t gx = x + g.a * across.x / 256 + g.b * along.x / 256;
                const int32_t gz = z + g.a * across.z / 256 + g.b * along.z / 256;
                painter.put(*g.item, painter.project(gx, gz));
            }
        });
    }
    painter.pickAt(painter.project(position.x >> 6, position.y >> 6));
    fired = 0;
    smokeDue = 0;
    painter.enterView();
}
