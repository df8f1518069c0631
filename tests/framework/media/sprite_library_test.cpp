/*
 * Writes sprite library files with the kit writer and checks SpriteLibrary on them. It covers raw
 * and packed sprites with every header field, the remapping of header flag bits, and per-sprite
 * use counts and caching. It covers purging unused sprites, directly and from a failed heap
 * allocation, as well as file names, error messages and drawing at plain, hot-spot and centred
 * places. get loads a number into the library's cache on first use and raises its use count, while
 * release and releaseNumber lower it. useCount reads -1 for a number not in the cache.
 */
#include "framework/media/sprite_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/core/list.h"
#include "framework/core/memory.h"
#include "framework/files/byte_order.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/images/spr_writer.h"

namespace {

kit::SpriteSource makeSprite(int w, int h, uint8_t seed, bool compress) {
    kit::SpriteSource s;
    s.width = w;
    s.height = h;
    s.compress = compress;
    s.pixels.resize(size_t(w) * h);
    // Every seventh pixel is 0, which the tests use as the key colour. The others step up once
    // every three pixels, giving short runs.
    for (int i = 0; i < w * h; ++i) s.pixels[i] = uint8_t(i % 7 == 0 ? 0 : seed + i / 3);
    return s;
}

// Returns the message of the Error thrown by get(n), or "no error".
std::string errorOf(SpriteLibrary& library, int32_t n) {
    try {
        library.get(n);
    } catch (const Error& e) {
        return e.message();
    }
    return "no error";
}

// The same for any callable, used where the constructor itself should throw.
template <typename F>
std::string errorOf(F f) {
    try {
        f();
    } catch (const Error& e) {
        return e.message();
    }
    return "no error";
}

class Sprites : public DataDirTest {};

} // namespace

TEST_F(Sprites, ReadsRawAndPackedSpritesWithEveryField) {
    kit::SpriteSource a = makeSprite(13, 9, 20, false);
    a.frameWidth = 16;
    a.frameHeight = 12;
    a.xOffset = 2;
    a.yOffset = 3;
    a.hotSpotX = 6;
    a.hotSpotY = 4;
    a.extra = 99;
    a.transparent = 0;
    kit::SpriteSource b = makeSprite(40, 30, 50, true);
    b.transparent = 255;
    // Sprite a is raw with every optional field set. Sprite b is packed, with key colour 255.
    write("lib.spr", kit::writeSpriteLibrary({a, b}));

    SpriteLibrary library("lib.spr");
    EXPECT_EQ(library.count(), 2);
    Sprite* sa = library.get(0);
    ASSERT_EQ(sa->width, 13);
    ASSERT_EQ(sa->height, 9);
    EXPECT_EQ(memcmp(sa->pixels, a.pixels.data(), a.pixels.size()), 0);
    EXPECT_EQ(sa->frameWidth, 16);
    EXPECT_EQ(sa->frameHeight, 12);
    EXPECT_EQ(sa->xOffset, 2);
    EXPECT_EQ(sa->yOffset, 3);
    EXPECT_EQ(sa->hotSpotX, 6);
    EXPECT_EQ(sa->hotSpotY, 4);
    EXPECT_EQ(sa->extra, 99);
    EXPECT_EQ(sa->keyColour, 0);
    EXPECT_EQ(sa->flags, 0);
    // owner points back at the library that loaded the sprite.
    EXPECT_EQ(sa->owner, &library);

    Sprite* sb = library.get(1);
    EXPECT_EQ(sb->flags & 1, 1);   // unpacked to exactly width x height
    EXPECT_EQ(memcmp(sb->pixels, b.pixels.data(), b.pixels.size()), 0);
    EXPECT_EQ(sb->keyColour, 255);
    // A sprite can be released through itself as well as through the library.
    sa->release();
    sb->release();
}

TEST_F(Sprites, FlagBitsAreRemapped) {
    struct Case {
        uint8_t header;
        uint8_t sprite;
    } cases[] = {{0x01, 0x02}, {0x02, 0x08}, {0x04, 0x10}, {0x08, 0x04}, {0x10, 0x20}, {0x1F, 0x3E}};
    std::vector<kit::SpriteSource> sources;
    // Each header bit maps to one sprite bit: 0x01 to 0x02, 0x02 to 0x08, 0x04 to 0x10, 0x08 to
    // 0x04 and 0x10 to 0x20. All five together, 0x1F, give 0x3E.
    for (const Case& c : cases) {
        sources.push_back(makeSprite(2, 2, 1, false));
        sources.back().flags = c.header;
    }
    sources.push_back(makeSprite(2, 2, 1, true));
    sources.back().flags = 0x01;
    write("flags.spr", kit::writeSpriteLibrary(sources));
    SpriteLibrary library("flags");
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(library.get(int32_t(i))->flags, cases[i].sprite) << i;
        library.releaseNumber(int32_t(i));
    }
    // A packed sprite adds 0x01 to the 0x02 from its header bit 0x01, giving 0x03.
    EXPECT_EQ(library.get(int32_t(std::size(cases)))->flags, 0x03);
}

TEST_F(Sprites, CachedOnceAndKeptWhenUnused) {
    write("lib.spr", kit::writeSpriteLibrary({makeSprite(4, 4, 10, false), makeSprite(4, 4, 30, true)}));
    SpriteLibrary library("lib");
    Sprite* first = library.get(0);
    uint8_t pixel = first->pixels[5];
    // Changing the file shows that the second get does not read it again.
    write("lib.spr", kit::writeSpriteLibrary({makeSprite(4, 4, 90, false), makeSprite(4, 4, 30, true)}));
    Sprite* second = library.get(0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->pixels[5], pixel);
    // Two gets of one number share one Sprite, and its count is 2.
    EXPECT_EQ(library.useCount(0), 2);
    library.release(first);
    second->release();
    EXPECT_EQ(library.useCount(0), 0);
    library.releaseNumber(0);   // never below 0
    EXPECT_EQ(library.useCount(0), 0);
    // A sprite at count 0 stays cached. get returns the same object without reading the changed
    // file.
    EXPECT_EQ(library.get(0), first);
    library.releaseNumber(0);

    // The first purge drops the unused sprite and reports true, after which the number reads -1. A
    // second purge finds nothing and reports false.
    EXPECT_TRUE(purgeUnusedSprites(library.cache()));
    EXPECT_EQ(library.useCount(0), -1);
    EXPECT_FALSE(purgeUnusedSprites(library.cache()));
}

TEST_F(Sprites, UseCountsDoNotWrap) {
    write("lib.spr", kit::writeSpriteLibrary({makeSprite(3, 3, 10, false)}));
    SpriteLibrary library("lib");
    for (int i = 0; i < 300; ++i) library.get(0);
    // The count stops at 255 instead of wrapping to a small number.
    EXPECT_EQ(library.useCount(0), 255);
    for (int i = 0; i < 300; ++i) library.releaseNumber(0);
    EXPECT_EQ(library.useCount(0), 0);
    // It was held more often than the count can tell: never purged.
    EXPECT_FALSE(purgeUnusedSprites(library.cache()));
    EXPECT_EQ(library.useCount(0), 0);
}

namespace {
// The hook reads this to fail allocations only while library two still caches sprites.
List* purgeWatch = nullptr;
// The number of allocations the hook made fail.
int failedAllocations = 0;
// The hook fails only requests of exactly this size.
constexpr size_t OddSize = 777773;
} // namespace

TEST_F(Sprites, OutOfMemoryPurgesOnlyTheFirstLibraryWithUnusedSprites) {
    std::vector<kit::SpriteSource> sources = {makeSprite(5, 5, 1, false), makeSprite(6, 6, 2, true)};
    write("one.spr", kit::writeSpriteLibrary(sources));
    write("two.spr", kit::writeSpriteLibrary(sources));
    write("three.spr", kit::writeSpriteLibrary(sources));
    SpriteLibrary one("one"), two("two"), three("three");
    one.get(0);                       // held
    two.get(0);
    two.get(1);
    two.releaseNumber(0);             // both unused
    two.releaseNumber(1);
    three.get(0);                     // held
    three.get(1);
    three.releaseNumber(1);           // unused, but the second library frees first

    purgeWatch = two.cache();
    failedAllocations = 0;
    // Library one has nothing unused, so two is the first with unused sprites. Failing once while
    // two's cache is non-empty lets its purge run, after which the retried allocation succeeds.
    // failedAllocations is therefore 1, and three keeps its unused sprite.
    setHeapFailureHookForTest([](size_t size) {
        if (size != OddSize || purgeWatch->count() == 0) return false;
        ++failedAllocations;
        return true;
    });
    void* block = ::operator new(OddSize);   // a call, not an expression the compiler may drop
    // The hook is removed before anything else allocates.
    setHeapFailureHookForTest(nullptr);
    ::operator delete(block);

    EXPECT_EQ(failedAllocations, 1);
    EXPECT_EQ(two.cache()->count(), 0);
    EXPECT_EQ(one.useCount(0), 1);
    EXPECT_EQ(three.useCount(0), 1);
    EXPECT_EQ(three.useCount(1), 0);   // still cached
}

TEST_F(Sprites, NamesGetTheirExtension) {
    std::filesystem::create_directories("art");
    write("art/mice.SPR", kit::writeSpriteLibrary({makeSprite(2, 2, 1, false)}));
    write("art/other.dat", kit::writeSpriteLibrary({makeSprite(2, 2, 1, false), makeSprite(2, 2, 1, false)}));
    // A name with no extension gets ".SPR" added, and fileName keeps the backslashes as asked.
    SpriteLibrary mice("art\\mice");
    EXPECT_STREQ(mice.fileName(), "art\\mice.SPR");
    SpriteLibrary other("art\\other.dat");
    EXPECT_EQ(other.count(), 2);
    // A name that has an extension is used unchanged.
    EXPECT_STREQ(other.fileName(), "art\\other.dat");
}

TEST_F(Sprites, ErrorsAndNothingPartialCached) {
    std::vector<kit::SpriteSource> sources = {makeSprite(8, 8, 1, false), makeSprite(20, 20, 2, true)};
    write("lib.spr", kit::writeSpriteLibrary(sources));
    SpriteLibrary library("lib");
    // Numbers below 0 or at or above count() are refused with the number in the message.
    EXPECT_EQ(errorOf(library, -1), "Illegal Sprite Number -1 in lib.SPR");
    EXPECT_EQ(errorOf(library, 2), "Illegal Sprite Number 2 in lib.SPR");

    EXPECT_NE(errorOf([] { SpriteLibrary missing("missing"); }), "no error");
    // Both files end inside the file header, so the constructor throws.
    write("short.spr", {1, 2, 3, 4, 5, 6, 7, 3});
    EXPECT_EQ(errorOf([] { SpriteLibrary s("short"); }),
              "Couldn't read SpriteFileHeader in " + label("short.SPR", "short.spr"));
    write("table.spr", {1, 2, 3, 4, 5, 6, 7, 3, 0, 9, 0, 0, 0});
    EXPECT_EQ(errorOf([] { SpriteLibrary s("table"); }),
              "Couldn't read SpriteFileHeader in " + label("table.SPR", "table.spr"));

    std::vector<uint8_t> bytes = kit::writeSpriteLibrary(sources);
    // The little-endian 16-bit value at offset 13 is used below as the start of sprite 1's header.
    uint32_t second = bytes::le16(&bytes[13]);

    std::vector<uint8_t> badOffset = bytes;
    // Sprite 1's header offset becomes 0xFFF0, past the file's end. The constructor still succeeds
    // and only get(1) fails.
    badOffset[13] = 0xF0;
    badOffset[14] = 0xFF;
    write("offset.spr", badOffset);
    SpriteLibrary offset("offset");
    EXPECT_EQ(errorOf(offset, 1), "Couldn't read SpriteHeader of 1 in " + label("offset.SPR", "offset.spr"));

    std::vector<uint8_t> wide = bytes;
    wide[second + 5] = 0x80;   // width 0x80xx: beyond the signed 16-bit range
    write("wide.spr", wide);
    SpriteLibrary wideLib("wide");
    EXPECT_EQ(errorOf(wideLib, 1), "Couldn't read SpriteHeader of 1 in " + label("wide.SPR", "wide.spr"));

    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 3);
    write("cut.spr", cut);
    SpriteLibrary cutLib("cut");
    EXPECT_EQ(errorOf(cutLib, 1), "Couldn't read Sprite data for 1 in " + label("cut.SPR", "cut.spr"));
    // A failed read leaves nothing cached for that number.
    EXPECT_EQ(cutLib.useCount(1), -1);
    cutLib.get(0);   // the raw sprite before it is intact

    std::vector<uint8_t> bigRaw = kit::writeSpriteLibrary({makeSprite(4, 4, 1, false)});
    bigRaw[13 + 4] = 0xFF;   // width 0x7FFF, height 0x7FFF: far more than the file holds
    bigRaw[13 + 5] = 0x7F;
    bigRaw[13 + 6] = 0xFF;
    bigRaw[13 + 7] = 0x7F;
    write("bigraw.spr", bigRaw);
    SpriteLibrary bigLib("bigraw");
    EXPECT_EQ(errorOf(bigLib, 0), "Couldn't read Sprite data for 0 in " + label("bigraw.SPR", "bigraw.spr"));

    std::vector<uint8_t> tall = bytes;
    tall[second + 7] = 0x10;   // height 0x10xx: the packed stream cannot fill it
    write("tall.spr", tall);
    SpriteLibrary tallLib("tall");
    EXPECT_EQ(errorOf(tallLib, 1), "Couldn't read Sprite data for 1 in " + label("tall.SPR", "tall.spr"));
    EXPECT_EQ(tallLib.useCount(1), -1);
}

TEST_F(Sprites, DrawPlacements) {
    kit::SpriteSource s;
    s.width = 2;
    s.height = 2;
    s.pixels = {5, 6, 7, 0};   // key 0 at the bottom right
    s.frameWidth = 6;
    s.frameHeight = 4;
    s.xOffset = 1;
    s.yOffset = 2;
    s.hotSpotX = 1;
    s.hotSpotY = 1;
    write("draw.spr", kit::writeSpriteLibrary({s}));
    SpriteLibrary library("draw");

    Image image(11, 9);
    // The background is 1, and the key pixel at the sprite's bottom right must leave its 1 in
    // place.
    auto check = [&](int x0, int y0, const char* what) {
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 11; ++x) {
                uint8_t expected = 1;
                if (x == x0 && y == y0) expected = 5;
                if (x == x0 + 1 && y == y0) expected = 6;
                if (x == x0 && y == y0 + 1) expected = 7;
                ASSERT_EQ(image.row(y)[x], expected) << what << " " << x << "," << y;
            }
    };
    Viewport view(&image, Box(1, 1, 9, 7));

    memset(image.pixels, 1, 99);
    // draw puts sprite pixel (0, 0) at the point plus the viewport corner: (2, 3) + (1, 1) = (3,
    // 4).
    library.draw(view, Point(2, 3), 0);
    check(3, 4, "draw");
    memset(image.pixels, 1, 99);
    // The hot spot (1, 1) is taken off, giving (2, 3) + (1, 1) - (1, 1) = (2, 3).
    library.drawAtHotSpot(view, Point(2, 3), 0);
    check(2, 3, "hot spot");
    memset(image.pixels, 1, 99);
    library.drawCentred(view, 0);
    // x = (9 - 6) / 2 + 1 = 2, y = (7 - 4) / 2 + 2 = 3, inside the viewport at (1, 1).
    check(3, 4, "centred");
    // The draw calls leave no hold on the sprite.
    EXPECT_EQ(library.useCount(0), 0);
}

TEST_F(Sprites, ReleaseCountsOnlyTheLibrarysOwnSpritesAndAPurgedNumberLoadsAgain) {
    write("lib.spr", kit::writeSpriteLibrary({makeSprite(4, 4, 10, false), makeSprite(3, 3, 20, false)}));
    SpriteLibrary one("lib"), two("lib");
    Sprite* a = one.get(1);
    two.get(1);
    // Both libraries read the same file but have separate caches. release counts only a sprite
    // whose owner is this library, so two's count stays 1.
    two.release(a);   // one's sprite, same number
    EXPECT_EQ(two.useCount(1), 1);
    EXPECT_EQ(one.useCount(1), 1);
    // A sprite from no library is ignored by release.
    Sprite loose(2, 2, 0);
    one.release(&loose);
    EXPECT_EQ(one.useCount(1), 1);
    a->release();
    // Purging one's cache leaves two's held copy alone.
    EXPECT_TRUE(purgeUnusedSprites(one.cache()));
    EXPECT_EQ(one.useCount(1), -1);
    EXPECT_EQ(two.useCount(1), 1);
    // A purged number loads from the file again with a count of 1, and the cache holds just that
    // one sprite.
    Sprite* again = one.get(1);
    EXPECT_EQ(again->width, 3);
    EXPECT_EQ(one.useCount(1), 1);
    EXPECT_EQ(one.cache()->count(), 1);
    again->release();
    EXPECT_EQ(one.useCount(1), 0);
}
