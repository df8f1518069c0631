/*
 * Tests GameOptions: how readConfig parses qfn.ini in the working directory, how writeRealismKey
 * rewrites one key in place, the range of RealismSetting, the memory flags, startUp with the sound
 * hooks it registers, and resetLink. Each test writes qfn.ini afresh before reading it. The levels
 * helper turns the realism values into a digit string, so a whole configuration compares as one
 * text.
 */
#include "shell/options/game_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/core/error.h"
#include "framework/core/idle_task.h"
#include "framework/sound/sound_options.h"
#include "framework/media/sprite_library.h"
#include "platform/machine.h"
#include "shell/link/link.h"
#include "shell/link/null_link.h"
#include "tests/shell/link/link_pair.h"
#include "tools/kit/images/spr_writer.h"

namespace {

std::string readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const char* name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

// Each value becomes one digit, '0' + value, so "123401234" means realism[0] is 1 and realism[4]
// is 0.
std::string levels(const GameOptions& o) {
    std::string s;
    for (const RealismSetting& r : o.realism) s += char('0' + r.value());
    return s;
}

class GameOptionsTest : public ::testing::Test {
protected:
    LinkTestEnvironment env;
};

TEST_F(GameOptionsTest, RealismKeyParsing) {
    // Fields are taken in order at commas. Empty fields take no slot, so "1,,2" gives 1 then 2. A
    // non-digit field or one starting with a space takes a slot as 0. Only leading digits count,
    // so "2x" gives 2. Fields past the last setting are dropped, and a number over 4 leaves its
    // setting at 0.
    struct Case {
        const char* value;
        const char* expected;
    } cases[] = {
        {"1,2,3,4,0,1,2,3,4", "123401234"},
        {"3", "300000000"},
        {"1,,2", "120000000"},
        {",,1,2,", "120000000"},
        {"x,2", "020000000"},
        {"1, 2,3", "103000000"},            // a space before the digits: ignored
        {"4,4,4,4,4,4,4,4,4,4,4", "444444444"},
        {"2x,3", "230000000"},             // leading digits only
        {"7,256,1,99999999999", "001000000"},  // out of range: kept at its value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Each file holds only the Realism key, so every setting the value does not reach keeps
        // its default of 0.
        writeFile("qfn.ini", std::string("Realism=") + c.value + "\n");
        GameOptions options;
        options.readConfig();
        EXPECT_EQ(levels(options), c.expected);
    }
}

TEST_F(GameOptionsTest, SoundAndMusicSwitches) {
    // Key names match in any case. Off, no and 0 turn a switch off; On and YES keep it on. An
    // unknown value such as maybe, or an empty file, leaves the default of 1.
    struct Case {
        const char* file;
        uint8_t sound, music;
    } cases[] = {
        {"", 1, 1},
        {"Sound=Off\nMusic=no\n", 0, 0},
        {"sound=0\nMUSIC=YES\n", 0, 1},
        {"Sound=maybe\nMusic=OFF\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile("qfn.ini", c.file);
        GameOptions options;
        options.readConfig();
        EXPECT_EQ(options.sound, c.sound);
        EXPECT_EQ(options.music, c.music);
    }
    // With the file removed, readConfig finds nothing and the sound switch and realism levels keep
    // their defaults.
    std::filesystem::remove("qfn.ini");
    GameOptions options;
    options.readConfig();  // no file at all: the defaults stay
    EXPECT_EQ(options.sound, 1);
    EXPECT_EQ(levels(options), "000000000");
}

TEST_F(GameOptionsTest, RealismKeyIsWrittenBackExactly) {
    writeFile("qfn.ini", "; settings\nSound=On\nRealism=1\nMusic=Off\n");
    GameOptions options;
    options.readConfig();
    // k % 5 sets the levels 0,1,2,3,4,0,1,2,3.
    for (int k = 0; k < RealismSettingCount; ++k) options.realism[k].set(uint32_t(k % 5));
    writeRealismKey(&options);
    // Only the Realism line is replaced; the comment line and the other keys keep their text and
    // order.
    EXPECT_EQ(readFile("qfn.ini"), "; settings\nSound=On\nRealism=0,1,2,3,4,0,1,2,3\nMusic=Off\n");
    GameOptions again;
    again.readConfig();
    EXPECT_EQ(levels(again), "012340123");
    for (RealismSetting& r : again.realism) r.set(2);
    writeRealismKey(&again);
    // A second write replaces the line from the first one rather than adding another.
    EXPECT_NE(readFile("qfn.ini").find("Realism=2,2,2,2,2,2,2,2,2\n"), std::string::npos);
}

TEST_F(GameOptionsTest, SettingsRefuseLevelsOverFour) {
    RealismSetting r;
    // set refuses any level over 4, including 0x104 whose low byte is 4, and a refused set leaves
    // the value at 4.
    EXPECT_TRUE(r.set(4));
    EXPECT_FALSE(r.set(5));
    EXPECT_FALSE(r.set(0x104));  // not taken by its low byte either
    EXPECT_EQ(r.value(), 4);
}

TEST_F(GameOptionsTest, MemoryFlags) {
    struct Case {
        uint32_t bytes;
        uint8_t flag15, flag25;
    } cases[] = {{2000000, 1, 0}, {1572864, 1, 0}, {1572863, 0, 0}, {2621440, 1, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        GameOptions options;
        options.setMemoryFlags(c.bytes);
        EXPECT_EQ(options.memory15, c.flag15) << c.bytes;
        EXPECT_EQ(options.memory25, c.flag25) << c.bytes;
    }
}

TEST_F(GameOptionsTest, StartUpLoadsTheGameSpritesSeedsAlikeAndReadsTheConfiguration) {
    std::filesystem::create_directories("art");
    kit::SpriteSource sprite;
    sprite.width = 2;
    sprite.height = 2;
    sprite.pixels = {1, 2, 3, 4};
    // startUp needs the sprite library at art/game.SPR; one 2 x 2 sprite is enough and gives a
    // count of 1.
    ASSERT_TRUE(kit::saveSpriteLibrary("art/game.SPR", {sprite}));
    writeFile("qfn.ini", "Music=Off\nRealism=4,3\n");
    // 2000000 free bytes lie between the two thresholds, so memory15 is 1 and memory25 is 0.
    platform::setLargestFreeBlock(2000000);

    GameOptions options;
    options.startUp(1);
    EXPECT_EQ(options.mode, 1);
    EXPECT_EQ(options.ownSide, 1);
    EXPECT_EQ(options.players, 1);
    ASSERT_NE(options.gameSprites, nullptr);
    EXPECT_EQ(options.gameSprites->count(), 1);
    EXPECT_TRUE(options.link->isLocal());
    EXPECT_EQ(options.music, 0);
    EXPECT_EQ(options.sound, 1);
    EXPECT_EQ(options.pageSongs, 1);
    EXPECT_EQ(options.memory15, 1);
    EXPECT_EQ(options.memory25, 0);
    EXPECT_EQ(levels(options), "430000000");
    // The two generators are seeded alike, so their first 100 values match.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(options.random1.next(), options.random2.next());
}

TEST_F(GameOptionsTest, TheMusicAndTheEffectsReadTheSwitchesWhileTheRecordLives) {
    std::filesystem::create_directories("art");
    kit::SpriteSource sprite;
    sprite.width = sprite.height = 1;
    sprite.pixels = {1};
    ASSERT_TRUE(kit::saveSpriteLibrary("art/game.SPR", {sprite}));
    {
        GameOptions options;
        options.startUp(0);
        ASSERT_NE(options.jukebox, nullptr);
        // While the record lives, soundOptions points into it, so changing music or sound on the
        // record changes musicSwitchOn and soundSwitchOn at once.
        EXPECT_EQ(soundOptions.songs, &options.random2);
        EXPECT_TRUE(musicSwitchOn());
        options.music = 0;
        EXPECT_FALSE(musicSwitchOn());
        options.sound = 0;
        EXPECT_FALSE(soundSwitchOn());
        options.sound = 1;
        EXPECT_TRUE(soundSwitchOn());
        idleTaskList.runAll();  // the jukebox is a live idle task
    }
    // Destroying the record clears soundOptions.music and turns the sound switch off; the second
    // runAll runs the list after the jukebox has left it.
    EXPECT_EQ(soundOptions.music, nullptr);
    EXPECT_FALSE(soundSwitchOn());
    idleTaskList.runAll();  // and is gone from the list with the record
}

TEST_F(GameOptionsTest, StartUpWithoutTheGameSpritesFails) {
    GameOptions options;
    // With no sprite library written, startUp throws Error.
    EXPECT_THROW(options.startUp(0), Error);
}

TEST_F(GameOptionsTest, ResetLinkOnlyLeavesTwoPlayerPlay) {
    ScriptedPrompts prompts;
    GameOptions options;
    Link* first = options.link;
    // With one player, resetLink keeps the same link; with two, it puts in a local link, sets
    // players back to 1 and asks no prompt.
    resetLink(&options);
    EXPECT_EQ(options.link, first);  // one player: nothing happens

    options.players = 2;
    resetLink(&options);
    EXPECT_NE(options.link, nullptr);
    EXPECT_TRUE(options.link->isLocal());
    EXPECT_EQ(options.players, 1);
    EXPECT_TRUE(prompts.asked.empty());
}

} // namespace
