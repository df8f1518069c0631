// A battle with its view open over a small "art\battle" of our own: every figure, gun and team
// sprite is a block in a colour that tells its side and the direction it shows, as the
// catalogue numbers the runs, so that pictures can be read by machine whatever the real art
// looks like. Sizes and hot spots differ by zoom, as the real ones do.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "battle/screens/battle_panels.h"
#include "battle/screens/battle_view.h"
#include "battle/units/unit_display.h"
#include "data/art/battle.h"
#include "framework/core/memory.h"
#include "framework/media/sprite_library.h"
#include "tests/battle/battle_fixture.h"
#include "tests/battle/view/view_fixture.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/images/spr_writer.h"

namespace display_test {

// Figures: side 1 64-71, side 2 72-79, by direction; horses 80-87, guns 100-107; smoke, flags,
// selected flags and casualties each one colour. None is a sky, face or terrain colour.
inline uint8_t figureColour(uint8_t side, int direction) { return uint8_t((side == 2 ? 72 : 64) + direction); }
constexpr uint8_t HorseColours = 80, GunColours = 100;
constexpr uint8_t SmokeColour = 250, FlagColour = 108, SelectedFlagColour = 109, CasualtyColour = 110, OtherColour = 2;

inline bool isFigure(uint8_t c) { return c >= 64 && c < 80; }
inline int directionOf(uint8_t c) { return (c - 64) % 8; }
inline int sideOf(uint8_t c) { return c < 72 ? 1 : 2; }

// Width and height of a sprite at zoom 0-2: the hot spot at the middle of the bottom row.
inline constexpr int spriteWidth[3] = {6, 4, 2}, spriteHeight[3] = {12, 6, 3};

struct Run {
    int base, k, r, zooms;
    uint8_t firstColour;  // + direction
};

inline std::vector<Run> runs() {
    using namespace battlesprite;
    return {
        {LoadingUnion, 2, 4, 3, 64},        {LoadingConfederate, 2, 4, 3, 72},  {AimingUnion, 1, 0, 3, 64},
        {AimingConfederate, 1, 0, 3, 72},   {MarchingUnion, 6, 4, 3, 64},      {MarchingConfederate, 6, 4, 3, 72},
        {AttackingUnion, 6, 4, 3, 64},      {AttackingConfederate, 6, 4, 3, 72}, {StandingUnion, 1, 0, 3, 64},
        {StandingConfederate, 1, 0, 3, 72}, {MountedAttackingUnion, 10, 2, 2, 64}, {MountedAttackingConfederate, 10, 2, 2, 72},
        {MountedUnion, 10, 2, 2, 64},       {MountedConfederate, 10, 2, 2, 72}, {MountedHaltedUnion, 1, 6, 2, 64},
        {MountedHaltedConfederate, 1, 6, 2, 72}, {Horses, 10, 2, 3, HorseColours}, {HorseTeam, 1, 2, 2, HorseColours},
        {GunAndLimber, 2, 2, 3, GunColours}, {GunAndLimberClass1, 2, 2, 1, GunColours}, {GunAndLimberClass2, 2, 2, 1, GunColours},
        {Gun, 1, 6, 3, GunColours},         {GunClass1, 1, 6, 1, GunColours},  {GunClass0, 1, 6, 1, GunColours},
        {RegimentSmoke, 6, 5, 2, SmokeColour}, {BatterySmoke, 15, 5, 2, SmokeColour},
    };
}

// The direction a sprite of a run shows, as the catalogue numbers them (-1 outside every run).
inline int catalogueDirection(int n, int* zoom = nullptr, bool* smoke = nullptr) {
    for (const Run& run : runs()) {
        const int span = 8 * run.k;
        if (n < run.base || n >= run.base + span * run.zooms) continue;
        if (zoom) *zoom = (n - run.base) / span;
        if (smoke) *smoke = run.firstColour == SmokeColour;
        return (((n - run.base) % span) / run.k - run.r + 8) & 7;
    }
    return -1;
}

inline std::vector<kit::SpriteSource> unitLibrary() {
    std::vector<kit::SpriteSource> s = viewtest::battleSprites();
    s.resize(battlesprite::LibrarySize, viewtest::filled(1, 1, [](int, int) { return OtherColour; }));
    auto block = [](int w, int h, uint8_t colour) {
        kit::SpriteSource b = viewtest::filled(w, h, [colour](int, int) { return colour; });
        b.hotSpotX = int16_t(w / 2);
        b.hotSpotY = int16_t(h - 1);
        return b;
    };
    for (int n = 0; n < 16; ++n) s[size_t(n)] = block(5, 10, n % 2 ? SelectedFlagColour : FlagColour);
    for (const Run& run : runs())
        for (int i = 0; i < 8 * run.k * run.zooms; ++i) {
            const int n = run.base + i, z = i / (8 * run.k);
            const int d = catalogueDirection(n);
            const uint8_t colour = run.firstColour == SmokeColour ? SmokeColour : uint8_t(run.firstColour + d);
            s[size_t(n)] = block(spriteWidth[z], spriteHeight[z], colour);
        }
    for (int n = battlesprite::CasualtyGun; n < battlesprite::LibrarySize; ++n) s[size_t(n)] = block(4, 2, CasualtyColour);
    return s;
}

// A battle of the fixture's ground with its view open on an image of the view's size.
class DisplayTest : public battle_test::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        scratch_.enter("mrk_display");
        std::filesystem::create_directories("art");
        if (builtArt) {
            const std::filesystem::path built = std::filesystem::path(MRK_DATA_DIR) / "art/battle.SPR";
            if (!std::filesystem::exists(built)) GTEST_SKIP() << "the data tree has not been built";
            std::filesystem::copy_file(built, "art/battle.SPR", std::filesystem::copy_options::overwrite_existing);
        } else {
            ASSERT_TRUE(kit::saveSpriteLibrary("art/battle.SPR", unitLibrary()));
        }
        ASSERT_TRUE(kit::saveSpriteLibrary("art/texture.SPR", viewtest::textures()));
        battle->openView(arena);
        view = std::make_unique<BattleView>(*battle, *screen.image, Point(0, 0));
    }
    void TearDown() override {
        view.reset();
        BattleTest::TearDown();
        scratch_.leave();
    }

    BattleCamera& camera() { return battle->scene->camera; }
    // The camera at a zoom, yaw and world focus, the view rebuilt and a frame drawn.
    void look(int zoom, uint16_t yaw, int32_t x = 0, int32_t z = 0) {
        camera().setZoomAt(zoom, x, z);
        camera().yaw = yaw;
        rebuildView(*battle);
        frame();
    }
    void frame() {
        battle->pointerInView = 1;
        view->draw();
    }
    uint8_t pixel(int x, int y) const { return screen.image->row(y)[x]; }

    // The draw entries of one item, in painting order.
    std::vector<const DrawEntry*> entriesOf(const Drawable& item) const {
        std::vector<const DrawEntry*> found;
        battle->scene->drawList.forEach([&](const DrawEntry& e) {
            if (e.drawable == &item) found.push_back(&e);
        });
        return found;
    }

    // The data tree's own "art\battle" in place of the blocks, for pictures as a player sees them.
    bool builtArt = false;
    Arena arena{BattleViewWidth * BattleViewHeight * 2};
    OwnedViewport screen{Point(BattleViewWidth, BattleViewHeight)};
    std::unique_ptr<BattleView> view;

private:
    ScratchDataDir scratch_;
};

} // namespace display_test
