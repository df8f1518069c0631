// The armies' sprites of "art\battle" as the game reads them: each figure stands on its hot
// spot, turns the way its direction says, moves from frame to frame, and the standards show
// their selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/art/battle.h"
#include "framework/core/error.h"
#include "framework/media/sprite_library.h"
#include "tests/tools/data_tree_fixture.h"
#include "tools/kit/art/battle/battle_art.h"
#include "tools/kit/sources/palette_source.h"
#include "tools/kit/sources/sprite_list.h"

namespace {

class BattleFigures : public DataTreeTest {
protected:
    BattleFigures() : DataTreeTest({"art/battle.SPR"}) {}
};

// A sprite's opaque pixels, kept apart from the library.
struct Mask {
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<uint8_t> pixels;   // 0 where transparent
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && pixels[size_t(y * width + x)]; }
    int count(std::initializer_list<int> colours) const {
        int n = 0;
        for (uint8_t p : pixels) n += std::find(colours.begin(), colours.end(), p) != colours.end();
        return n;
    }
    int lowest() const {
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x)
                if (at(x, y)) return y;
        return -1;
    }
    // The opaque columns' reach to the right of the hot spot minus their reach to its left.
    int lean() const {
        int left = hotX, right = hotX;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y)) left = std::min(left, x), right = std::max(right, x);
        return (right - hotX) - (hotX - left);
    }
};

Mask maskOf(SpriteLibrary& library, int n) {
    Sprite* s = library.get(n);
    Mask m{s->width, s->height, s->hotSpotX, s->hotSpotY, {}};
    m.pixels.resize(size_t(s->width) * s->height);
    for (int i = 0; i < s->width * s->height; ++i) m.pixels[size_t(i)] = s->pixels[i] == s->keyColour ? 0 : s->pixels[i];
    library.release(s);
    return m;
}

// A pose's frame tables: its sprites by zoom, direction and frame.
struct FigurePose {
    const char* name;
    int base;
    int frames, rotation, zooms;
    int number(int zoom, int direction, int frame = 0) const {
        return base + zoom * 8 * frames + ((direction + rotation) % 8) * frames + frame;
    }
};

const FigurePose footPoses[] = {
    {"loading, Union", battlesprite::LoadingUnion, 2, 4, 3},
    {"loading, Confederate", battlesprite::LoadingConfederate, 2, 4, 3},
    {"aiming, Union", 515, 1, 0, 3},
    {"aiming, Confederate", 539, 1, 0, 3},
    {"marching, Union", 563, 6, 4, 3},
    {"marching, Confederate", 707, 6, 4, 3},
    {"charging, Union", 851, 6, 4, 3},
    {"charging, Confederate", 995, 6, 4, 3},
    {"standing, Union", 1163, 1, 0, 3},
    {"standing, Confederate", 1139, 1, 0, 3},
};
const FigurePose mountedPoses[] = {
    {"team horses and every rider at zoom 2", 1187, 10, 2, 3},
    {"horse team at rest", 1427, 1, 2, 2},
    {"rider charging, Union", 1443, 10, 2, 2},
    {"rider moving, Union", 1683, 10, 2, 2},
    {"rider halted, Union", 1843, 1, 6, 2},
    {"rider charging, Confederate", 1859, 10, 2, 2},
    {"rider moving, Confederate", 2099, 10, 2, 2},
    {"rider halted, Confederate", 2259, 1, 6, 2},
};
const FigurePose gunPoses[] = {
    {"gun and limber, class 0", 2307, 2, 2, 1},
    {"gun and limber, class 1", 2291, 2, 2, 1},
    {"gun and limber, class 2", 2275, 2, 2, 1},
    {"gun and limber, zoom 2", 2307, 2, 2, 3},
    {"gun in action, class 0", 2395, 1, 6, 1},
    {"gun in action, class 1", 2387, 1, 6, 1},
    {"gun in action, class 2 and every class afar", 2363, 1, 6, 3},
};
const FigurePose smokePoses[] = {
    {"battery smoke", 2403, 15, 5, 2},
    {"regiment smoke", 2643, 6, 5, 2},
};

// The face's own colours: no other part of a figure uses them.
constexpr std::initializer_list<int> faceColours = {43, 46, 47};

TEST_F(BattleFigures, EveryFigureHasItsListedSizeAndStandsOnItsHotSpot) {
    std::string error;
    const std::vector<kit::ListedSprite> list = kit::readSpriteList(MRK_SOURCE_DIR "/data/art/battle.txt", error);
    ASSERT_EQ(error, "");
    SpriteLibrary battle("art\\battle");
    int checked = 0;
    for (const kit::ListedSprite& s : list) {
        if ((s.number >= battlesprite::FrontFace && s.number < 419) || s.purpose.find("never selected") != std::string::npos)
            continue;
        const Mask m = maskOf(battle, s.number);
        ASSERT_EQ(m.width, s.width) << "sprite " << s.number;
        ASSERT_EQ(m.height, s.height) << "sprite " << s.number;
        ASSERT_EQ(m.hotX, s.hotSpotX) << "sprite " << s.number;
        ASSERT_EQ(m.hotY, s.hotSpotY) << "sprite " << s.number;
        ASSERT_LT(m.hotX, m.width) << "sprite " << s.number;
        ASSERT_LT(m.hotY, m.height) << "sprite " << s.number;
        ++checked;
        if (s.purpose.find("smoke") != std::string::npos) continue;   // smoke hangs ahead of its point
        // A man's or a standard's ground point is its foot, on its lowest rows (a stride
        // towards the viewer reaches a little lower), under it; others' (a horse's hooves, a
        // gun's wheels and trail, the fallen) lie within their lower half.
        int left = m.width, right = -1, top = m.height;
        const bool foot = s.number < 1187;
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                if (m.at(x, y) && (!foot || y >= m.hotY - 4))
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y);
        EXPECT_TRUE(m.hotX >= left - 1 && m.hotX <= right + 1) << "sprite " << s.number << ": " << s.purpose;
        if (foot) {
            EXPECT_LE(std::abs(m.lowest() - m.hotY), 4) << "sprite " << s.number << ": " << s.purpose;
        } else {
            EXPECT_TRUE(m.hotY <= m.lowest() + 2 && 2 * m.hotY >= top + m.lowest() - 2) << "sprite " << s.number << ": " << s.purpose;
        }
    }
    EXPECT_EQ(checked, 2216);
}

TEST_F(BattleFigures, FacesShowTowardsTheViewerAndHideWalkingAwayAndSidesMirror) {
    SpriteLibrary battle("art\\battle");
    for (const FigurePose* group : {footPoses, mountedPoses + 2})
        for (const FigurePose& p : std::vector<FigurePose>(group, group + (group == footPoses ? 10 : 6)))
            for (int zoom = 0; zoom < 2; ++zoom) {
                SCOPED_TRACE(std::string(p.name) + ", zoom " + std::to_string(zoom));
                EXPECT_GT(maskOf(battle, p.number(zoom, 4)).count(faceColours), 0);
                EXPECT_EQ(maskOf(battle, p.number(zoom, 0)).count(faceColours), 0);
                // Facing right, the face lies right of the figure's point; facing left, left of it
                // (close up; loading, the rammer's arm hides it).
                for (int direction : {2, 6}) {
                    if (zoom > 0 || p.base == battlesprite::LoadingUnion || p.base == battlesprite::LoadingConfederate) break;
                    const Mask m = maskOf(battle, p.number(zoom, direction));
                    int sum = 0, n = 0;
                    for (int y = 0; y < m.height; ++y)
                        for (int x = 0; x < m.width; ++x)
                            if (std::find(faceColours.begin(), faceColours.end(), m.pixels[size_t(y * m.width + x)]) !=
                                faceColours.end())
                                sum += x, ++n;
                    ASSERT_GT(n, 0) << "direction " << direction;
                    if (direction == 2) {
                        EXPECT_GE(sum, n * m.hotX) << "facing right";
                    } else {
                        EXPECT_LE(sum, n * m.hotX) << "facing left";
                    }
                }
                // Directions 2 and 6 are each other's silhouette in a mirror, about the point
                // (within a pixel: the point lies somewhere inside its pixel).
                const Mask right = maskOf(battle, p.number(zoom, 2)), left = maskOf(battle, p.number(zoom, 6));
                int best = 0, bestEither = 1;
                for (int shift = -1; shift <= 1; ++shift) {
                    int both = 0, either = 0;
                    for (int y = -40; y < 10; ++y)
                        for (int x = -40; x <= 40; ++x) {
                            const bool a = right.at(right.hotX + x, right.hotY + y), b = left.at(left.hotX - x + shift, left.hotY + y);
                            both += a && b, either += a || b;
                        }
                    if (both * bestEither > best * either) best = both, bestEither = either;
                }
                EXPECT_GE(best * 10, bestEither * 7) << "mirror overlap " << best << " of " << bestEither;
            }
}

// Four times the mean column of a sprite's pixels of some colours, from its hot spot.
int reachOf(const Mask& m, std::initializer_list<int> colours) {
    int sum = 0, n = 0;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (std::find(colours.begin(), colours.end(), m.pixels[size_t(y * m.width + x)]) != colours.end())
                sum += x - m.hotX, ++n;
    return n ? 4 * sum / n : 0;
}

TEST_F(BattleFigures, ThreeQuarterViewsLieBetweenTheirNeighbours) {
    // Aiming, a musket points the way the man faces: its reach to the right of his point runs
    // from none walking away, to most facing right, to none facing the viewer, to least facing
    // left. A gun's bronze barrel does the same.
    SpriteLibrary battle("art\\battle");
    for (const FigurePose& p : {footPoses[2], footPoses[3], gunPoses[4]}) {
        int lean[8];
        for (int a = 0; a < 8; ++a) {
            const Mask m = maskOf(battle, p.number(0, a));
            lean[a] = p.base == 2395 ? reachOf(m, {39, 56, 40, 42, 25}) : m.lean();
        }
        SCOPED_TRACE(p.name);
        EXPECT_GT(lean[2], 4);
        EXPECT_LT(lean[6], -4);
        for (int a = 1; a < 8; a += 2) {
            const int lo = std::min(lean[a - 1], lean[(a + 1) % 8]), hi = std::max(lean[a - 1], lean[(a + 1) % 8]);
            EXPECT_TRUE(lean[a] >= lo - 1 && lean[a] <= hi + 1)
                << "direction " << a << ": " << lean[a] << " not between " << lean[a - 1] << " and " << lean[(a + 1) % 8];
        }
    }
}

TEST_F(BattleFigures, EveryFrameOfAnAnimationDiffersFromTheLast) {
    SpriteLibrary battle("art\\battle");
    std::vector<FigurePose> animated;
    for (const FigurePose* group : {footPoses, mountedPoses, gunPoses, smokePoses})
        for (int k = 0; k < 10; ++k) {
            if (group != footPoses && k >= (group == mountedPoses ? 8 : group == gunPoses ? 7 : 2)) break;
            if (group[k].frames > 1) animated.push_back(group[k]);
        }
    ASSERT_EQ(animated.size(), 17u);
    for (const FigurePose& p : animated)
        for (int zoom = 0; zoom < p.zooms; ++zoom) {
            for (int a = 0; a < 8; ++a)
                for (int f = 0; f < p.frames; ++f) {
                    if (p.base == 2307 && zoom == 1 && a == 3) continue;   // the table's own entry, below
                    const Mask m = maskOf(battle, p.number(zoom, a, f)),
                               previous = maskOf(battle, p.number(zoom, a, (f + p.frames - 1) % p.frames));
                    EXPECT_TRUE(m.width != previous.width || m.height != previous.height || m.pixels != previous.pixels)
                        << p.name << ", zoom " << zoom << ", direction " << a << ", frame " << f;
                }
        }
    // The gun and limber's zoom-1 entry of direction 3 is 25: its two frames are 2332 and 2333.
    EXPECT_NE(maskOf(battle, 2332).pixels, maskOf(battle, 2333).pixels);
}

TEST_F(BattleFigures, EveryStandardDiffersAndItsSelectedSpriteStandsOut) {
    SpriteLibrary battle("art\\battle");
    for (int a = 0; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b) EXPECT_NE(maskOf(battle, a).pixels, maskOf(battle, b).pixels) << a << " and " << b;
    // Side 1 (the Union) at +2, the selected one at +1: ringed in white.
    for (int level = 0; level < 4; ++level)
        for (int side1 : {0, 2}) {
            const int n = level * 4 + side1;
            EXPECT_GT(maskOf(battle, n + 1).count({255}), maskOf(battle, n).count({255}) + 10) << "standard " << n;
        }
}

// A list that says another size than the painted figure is refused as a whole.
TEST(BattleFigureList, AFigureListedAtAnotherSizeIsRefused) {
    std::string error;
    std::vector<kit::ListedSprite> list = kit::readSpriteList(MRK_SOURCE_DIR "/data/art/battle.txt", error);
    const std::vector<uint8_t> palette = kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error);
    ASSERT_EQ(error, "");
    for (kit::ListedSprite& s : list)
        if (s.number == 515) s.hotSpotY += 1;
    try {
        kit::art::drawBattleSprites(list, palette);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.message(), "art\\battle: the list's sizes and hot spots differ from the painted figures");
    }
}

} // namespace
