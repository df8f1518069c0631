// The animation player in-process on the headless machine: where and when each frame reaches
// the VGA frame buffer (watched at every yield), what it prints and in which video mode, and
// what it plays.
#include <gtest/gtest.h>
#include <stdio.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/exit_status.h"
#include "framework/files/byte_order.h"
#include "framework/sound/sound_kit.h"
#include "framework/sound/sound_system.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/sound_device.h"
#include "platform/devices/video_card.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "programs/reelview/reelview.h"
#include "programs/reelview/vga_display.h"
#include "tests/framework/data_dir_fixture.h"
#include "tests/framework/error_of.h"
#include "tests/programs/reelview_fixtures.h"
#include "tools/kit/files/module_writer.h"

namespace {

constexpr size_t ScreenBytes = size_t(reel::ScreenWidth) * reel::ScreenHeight;

// Every picture the frame buffer held in mode 0x13, with the moment it was first seen.
struct Shown {
    std::vector<uint8_t> pixels;
    uint64_t at;
};
std::vector<Shown> shown;
std::vector<uint8_t> lastDac;

void watchScreen() {
    platform::DisplayState d = platform::displayState();
    if (d.mode != VgaMode320x200) return;
    lastDac.assign(d.dac, d.dac + 768);
    if (!shown.empty() && memcmp(shown.back().pixels.data(), d.memory, ScreenBytes) == 0) return;
    shown.push_back({std::vector<uint8_t>(d.memory, d.memory + ScreenBytes), platform::nowMicros()});
}

// What the player prints, with the video mode at the moment of each write.
struct Printed {
    std::string text;
    std::vector<uint16_t> modes;
} printed;

ssize_t writePrinted(void*, const char* buffer, size_t size) {
    printed.text.append(buffer, size);
    printed.modes.push_back(platform::displayState().mode);
    return ssize_t(size);
}

class ReelviewPlay : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        // The player shows no texts and must play without them.
        std::filesystem::remove("dbdata/language.ENG");
        freshMachine();
        resetSound();
        lastDac.clear();
        printed = Printed();
        cookie_io_functions_t io{nullptr, writePrinted, nullptr, nullptr};
        out_ = fopencookie(nullptr, "w", io);
        ASSERT_NE(out_, nullptr);
        setvbuf(out_, nullptr, _IONBF, 0);
    }

    // As a program finds it when it starts: the clock at 0, the card never read.
    static void freshMachine() {
        platform::resetHeadless();
        shown.clear();
        platform::setYieldHook(watchScreen);
        // A player that never ends by itself is stopped here instead of hanging the test.
        ASSERT_TRUE(platform::loadInputScript("wait 60000\nkey Esc\n"));
    }

    void TearDown() override {
        platform::setYieldHook(nullptr);
        fclose(out_);
        stopDisplay();
        resetSound();
        platform::resetHeadless();
        DataDirTest::TearDown();
    }

    static void resetSound() {
        soundSystem.stop();
        soundSystem.setup = SoundSetup{};
        soundSystem.mixerOptions = McpOptions{};
        soundSystem.rate = 0;
        kitResetForTest();
    }

    int run(std::vector<const char*> args) {
        args.insert(args.begin(), "reelview");
        ReelviewCommand command = parseReelviewCommandLine(int(args.size()), args.data());
        EXPECT_TRUE(command.valid);
        const uint64_t start = platform::nowMicros();
        int status = playReelview(command, dir_, out_);
        runMicros_ = platform::nowMicros() - start;
        return status;
    }

    FILE* out_ = nullptr;
    uint64_t runMicros_ = 0;
};

TEST_F(ReelviewPlay, FramesAreCentredOnTheScreenInTheirPalette) {
    struct Case {
        int width, height;
    } cases[] = {{320, 200}, {320, 100}, {200, 100}, {319, 199}, {8, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        shown.clear();
        write("anim.flc", reel::animation(c.width, c.height, 3, 10));
        EXPECT_EQ(run({"anim.flc"}), ExitNormal);
        EXPECT_EQ(printed.text, "");
        auto frames = reel::frames(c.width, c.height, 3);
        ASSERT_EQ(shown.size(), 4u);   // the black screen of the new mode, then each frame
        for (size_t f = 0; f < 3; ++f)
            EXPECT_TRUE(shown[f + 1].pixels == reel::screenIndices(frames[f], c.width, c.height)) << "frame " << f + 1;
        std::vector<uint8_t> dac = reel::palette();
        for (uint8_t& v : dac) v = uint8_t(v >> 2);
        EXPECT_EQ(lastDac, dac);
        EXPECT_EQ(platform::displayState().mode, 0x03);
    }
}

// One frame every speed's worth of ticks, and never faster than the beam's 70 a second.
TEST_F(ReelviewPlay, FramesFollowAtTheAnimationsSpeed) {
    constexpr uint64_t Tick = 12500, Retrace = 14286;
    struct Case {
        bool flc;
        uint32_t speed;
        uint64_t period;
    } cases[] = {
        {true, 100, 8 * Tick},   // 100 ms: 8 ticks
        {true, 70, 5 * Tick},    // 70 ms: 5.6 ticks, counted as 5
        {false, 7, 8 * Tick},    // a FLI's 7/70 s
        {true, 0, Retrace},      // no delay: each retrace
        {true, 5, Retrace},      // under a tick
    };
    const int count = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.flc ? "flc speed " : "fli speed ") + std::to_string(c.speed));
        freshMachine();
        write("anim.flc", reel::animation(64, 40, count, c.speed, c.flc));
        EXPECT_EQ(run({"anim.flc"}), ExitNormal);
        ASSERT_EQ(shown.size(), size_t(count) + 1);
        const uint64_t first = shown[1].at, last = shown.back().at;
        EXPECT_NEAR(double(last - first), double((count - 1) * c.period), 15000.0);
        for (size_t i = 2; i < shown.size(); ++i) EXPECT_GE(shown[i].at - shown[i - 1].at, Retrace - 1100) << i;
        // The pass ends with its last frame: frames x delay in all.
        EXPECT_GE(runMicros_ + 1000, count * c.period);
        EXPECT_LE(runMicros_, count * c.period + 16000);
    }
}

TEST_F(ReelviewPlay, OnePassEndsByItselfALoopAtAKey) {
    write("anim.flc", reel::animation(64, 40, 4, 100));
    EXPECT_EQ(run({"anim.flc"}), ExitNormal);
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_LT(runMicros_, 420000u);

    shown.clear();
    ASSERT_TRUE(platform::loadInputScript("wait 1050\nkey Space\n"));
    EXPECT_EQ(run({"-1", "anim.flc"}), ExitNormal);
    EXPECT_EQ(printed.text, "");
    EXPECT_NEAR(double(runMicros_), 1050000.0, 110000.0);
    // A frame every 100 ms, round again from the ring frame: 1 to 4, 1 to 4, 1 to 2; the key
    // comes while the eleventh waits for its time, and ends the play then.
    auto frames = reel::frames(64, 40, 4);
    ASSERT_EQ(shown.size(), 11u);
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_TRUE(shown[i].pixels == reel::screenIndices(frames[(i - 1) % 4], 64, 40)) << "show " << i;
    EXPECT_FALSE(platform::keyAvailable());   // the key that ended it was taken
}

// A frame's delay is bounded however long the file says, and a key ends the wait for the next
// frame at once, not when the frame's time is up.
TEST_F(ReelviewPlay, AKeyEndsALongFrameAtOnce) {
    for (bool flc : {true, false}) {
        SCOPED_TRACE(flc ? "flc" : "fli");
        freshMachine();
        shown.clear();
        write("anim.flc", reel::animation(64, 40, 3, 0xFFFFFFFFu, flc));
        ASSERT_TRUE(platform::loadInputScript("wait 500\nkey Space\n"));
        EXPECT_EQ(run({"-1", "anim.flc"}), ExitNormal);
        EXPECT_NEAR(double(runMicros_), 500000.0, 50000.0);
        EXPECT_EQ(shown.size(), 1u);  // the mode's clear screen only: the first frame waits its time
        EXPECT_FALSE(platform::keyAvailable());
    }
}

TEST_F(ReelviewPlay, AnAnimationTooBigIsRefusedOnceTheModeIsBack) {
    struct Case {
        int width, height;
    } cases[] = {{640, 480}, {321, 10}, {10, 201}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        printed = Printed();
        write("big.flc", reel::animation(c.width, c.height, 2, 10));
        platform::takeDisplayDirty();
        EXPECT_EQ(run({"big.flc"}), ExitFatalError);
        EXPECT_EQ(printed.text, "Error:Flic file is tooo big to display in this mode\n");
        EXPECT_TRUE(platform::displayDirty());   // the mode was set, and set back before the text
        for (uint16_t mode : printed.modes) EXPECT_EQ(mode, 0x03);
    }
}

// A frame that fails to read ends the play with the file's name: a pass that came to an end
// in silence and a loop frozen on its last good frame both reported success before.
TEST_F(ReelviewPlay, AFrameThatFailsEndsThePlayWithItsMessage) {
    std::vector<uint8_t> good = reel::animation(64, 40, 5, 100);
    size_t at = 128;   // the third frame, after the first two
    for (int f = 0; f < 2; ++f) at += bytes::le32(good.data() + at);
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(at) + 20);
    std::vector<uint8_t> garbled = good;
    garbled[at + 4] ^= 0xFF;   // the third frame's magic
    struct Case {
        const char* what;
        const std::vector<uint8_t>& bytes;
        bool loop;
    } cases[] = {{"cut", cut, false}, {"cut", cut, true}, {"garbled", garbled, false}, {"garbled", garbled, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.loop ? " looping" : " once"));
        printed = Printed();
        shown.clear();
        write("anim.flc", c.bytes);
        int status = c.loop ? run({"-1", "anim.flc"}) : run({"anim.flc"});
        EXPECT_EQ(status, ExitFatalError);
        EXPECT_EQ(printed.text, "Error in FLIC file anim.flc\n");
        for (uint16_t mode : printed.modes) EXPECT_EQ(mode, 0x03);
        EXPECT_EQ(shown.size(), 3u);   // the black screen and the two good frames
        EXPECT_LT(runMicros_, 300000u);
    }
}

// The file's name is printed as given, its control bytes as their codes: an escape in a name
// cleared the player's terminal.
TEST_F(ReelviewPlay, AFileNameIsPrintedWithItsControlBytesAsCodes) {
    // Its second frame cut short: the play starts, and ends at that frame.
    std::vector<uint8_t> cut = reel::animation(64, 40, 3, 100);
    cut.resize(128 + bytes::le32(cut.data() + 128) + 20);
    write("\x1b[2Jcut.flc", cut);
    const struct {
        const char* name;
        const char* printed;
    } cases[] = {{"\x1b[2Jmissing\n.flc", "Error in FLIC file \\x1b[2Jmissing\\x0a.flc\n"},
                 {"\x1b[2Jcut.flc", "Error in FLIC file \\x1b[2Jcut.flc\n"}};
    for (const auto& c : cases) {
        printed = Printed();
        EXPECT_EQ(run({c.name}), ExitFatalError);
        EXPECT_EQ(printed.text, c.printed);
    }
}

TEST_F(ReelviewPlay, TheMusicIsHeardOnlyWhenAskedAndGoesRound) {
    const std::string setup = "[SoundCard]\nID=6\nSTEREO=1\nSAMPLESIZE=2\nMINRATE=5000\nMAXRATE=44100\nRATE=22050\n";
    write("sndsetup.dat", std::vector<uint8_t>(setup.begin(), setup.end()));
    kit::Module song;
    song.title = "cryfree";
    kit::ModuleInstrument square;
    for (int i = 0; i < 100; ++i) square.samples.push_back(i % 20 < 10 ? 40 : 216);
    square.loopLength = 100;
    song.instruments.push_back(square);
    kit::ModuleChannel channel;
    channel.instrument(0);
    channel.note(60);
    channel.at(30);   // 0.3 s: the animation lasts longer
    channel.end();
    song.channels.push_back(channel);
    write("dbdata/cryfree.amf", kit::writeModule(song));
    write("anim.flc", reel::animation(64, 40, 8, 100));

    auto energy = [](const std::vector<int16_t>& audio, size_t from) {
        double sum = 0;
        for (size_t i = from; i < audio.size(); ++i) sum += double(audio[i]) * audio[i];
        return sum;
    };
    platform::takeCapturedAudio();
    EXPECT_EQ(run({"anim.flc"}), ExitNormal);
    std::vector<int16_t> quiet = platform::takeCapturedAudio();
    EXPECT_GT(quiet.size(), 22050u);   // the card played, silence
    EXPECT_EQ(energy(quiet, 0), 0.0);

    resetSound();
    EXPECT_EQ(run({"anim.flc", "music"}), ExitNormal);
    std::vector<int16_t> music = platform::takeCapturedAudio();
    ASSERT_GT(music.size(), 2u * 22050 * 7 / 10);
    EXPECT_GT(energy(music, 0), 1e6);
    // Still heard in the last 0.3 s: the song started again from its beginning.
    EXPECT_GT(energy(music, music.size() - 2 * 22050 * 3 / 10), 1e5);
}

TEST_F(ReelviewPlay, TheDisplayRefusesAModeItCannotSetAndRestoresTheOneBefore) {
    EXPECT_EQ(errorOf([] { VgaDisplay display(0x55); }), "Unable to set video mode");
    EXPECT_EQ(platform::displayState().mode, 0x03);
    {
        VgaDisplay outer(VgaMode320x200);
        EXPECT_EQ(outer.width, 320);
        EXPECT_EQ(outer.height, 200);
        { VgaDisplay inner(VgaMode320x200); }
        EXPECT_EQ(platform::displayState().mode, 0x13);
    }
    EXPECT_EQ(platform::displayState().mode, 0x03);
    // A VESA mode is not the BIOS's to set again: the text mode takes its place.
    platform::RealModeRegs regs;
    regs.setAx(0x4F02);
    regs.setBx(0x101);
    platform::simulateRealModeInterrupt(0x10, regs);
    ASSERT_EQ(platform::displayState().mode, 0x101);
    { VgaDisplay display(VgaMode320x200); }
    EXPECT_EQ(platform::displayState().mode, 0x03);
}

} // namespace
