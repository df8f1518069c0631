/*
 * Tests MusicJukebox against a dbdata directory that the fixture fills with one short module per
 * name in jukeboxSongs. Each module is titled with its own name, so title() can tell which song
 * was loaded. Tests drive the jukebox through run() passes and virtual time, and read ampStatus()
 * for whether a module is playing. They cover the random pick from the shared songs generator,
 * nested pauses, load and start failures and their effect on the music flag, and named songs that
 * repeat until released.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "framework/sound/music_jukebox.h"
#include "tests/framework/sound_fixture.h"
#include "tools/kit/files/module_writer.h"

namespace {

constexpr uint64_t OneSecond = 1000000;

// A short module titled with the song's name.
std::vector<uint8_t> song(const std::string& title, uint32_t ticks) {
    // One instrument of 100 bytes looped over its whole length, with one channel that plays note
    // 60 for `ticks` and then ends; the tests show a 30-tick song is over within half a second.
    kit::Module m;
    m.title = title;
    kit::ModuleInstrument in;
    in.samples.assign(100, 200);
    in.loopLength = 100;
    m.instruments.push_back(in);
    kit::ModuleChannel c;
    c.instrument(0);
    c.note(60);
    c.at(ticks);
    c.end();
    m.channels.push_back(c);
    return kit::writeModule(m);
}

class JukeboxTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // jukeboxSongs is null-terminated; it holds fifteen names, as the next test checks.
        for (int i = 0; jukeboxSongs[i]; ++i)
            write(std::string("dbdata/") + jukeboxSongs[i] + ".amf", song(jukeboxSongs[i], 30));
        soundSystem.start();
    }

    static std::string title(const MusicJukebox& j) {
        // Reads the module title as a NUL-terminated string at byte 4 of the loaded image.
        return j.module() ? std::string(reinterpret_cast<const char*>(j.module()->bytes + 4)) : "";
    }
};

TEST_F(JukeboxTest, CountsFifteenSongs) {
    MusicJukebox jukebox;
    EXPECT_EQ(jukebox.songCount(), 15u);
}

// run() draws from the shared Random `songs`, so seeding a second generator the same way predicts
// each pick as next() % 15. With music off, run() returns false and loads nothing.
TEST_F(JukeboxTest, PicksARandomSongWhileMusicIsOn) {
    MusicJukebox jukebox;
    music = 0;
    EXPECT_FALSE(jukebox.run());
    EXPECT_EQ(jukebox.module(), nullptr);
    music = 1;
    Random expected;
    expected.seed(1234);
    songs.seed(1234);
    jukebox.run();
    EXPECT_EQ(title(jukebox), jukeboxSongs[expected.next() % 15]);
    EXPECT_EQ(ampStatus(), 1);
    // It ends; the next pass frees it and picks the next.
    platform::advanceVirtualTime(OneSecond / 2);
    EXPECT_EQ(ampStatus(), 0);
    jukebox.run();
    EXPECT_EQ(title(jukebox), jukeboxSongs[expected.next() % 15]);
    EXPECT_EQ(ampStatus(), 1);
}

// pause() frees the module and stops playback. Pauses nest, so two pauses and one resume still
// keep run() from loading. A resume at 0 leaves the count at 0.
TEST_F(JukeboxTest, PausesNestAndTheLastResumeLetsMusicStart) {
    MusicJukebox jukebox;
    jukebox.run();
    ASSERT_NE(jukebox.module(), nullptr);
    jukebox.pause();
    EXPECT_EQ(jukebox.module(), nullptr);
    EXPECT_EQ(ampStatus(), 0);
    jukebox.pause();
    jukebox.resume();
    jukebox.run();
    EXPECT_EQ(jukebox.module(), nullptr);
    jukebox.resume();
    jukebox.resume();   // not below 0
    EXPECT_EQ(jukebox.pauseCount(), 0);
    jukebox.run();
    EXPECT_NE(jukebox.module(), nullptr);
}

// Every song file is replaced by three junk bytes. A failed load leaves music on, and later passes
// keep drawing until one picks dixie, the only loadable file, within 200 tries.
TEST_F(JukeboxTest, ASongThatFailsToLoadLeavesNoModuleAndTheNextPassTriesAgain) {
    for (int i = 0; jukeboxSongs[i]; ++i) write(std::string("dbdata/") + jukeboxSongs[i] + ".amf", {'A', 'M', 'F'});
    MusicJukebox jukebox;
    jukebox.run();
    EXPECT_EQ(jukebox.module(), nullptr);
    EXPECT_EQ(music, 1);
    write("dbdata/dixie.amf", song("dixie", 30));
    for (int pass = 0; pass < 200 && !jukebox.module(); ++pass) jukebox.run();
    EXPECT_EQ(title(jukebox), "dixie");
}

// With the sound system stopped, the song loads but cannot start. That switches music off, so the
// next run() tries nothing.
TEST_F(JukeboxTest, AModuleThatDoesNotStartSwitchesMusicOff) {
    soundSystem.stop();   // the player is closed: nothing can start
    MusicJukebox jukebox;
    jukebox.run();
    EXPECT_EQ(jukebox.module(), nullptr);
    EXPECT_EQ(music, 0);
    jukebox.run();
    EXPECT_EQ(jukebox.module(), nullptr);
}

// A named song is played again by run() each time it ends. endNamedSong() lets the current play
// finish, and once it ends run() goes back to random picks.
TEST_F(JukeboxTest, ANamedSongRepeatsUntilReleased) {
    write("dbdata/cryfree.amf", song("cryfree", 30));
    MusicJukebox jukebox;
    ASSERT_TRUE(jukebox.playSong("cryfree"));
    EXPECT_TRUE(jukebox.namedSongPlaying());
    EXPECT_EQ(ampStatus(), 1);
    platform::advanceVirtualTime(OneSecond / 2);
    EXPECT_EQ(ampStatus(), 0);
    jukebox.run();
    EXPECT_EQ(title(jukebox), "cryfree");
    EXPECT_EQ(ampStatus(), 1);
    jukebox.endNamedSong();
    jukebox.run();   // plays on to its end
    EXPECT_EQ(title(jukebox), "cryfree");
    platform::advanceVirtualTime(OneSecond / 2);
    jukebox.run();
    EXPECT_NE(title(jukebox), "cryfree");
    EXPECT_EQ(ampStatus(), 1);
}

// A named song that fails to load still keeps run() from picking a random song in its place.
TEST_F(JukeboxTest, NamedSongThatFailsToLoadReportsIt) {
    write("dbdata/broken.amf", {1, 2, 3});
    MusicJukebox jukebox;
    EXPECT_FALSE(jukebox.playSong("broken"));
    EXPECT_EQ(jukebox.module(), nullptr);
    jukebox.run();   // marked: no random song meanwhile
    EXPECT_EQ(jukebox.module(), nullptr);
}

// Two seconds at 22050 Hz stereo is 2 × 22050 × 2 = 88200 samples, and both channels must carry a
// mean energy above 1e5 per sample.
TEST_F(JukeboxTest, MusicOfTheDataSetPlaysAudibly) {
    const std::string data = MRK_DATA_DIR;
    if (!std::filesystem::exists(data + "/dbdata/dixie.amf")) GTEST_SKIP() << "no data tree";
    std::filesystem::copy_file(data + "/dbdata/dixie.amf", "dbdata/dixie.amf",
                               std::filesystem::copy_options::overwrite_existing);
    resetSound();
    startMixerCard(22050);
    MusicJukebox jukebox;
    ASSERT_TRUE(jukebox.playSong("dixie"));
    platform::advanceVirtualTime(2 * OneSecond);
    std::vector<int16_t> out = platform::takeCapturedAudio();
    EXPECT_NEAR(double(out.size()), 2 * 22050 * 2, 50);
    EXPECT_GT(energy(out, 0) / double(out.size()), 1e5);
    EXPECT_GT(energy(out, 1) / double(out.size()), 1e5);
}

} // namespace
