/*
 * Tests the KitMixer directly: volume, pan and rate, clipping when 32 voices sum, and that
 * advance() leaves every voice where mix() would. It also checks that the AMF loader keeps the
 * channel count and refuses damaged headers, streams, instrument indexes and loops. Other tests
 * play modules on the timer, once or looping, and check that headless runs end at the same frames
 * as heard ones without mixing anything. The rest open more channels for wide modules, compile and
 * play every melody in the data set, and read card settings from environment variables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <filesystem>

#include "framework/sound/sound_kit.h"
#include "tests/framework/sound_fixture.h"
#include "tools/kit/sources/melody_compiler.h"
#include "tools/kit/files/module_writer.h"

namespace {

constexpr uint64_t Second = 1000000;

// A flat tone: one instrument, `channels` channels, each holding one note for `ticks`.
std::vector<uint8_t> toneModule(int channels, uint32_t ticks) {
    kit::Module m;
    m.title = "tone";
    kit::ModuleInstrument in;
    for (int i = 0; i < 64; ++i) in.samples.push_back(uint8_t(128 + 100 * std::sin(i * 2 * M_PI / 64)));
    in.loopStart = 0;
    in.loopLength = 64;
    in.baseRate = 16744;
    m.instruments.push_back(in);
    for (int c = 0; c < channels; ++c) {
        kit::ModuleChannel ch;
        ch.instrument(0);
        ch.volume(200);
        ch.note(60);
        ch.at(ticks);
        ch.noteOff();
        ch.end();
        m.channels.push_back(ch);
    }
    m.lengthTicks = ticks;
    return kit::writeModule(m);
}

// A square wave with a 20-sample period between 28 and 228. A loop length of 0 makes the voice
// one-shot, and at 11025 Hz on a 22050 Hz mixer each sample spans two frames, so 1000 samples last
// 2000 frames.
TEST(KitMixer, VolumePanAndRateShapeTheOutput) {
    KitMixer mixer(22050);
    std::vector<uint8_t> square(1000);
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 10) % 2 ? 228 : 28;
    mixer.setPan(3, KitPanLeft);
    mixer.start(3, square.data(), uint32_t(square.size()), 0, 0, 11025, 255);
    std::vector<int16_t> out(2 * 4000);
    mixer.mix(out.data(), 4000);
    // 1000 samples at half the device rate last 2000 frames, all on the left.
    double left = 0, right = 0;
    size_t lastSound = 0;
    for (size_t f = 0; f < 4000; ++f) {
        left += std::abs(out[2 * f]);
        right += std::abs(out[2 * f + 1]);
        if (out[2 * f] != 0) lastSound = f;
    }
    EXPECT_GT(left, 0);
    EXPECT_EQ(right, 0);
    EXPECT_NEAR(double(lastSound), 2000, 2);
    EXPECT_FALSE(mixer.playing(3));

    // Louder is louder, and a closed channel is silent.
    mixer.setPan(3, 0);
    mixer.start(3, square.data(), 1000, 0, 0, 22050, 64);
    mixer.mix(out.data(), 100);
    int16_t quiet = out[20];
    mixer.start(3, square.data(), 1000, 0, 0, 22050, 255);
    mixer.mix(out.data(), 100);
    EXPECT_GT(std::abs(out[20]), 3 * std::abs(quiet));
    mixer.setOpenChannels(3);
    mixer.start(3, square.data(), 1000, 0, 0, 22050, 255);
    mixer.mix(out.data(), 100);
    EXPECT_EQ(out[20], 0);
}

// Thirty-two full-volume voices of 255 sum past the int16 range; every output sample must saturate
// at 32767 instead of wrapping negative.
TEST(KitMixer, ThirtyTwoLoudVoicesClipInsteadOfWrapping) {
    KitMixer mixer(22050);
    std::vector<uint8_t> high(500, 255);
    for (int c = 0; c < KitChannels; ++c) mixer.start(c, high.data(), 500, 0, 500, 22050, 255);
    std::vector<int16_t> out(2 * 200);
    mixer.mix(out.data(), 200);
    for (int16_t s : out) EXPECT_EQ(s, 32767);
}

// Moving voices through frames nobody hears leaves each where mixing them would: one-shot
// samples ending inside a block and on its last frame, loops entered from before their start
// and stepped past their length in one frame, a voice held at rate 0, a closed channel; in
// blocks of every size.
TEST(KitMixer, AdvanceMovesEveryVoiceAsMixDoes) {
    std::vector<uint8_t> sample(1000, 200);
    KitMixer mixed(22050), advanced(22050);
    for (KitMixer* m : {&mixed, &advanced}) {
        // Blocks of 1, 7 and 992 add up to 1000 frames, so voice 1 ends on the third block's last
        // frame. Voice 0 ends inside the fourth block, at frame 2000.
        m->start(0, sample.data(), 1000, 0, 0, 11025, 255);       // 2000 frames
        m->start(1, sample.data(), 1000, 0, 0, 22050, 255);       // 1000: a block's last frame
        m->start(2, sample.data(), 1000, 600, 300, 30000, 255);   // enters its loop from 0
        // 25 samples a frame steps past the whole 10-sample loop at once.
        m->start(3, sample.data(), 1000, 990, 10, 22050 * 25, 255);
        m->start(4, sample.data(), 1000, 0, 0, 22050, 255);
        m->setRate(4, 0);
        m->start(5, sample.data(), 50, 0, 0, 22050, 255);
        m->start(31, sample.data(), 1000, 0, 0, 22050, 255);
        m->setOpenChannels(31);
    }
    std::vector<int16_t> out(2 * 2048);
    int block = 0;
    // The block sizes include 0 and several sizes over 1000, and both mixers are compared after
    // each block.
    for (uint32_t frames : {1u, 7u, 992u, 1000u, 2048u, 333u, 1u, 2048u, 0u, 1500u}) {
        SCOPED_TRACE(++block);
        mixed.mix(out.data(), frames);
        advanced.advance(frames);
        for (int c = 0; c < KitChannels; ++c) {
            EXPECT_EQ(advanced.voice(c).position, mixed.voice(c).position) << c;
            EXPECT_EQ(advanced.voice(c).playing, mixed.voice(c).playing) << c;
        }
    }
    // Voice 0 ends after its 2000 frames, voice 2 loops on, and voice 4 stays playing because rate
    // 0 never moves it. advance() mixes nothing, so its frame count stays 0.
    EXPECT_FALSE(mixed.playing(0));
    EXPECT_TRUE(mixed.playing(2));
    EXPECT_TRUE(mixed.playing(4));
    EXPECT_EQ(advanced.mixedFrames, 0u);
}

class ModuleTest : public SoundTest {};

// The loader keeps the raw image in bytes alongside the parsed channelCount, and both must give 3.
TEST_F(ModuleTest, LoaderKeepsTheChannelCountAtByte41) {
    std::vector<uint8_t> bytes = toneModule(3, 50);
    EXPECT_EQ(bytes[AmfChannelCountOffset], 3);
    AmfModule* m = amfLoadFromMemory(bytes.data(), uint32_t(bytes.size()));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->channelCount, 3);
    EXPECT_EQ(m->bytes[AmfChannelCountOffset], 3);
    amfFree(m);
}

struct Damage {
    const char* what;
    size_t offset;   // from the end when `fromEnd`
    bool fromEnd;
    int value;       // -1: cut the file here
};

class DamagedModuleTest : public ::testing::TestWithParam<Damage> {};

// The damage is applied to a good two-channel image, and each case must make the loader return
// null.
TEST_P(DamagedModuleTest, IsRefused) {
    std::vector<uint8_t> bytes = toneModule(2, 50);
    const Damage& d = GetParam();
    size_t at = d.fromEnd ? bytes.size() - d.offset : d.offset;
    if (d.value < 0) bytes.resize(at);
    else bytes[at] = uint8_t(d.value);
    EXPECT_EQ(amfLoadFromMemory(bytes.data(), uint32_t(bytes.size())), nullptr) << d.what;
}

// "more channels than streams" claims 3 channels for a module built with 2; "truncated stream"
// cuts the last 3 bytes.
INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedModuleTest,
    ::testing::Values(Damage{"magic", 0, false, 'X'}, Damage{"version", 3, false, 9},
                      Damage{"no channels", 41, false, 0}, Damage{"33 channels", 41, false, 33},
                      Damage{"more channels than streams", 41, false, 3},
                      Damage{"instrument count", 36, false, 2},
                      Damage{"truncated stream", 3, true, -1},
                      Damage{"unknown event", 1, true, 0x9F},
                      Damage{"header only", 48, false, -1}));

TEST(DamagedModule, InstrumentIndexAndLoopAreChecked) {
    std::vector<uint8_t> bytes = toneModule(1, 50);
    // The stream begins after the instrument: 48 + 18 + 64 + 4.
    const size_t stream = 48 + 18 + 64 + 4;
    ASSERT_EQ(bytes[stream], AmfInstrumentEvent);
    std::vector<uint8_t> bad = bytes;
    // Sets the instrument event's index to 1, while the module holds only instrument 0.
    bad[stream + 1] = 1;
    EXPECT_EQ(amfLoadFromMemory(bad.data(), uint32_t(bad.size())), nullptr);
    bad = bytes;
    bad[48 + 8] = 65;   // loop length past the sample
    EXPECT_EQ(amfLoadFromMemory(bad.data(), uint32_t(bad.size())), nullptr);
}

// The tests treat 100 ticks as one second, so the 50-tick note is still playing at 0.25 s and over
// by 0.75 s. At 22050 Hz stereo, 0.75 s is about 33075 captured samples.
TEST_F(ModuleTest, PlaysForItsLengthOnTheTimerAndLoopsOnRequest) {
    startMixerCard();
    std::vector<uint8_t> bytes = toneModule(2, 50);
    AmfModule* m = amfLoadFromMemory(bytes.data(), uint32_t(bytes.size()));
    ASSERT_NE(m, nullptr);
    ampPlay(m, 0);
    EXPECT_EQ(ampStatus(), 1);
    platform::advanceVirtualTime(Second / 4);
    EXPECT_EQ(ampStatus(), 1);
    platform::advanceVirtualTime(Second / 2);
    EXPECT_EQ(ampStatus(), 0);
    std::vector<int16_t> out = platform::takeCapturedAudio();
    ASSERT_NEAR(double(out.size()), 0.75 * 22050 * 2, 100);
    // Sound for the half second of the note, then silence.
    EXPECT_GT(energy(out, 0, 0, 10000), 0);
    EXPECT_GT(energy(out, 1, 0, 10000), 0);
    EXPECT_EQ(energy(out, 0, 11500), 0);

    // With AmpLoop the module runs past its length, so it is still playing after two seconds. The
    // test then expects amfFree to stop a module that is still playing.
    ampPlay(m, AmpLoop);
    platform::advanceVirtualTime(2 * Second);
    EXPECT_EQ(ampStatus(), 1);
    out = platform::takeCapturedAudio();
    EXPECT_GT(energy(out, 0, out.size() / 2 - 2000), 0);
    amfFree(m);   // stops it first
    EXPECT_EQ(ampStatus(), 0);
}

// Output that nobody hears (a program's run without a recording) is moved through, not mixed:
// a module's notes and a one-shot sample on a channel of its own end at the very frames they
// end when heard.
TEST_F(ModuleTest, OutputNobodyHearsIsNotMixedAndEndsAlike) {
    std::vector<uint8_t> bytes = toneModule(2, 30);
    std::vector<uint8_t> data(3001, 220);
    KitSample shot;
    shot.data = data.data();
    shot.length = 3001;
    shot.rate = 11025;
    std::vector<uint64_t> seen[2];
    uint64_t mixed[2] = {};
    for (int heard = 1; heard >= 0; --heard) {
        // Each on a machine as new, so both begin at the same point of the player's beat.
        resetSound();
        platform::resetHeadless();
        timerInit();
        startMixerCard();
        platform::keepCapturedAudio(heard == 1);
        chanOpen(0, 8, 0);
        AmfModule* m = amfLoadFromMemory(bytes.data(), uint32_t(bytes.size()));
        ASSERT_NE(m, nullptr);
        ampPlay(m, 0);
        chanSetSample(5, &shot);
        chanPlay(5, 11025, 200);
        for (int step = 0; step < 50; ++step) {
            platform::advanceVirtualTime(Second / 100);
            platform::AudioLockGuard lock;
            seen[heard].push_back(uint64_t(ampStatus()) << 63 | uint64_t(chanStatus(5)) << 62 |
                                  ((kitMixer().voice(0).position >> 3) ^ kitMixer().voice(5).position));
        }
        mixed[heard] = kitMixer().mixedFrames;
        if (!heard) {
            EXPECT_TRUE(platform::takeCapturedAudio().empty());
        }
        amfFree(m);
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[1].front() >> 62, 3u);
    // Bit 63 is the module's status and bit 62 is the one-shot channel's; both are set at the
    // first step and clear at the last.
    EXPECT_EQ(seen[1].back() >> 62, 0u);   // both over
    EXPECT_GT(mixed[1], 0u);
    EXPECT_EQ(mixed[0], 0u);
    // Restores capture for the tests that follow.
    platform::keepCapturedAudio(true);
}

// The mixer starts with 16 open channels, and playMusic with a 20-channel module must open 20
// before it plays.
TEST_F(ModuleTest, MoreThanSixteenChannelsAreOpenedBeforePlaying) {
    startMixerCard();
    kitMixer().setOpenChannels(16);
    std::vector<uint8_t> bytes = toneModule(20, 30);
    AmfModule* m = amfLoadFromMemory(bytes.data(), uint32_t(bytes.size()));
    ASSERT_NE(m, nullptr);
    soundSystem.playMusic(m, 0);
    EXPECT_EQ(kitMixer().openChannels(), 20);
    soundSystem.stopMusic(m);
    soundSystem.freeMusic(m);
}

// Each melody must compile, write to under 32 KiB and run longer than 1500 ticks. Over 4 s of
// playback its mean energy must pass 1e5 while fewer than 1 sample in 1000 sits at an int16 limit.
// The test expects 16 melodies.
TEST_F(ModuleTest, EverySongOfTheDataSetCompilesAndSounds) {
    startMixerCard();
    int songs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MRK_SOURCE_DIR "/data/music")) {
        if (entry.path().extension() != ".txt") continue;
        ++songs;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        kit::Module module;
        ASSERT_NO_THROW(module = kit::compileMelody(text.str())) << entry.path();
        std::vector<uint8_t> bytes = kit::writeModule(module);
        EXPECT_LT(bytes.size(), 32u * 1024) << entry.path();
        AmfModule* m = amfLoadFromMemory(bytes.data(), uint32_t(bytes.size()));
        ASSERT_NE(m, nullptr) << entry.path();
        EXPECT_GT(m->lengthTicks, 1500u) << entry.path();   // at least 15 seconds
        ampPlay(m, 0);
        platform::advanceVirtualTime(4 * Second);
        std::vector<int16_t> out = platform::takeCapturedAudio();
        size_t clipped = 0;
        for (int16_t s : out) clipped += s == 32767 || s == -32768;
        EXPECT_GT(energy(out, 0) / double(out.size()), 1e5) << entry.path();
        EXPECT_LT(clipped, out.size() / 1000) << entry.path();
        amfFree(m);
    }
    EXPECT_EQ(songs, 16);
}

} // namespace

namespace {

// The detections fill the whole record from what the machine says it has; a card it lacks
// leaves the record alone.
TEST(CardDetection, FillsTheRecordOfTheCardFound) {
    setenv("MRK_BLASTER", "port=220 irq=5 dma=1 card=6", 1);
    setenv("MRK_ULTRASND", "port=240 irq=11 dma=3", 1);
    SoundSetup s;
    memset(s.extra, 9, sizeof s.extra);
    ASSERT_EQ(detectBlaster(&s), 0);
    EXPECT_EQ(s.cardId, SoundBlaster16);
    EXPECT_EQ(setupName(s), "Sound Blaster 16");
    EXPECT_EQ(s.version, 0x0405);
    EXPECT_EQ(s.port, 0x220);
    EXPECT_EQ(s.irq, 5);
    EXPECT_EQ(s.dma, 1);
    EXPECT_EQ(s.minRate, 4000);
    EXPECT_EQ(s.maxRate, 44100);
    EXPECT_EQ(s.stereo, 1);
    EXPECT_EQ(s.sampleSize, 2);
    EXPECT_EQ(s.mixer, 0);
    EXPECT_EQ(s.extra[0], 0);

    ASSERT_EQ(detectUltraSound(&s), 0);
    EXPECT_EQ(s.cardId, UltraSound);
    EXPECT_EQ(setupName(s), "Gravis Ultra Sound");
    EXPECT_EQ(s.port, 0x240);
    EXPECT_EQ(s.dma, 3);

    unsetenv("MRK_BLASTER");
    unsetenv("MRK_ULTRASND");
    EXPECT_NE(detectBlaster(&s), 0);
    EXPECT_NE(detectUltraSound(&s), 0);
    EXPECT_NE(detectProAudio(&s), 0);
    EXPECT_EQ(s.cardId, UltraSound);
    EXPECT_EQ(s.port, 0x240);
}

} // namespace
