#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/files/byte_order.h"
#include "platform/devices/keyboard.h"
#include "platform/machine.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/video_card.h"
#include "platform/timer_service.h"

using namespace platform;

namespace {

std::vector<std::pair<uint64_t, uint16_t>> presses;
void mouseRoutine(uint16_t conditions, uint16_t buttons, int16_t x, int16_t y) {
    if (conditions & (MouseLeftDown | MouseRightDown)) presses.push_back({nowMicros(), uint16_t(buttons << 12 | x)});
}

TEST(HeadlessTest, ScriptDeliversKeysAndClicksAtTheirTimes) {
    resetHeadless();
    presses.clear();
    RealModeRegs r;
    r.setAx(0);
    simulateRealModeInterrupt(0x33, r);
    mouseSetUserRoutine(0x1F, mouseRoutine);
    ASSERT_TRUE(loadInputScript("# comment\n"
                                "wait 100\n"
                                "key Enter\n"
                                "text \"Hi\"\n"
                                "wait 50   # more\n"
                                "click 12 34\n"
                                "click 40 20 right\n"));
    while (!keyAvailable()) {}
    EXPECT_GE(nowMicros(), 100000u);
    EXPECT_LT(nowMicros(), 102000u);
    EXPECT_EQ(readKey(), 13);
    EXPECT_EQ(readKey(), 'H');
    EXPECT_EQ(readKey(), 'i');
    advanceVirtualTime(100000);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_GE(presses[0].first, 150000u);
    EXPECT_EQ(presses[0].second, 1 << 12 | 12);
    EXPECT_EQ(presses[1].second, 2 << 12 | 40);
}

// Another program's screenshot, or no file at all: the script holds until it appears or the
// limit passes, and what follows counts from then.
TEST(HeadlessTest, AwaitHoldsTheScriptUntilTheFileAppearsOrTheLimitPasses) {
    std::string path = ::testing::TempDir() + "/mrk_await_" + std::to_string(getpid());
    remove(path.c_str());
    struct Case {
        bool fileComes;
        uint64_t goesOnAt;  // virtual microseconds
    };
    for (Case c : {Case{true, 300000}, Case{false, 500000}}) {
        resetHeadless();
        ASSERT_TRUE(loadInputScript("wait 100\nawait " + path + " 400\nkey Enter\nwait 50\nkey Esc\n"));
        advanceVirtualTime(300000);
        EXPECT_FALSE(keyAvailable());
        if (c.fileComes) fclose(fopen(path.c_str(), "w"));
        while (!keyAvailable()) yield();
        EXPECT_GE(nowMicros(), c.goesOnAt);
        EXPECT_LE(nowMicros(), c.goesOnAt + 3000);
        EXPECT_EQ(readKey(), 13);
        uint64_t enterAt = nowMicros();
        while (!keyAvailable()) yield();
        EXPECT_GE(nowMicros(), enterAt + 49000);
        EXPECT_LT(nowMicros(), enterAt + 52000);
        remove(path.c_str());
    }
}

// The program's own screen: an area that changes, or a pixel that takes a colour, lets the
// script go on at the next look; a change elsewhere does not; without it the limit passes.
// Mode 13h with colour 15 a yellow and colour 0 black: the screen the awaits look at.
uint8_t* yellowOnBlackScreen() {
    RealModeRegs r;
    r.setAx(0x0013);
    simulateRealModeInterrupt(0x10, r);
    outPort(0x3C8, 15);
    for (uint8_t v : {63, 63, 21}) outPort(0x3C9, v);
    return videoMemory();
}

TEST(HeadlessTest, AwaitHoldsTheScriptUntilTheScreenShowsIt) {
    struct Case {
        const char* until;   // what the script awaits; the pixel (10, 20) is in its area
        bool comes;
    };
    for (Case c : {Case{"change 5 15 10 10", true}, Case{"change 5 15 10 10", false}, Case{"pixel 10 20 ", true}}) {
        SCOPED_TRACE(c.until);
        resetHeadless();
        uint8_t* screen = yellowOnBlackScreen();
        screen[20 * 320 + 10] = 15;
        int w, h;
        const std::vector<uint8_t> lit = screenRgb(&w, &h);
        screen[20 * 320 + 10] = 0;
        const size_t at = (20 * 320 + 10) * 3;
        ASSERT_NE(screenRgb(&w, &h)[at], lit[at]);   // the two colours can be told apart
        char colour[8];
        snprintf(colour, sizeof colour, "%02x%02x%02x", lit[at], lit[at + 1], lit[at + 2]);
        std::string until = c.until;
        if (until.rfind("pixel", 0) == 0) until += colour;
        ASSERT_TRUE(loadInputScript("wait 100\nawait " + until + " 400\nkey Enter\n"));
        advanceVirtualTime(200000);
        screen[100 * 320 + 100] = 15;   // outside the area
        advanceVirtualTime(100000);
        EXPECT_FALSE(keyAvailable());
        if (c.comes) screen[20 * 320 + 10] = 15;
        while (!keyAvailable()) yield();
        const uint64_t goesOnAt = c.comes ? 300000 : 500000;
        EXPECT_GE(nowMicros(), goesOnAt);
        EXPECT_LE(nowMicros(), goesOnAt + 25000);
        EXPECT_EQ(readKey(), 13);
    }
}

TEST(HeadlessTest, BadScriptLinesAreReported) {
    resetHeadless();
    std::string error;
    EXPECT_FALSE(loadInputScript("wait 10\nkey Hyper\n", &error));
    EXPECT_NE(error.find("line 2"), std::string::npos);
    EXPECT_FALSE(loadInputScript("click 1\n", &error));
    EXPECT_FALSE(loadInputScript("jump\n", &error));
    EXPECT_FALSE(loadInputScript("await\n", &error));
    EXPECT_FALSE(loadInputScript("await shot.png soon\n", &error));
    EXPECT_FALSE(loadInputScript("await change 1 2 3\n", &error));
    EXPECT_FALSE(loadInputScript("await change 1 2 0 4\n", &error));
    EXPECT_FALSE(loadInputScript("await pixel 1 2 red\n", &error));
    EXPECT_FALSE(loadInputScript("await pixel 1 2 12345g\n", &error));
    EXPECT_TRUE(loadInputScript("await change 1 2 3 4 500\nawait pixel 1 2 fcfc54\n", &error));
    EXPECT_TRUE(loadInputScript("", &error));
}

// A line in error is shown with its bytes that are no printable text escaped, and only so much
// of it: a script's control bytes never reach the terminal.
TEST(HeadlessTest, ABadLineIsShownEscapedAndCut) {
    resetHeadless();
    std::string error;
    EXPECT_FALSE(loadInputScript("wait 10\nkey \x1b[2J\x07\xff\n", &error));
    EXPECT_EQ(error, "line 2: unknown key: key \\x1b[2J\\x07\\xff");
    EXPECT_FALSE(loadInputScript("jump " + std::string(5000, '\x1b') + "\n", &error));
    EXPECT_LT(error.size(), 400u);
    EXPECT_EQ(error.find('\x1b'), std::string::npos);
    EXPECT_EQ(error.substr(error.size() - 3), "...");
}

TEST(HeadlessTest, ScreenshotIsAPngOfTheVisibleMode) {
    resetHeadless();
    std::string path = ::testing::TempDir() + "/mrk_shot.png";
    EXPECT_FALSE(writeScreenshot(path));   // text mode shows nothing
    RealModeRegs r;
    r.setAx(0x0013);
    simulateRealModeInterrupt(0x10, r);
    ASSERT_TRUE(writeScreenshot(path));
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint8_t head[24];
    ASSERT_EQ(fread(head, 1, 24, f), 24u);
    fclose(f);
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[12], 'I');   // IHDR first
    EXPECT_EQ(bytes::be16(head + 18), 320);
    EXPECT_EQ(bytes::be16(head + 22), 200);
    remove(path.c_str());
}

int restTicks;
void restTick() { ++restTicks; }

// A program that rests while the script awaits a picture it has not drawn yet is seen by the
// script as one that yields all the while: the await's looks fall alike, so the click after it
// comes at the same moment; and the rest runs on through the await instead of stopping at it.
TEST(HeadlessTest, AnAwaitOnTheScreenHoldsThroughARestAsThroughYields) {
    const char* const scripts[] = {
        "wait 100\nawait pixel 10 20 ffff55 5000\nclick 12 34\n",
        "wait 100\nawait change 5 15 10 10 5000\nclick 12 34\n",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        uint64_t clickAt[2] = {0, 0};
        int yields[2] = {0, 0};
        for (int resting = 0; resting < 2; ++resting) {
            resetHeadless();
            presses.clear();
            restTicks = 0;
            timerInit();
            ASSERT_TRUE(timerAddRoutine(restTick, 11931));   // about 100 a second
            RealModeRegs r;
            r.setAx(0);
            simulateRealModeInterrupt(0x33, r);
            mouseSetUserRoutine(0x1F, mouseRoutine);
            uint8_t* screen = yellowOnBlackScreen();
            ASSERT_TRUE(loadInputScript(script));
            // Waits for its 250th tick (about 2.5 s), then lights the pixel.
            while (presses.empty() && nowMicros() < 10000000) {
                if (restTicks >= 250) screen[20 * 320 + 10] = 15;
                yield();
                ++yields[resting];
                if (resting && restTicks < 250) restUntil([](void*) { return restTicks >= 250; }, nullptr);
            }
            ASSERT_FALSE(presses.empty());
            clickAt[resting] = presses[0].first;
        }
        EXPECT_GT(clickAt[0], 2490000u);
        EXPECT_LT(clickAt[0], 2600000u);
        EXPECT_EQ(clickAt[1], clickAt[0]);
        EXPECT_LT(yields[1] * 10, yields[0]) << "the rest stopped at the await";
    }
}

// A program that draws its picture only when one is wanted is seen by the script exactly as
// one that draws at every yield: the shots, and the awaits on the screen, go alike. The
// picture is the pixel (10, 20), lit from 150 ms on.
TEST(HeadlessTest, APictureIsWantedWheneverTheScriptLooksAtTheScreen) {
    const std::string shots = ::testing::TempDir() + "/mrk_wanted_" + std::to_string(getpid());
    setenv("MRK_SHOTS", ::testing::TempDir().c_str(), 1);
    const std::string shotName = "mrk_wanted_" + std::to_string(getpid());
    const char* const scripts[] = {
        "wait 100\nshot {S}a\nwait 200\nshot {S}b\nkey Enter\n",
        "wait 100\nawait pixel 10 20 ffff55 400\nkey Enter\n",
        "wait 100\nawait change 5 15 10 10 400\nkey Enter\n",
        "wait 100\nawait {F} 400\nshot {S}c\nkey Enter\n",
    };
    for (const char* text : scripts) {
        SCOPED_TRACE(text);
        std::string script = text;
        for (size_t at; (at = script.find("{S}")) != std::string::npos;) script.replace(at, 3, shotName);
        for (size_t at; (at = script.find("{F}")) != std::string::npos;) script.replace(at, 3, shots + "_flag");
        uint64_t keyAt[2] = {0, 0};
        int wanted[2] = {0, 0}, yields = 0;
        std::string pictures[2];
        for (int lazy = 0; lazy < 2; ++lazy) {
            resetHeadless();
            remove((shots + "_flag").c_str());
            uint8_t* screen = yellowOnBlackScreen();
            ASSERT_TRUE(loadInputScript(script));
            yields = 0;
            // As a program's pass: the picture drawn (or not), then the one yield of asking for
            // a key.
            for (;;) {
                const bool want = pictureWanted();
                wanted[lazy] += want;
                ++yields;
                if (!lazy || want) screen[20 * 320 + 10] = nowMicros() >= 150000 ? 15 : 0;
                if (nowMicros() >= 200000 && nowMicros() < 201000) fclose(fopen((shots + "_flag").c_str(), "w"));
                if (keyAvailable() || nowMicros() >= 1000000) break;
            }
            keyAt[lazy] = nowMicros();
            for (const char* n : {"a", "b", "c"}) {
                FILE* f = fopen((::testing::TempDir() + "/" + shotName + n + ".png").c_str(), "rb");
                if (!f) continue;
                std::string bytes;
                for (int ch; (ch = fgetc(f)) != EOF;) bytes += char(ch);
                fclose(f);
                pictures[lazy] += bytes;
                remove((::testing::TempDir() + "/" + shotName + n + ".png").c_str());
            }
        }
        remove((shots + "_flag").c_str());
        EXPECT_LT(keyAt[0], 400000u) << "what it awaited came";
        EXPECT_EQ(keyAt[1], keyAt[0]);
        EXPECT_EQ(pictures[1], pictures[0]);
        // The looks are few beside the yields.
        EXPECT_GT(wanted[1], 0);
        EXPECT_LT(wanted[1] * 10, yields);
    }
    unsetenv("MRK_SHOTS");
    // Without a script the one who runs the machine reads the screen itself: always wanted.
    resetHeadless();
    EXPECT_TRUE(pictureWanted());
}

} // namespace
