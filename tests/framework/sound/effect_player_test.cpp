/*
 * Tests the WAV reader and the effect player. The reader tests build WAV images with the kit
 * writer, pass them through loadWavFromMemory and check the one-byte-per-frame record it fills.
 * They also check that malformed input returns -1 and leaves every field of the record as it was.
 * One test uses sox, when it is installed, for files from another writer. The player tests run an
 * EffectPlayer over a sounds directory that the fixture fills. They check that nothing plays
 * before start or with sound off, how voices are handed out by priority, how use counts are pinned
 * by voices until reaped, purging under memory pressure, and teardown order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "framework/sound/effect_player.h"
#include "framework/core/list.h"
#include "framework/core/memory.h"
#include "tests/framework/sound_fixture.h"
#include "tools/kit/files/wav_writer.h"

namespace {

// One second in the microseconds that platform::advanceVirtualTime is given here.
constexpr uint64_t SecondMicros = 1000000;

// Returns the loader's status, which the tests show is 0 on success and -1 on a refused image.
int loadBytes(const std::vector<uint8_t>& bytes, KitSample& s) {
    return loadWavFromMemory(bytes.data(), uint32_t(bytes.size()), &s);
}

// Frees whatever buffer the loader put in data when the test ends; a record the loader never
// filled keeps data null, which the malformed-file test relies on.
struct OwnedSample : KitSample {
    ~OwnedSample() { delete[] data; }
};

TEST(LoadWav, EightBitMonoIsTakenAsItStands) {
    OwnedSample s;
    ASSERT_EQ(loadBytes(kit::writeWav8(11025, {1, 2, 250, 128}), s), 0);
    ASSERT_EQ(s.length, 4u);
    EXPECT_EQ(s.rate, 11025);
    EXPECT_EQ(s.data[2], 250);
}

// Worked through: the second frame is (65535 + 0) / 2 = 32767, and 32767 / 256 = 127; the third is
// (33768 + 35768) / 2 = 34768, and 34768 / 256 = 135.
TEST(LoadWav, SixteenBitStereoBecomesTheHighByteOfTheMean) {
    OwnedSample s;
    // (x + 32768) per channel, mean, then / 256.
    ASSERT_EQ(loadBytes(kit::writeWav16(22050, 2, {0, 0, 32767, -32768, 1000, 3000, -20000, -20000}), s), 0);
    ASSERT_EQ(s.length, 4u);
    EXPECT_EQ(s.rate, 22050);
    EXPECT_EQ(s.data[0], 128);
    EXPECT_EQ(s.data[1], (65535 / 2) / 256);
    EXPECT_EQ(s.data[2], (2000 + 32768) / 256);
    EXPECT_EQ(s.data[3], (-20000 + 32768) / 256);
}

// Eight-bit channels are averaged with the fraction dropped: (10 + 20) / 2 = 15 and (255 + 0) / 2
// = 127. Sixteen-bit mono is (x + 32768) / 256, so -32768 gives 0, 32767 gives 255 and 256 gives
// 33024 / 256 = 129.
TEST(LoadWav, EightBitStereoAndSixteenBitMono) {
    OwnedSample s;
    kit::WavFormat stereo8;
    stereo8.channels = 2;
    ASSERT_EQ(loadBytes(kit::writeWav(stereo8, {10, 20, 255, 0}), s), 0);
    ASSERT_EQ(s.length, 2u);
    EXPECT_EQ(s.data[0], 15);
    EXPECT_EQ(s.data[1], 127);
    ASSERT_EQ(loadBytes(kit::writeWav16(8000, 1, {-32768, 32767, 256}), s), 0);
    ASSERT_EQ(s.length, 3u);
    EXPECT_EQ(s.data[0], 0);
    EXPECT_EQ(s.data[1], 255);
    EXPECT_EQ(s.data[2], 129);
}

// Four data bytes make one 16-bit stereo frame; each channel reads as -32768 little-endian, which
// maps to 0, so the extra 24 bytes must have been skipped by the chunk's size.
TEST(LoadWav, ALongerFormatRecordIsSkippedPastItsFirstSixteenBytes) {
    kit::WavFormat f;
    f.channels = 2;
    f.bits = 16;
    f.extraFormat.assign(24, 0xEE);   // as an extensible format record carries
    std::vector<uint8_t> data = {0, 0x80, 0, 0x80};
    OwnedSample s;
    ASSERT_EQ(loadBytes(kit::writeWav(f, data), s), 0);
    ASSERT_EQ(s.length, 1u);
    EXPECT_EQ(s.data[0], 0);
}

struct BadWav {
    const char* what;
    std::vector<uint8_t> bytes;
};

// Each case breaks one thing in an otherwise good image and is named for the failure message.
// Offsets 0, 8 and 16 follow the standard RIFF layout: the RIFF tag, the WAVE tag and the low byte
// of the fmt chunk's size.
std::vector<BadWav> badWavs() {
    std::vector<BadWav> v;
    kit::WavFormat f;
    auto with = [&](const char* what, kit::WavFormat format, std::vector<kit::WavChunk> chunks = {}) {
        v.push_back({what, kit::writeWav(format, {1, 2, 3, 4}, chunks)});
    };
    // The reader requires data to follow fmt directly, so any chunk between them is refused.
    with("a chunk between fmt and data", f, {{"LIST", {1, 2, 3, 4}}});
    kit::WavFormat zeroRate = f;
    zeroRate.rate = 0;
    zeroRate.bytesPerSecond = 11025;
    // bytesPerSecond stays nonzero, so only the rate field makes this case fail.
    with("rate 0", zeroRate);
    kit::WavFormat zeroFrame = f;
    zeroFrame.channels = 2;
    zeroFrame.bytesPerSecond = 100;   // less than a byte a frame
    with("0 bytes a frame", zeroFrame);
    kit::WavFormat fourBits = f;
    fourBits.bits = 4;
    fourBits.blockAlign = 2;
    with("4 bits", fourBits);
    std::vector<uint8_t> good = kit::writeWav8(11025, {1, 2, 3, 4});
    std::vector<uint8_t> b = good;
    b[0] = 'X';
    v.push_back({"not RIFF", b});
    b = good;
    b[8] = 'X';
    v.push_back({"not WAVE", b});
    b = good;
    b.resize(b.size() - 1);
    v.push_back({"data cut short", b});
    b = good;
    b[16] = 0xFF;   // "fmt " size far past the end
    v.push_back({"fmt size past the end", b});
    v.push_back({"empty", {}});
    return v;
}

// Sentinel values in length and rate would show any partial write made before the loader gave up.
TEST(LoadWav, MalformedFilesFailAndLeaveTheRecordAlone) {
    for (const BadWav& bad : badWavs()) {
        OwnedSample s;
        s.length = 77;
        s.rate = 5;
        EXPECT_EQ(loadBytes(bad.bytes, s), -1) << bad.what;
        EXPECT_EQ(s.length, 77u) << bad.what;
        EXPECT_EQ(s.rate, 5) << bad.what;
        EXPECT_EQ(s.data, nullptr) << bad.what;
    }
}

class SoxWavTest : public SoundTest {};

// sox writes each tone to sounds/tone.wav, and loadWav is given that file under a backslash path.
TEST_F(SoxWavTest, FilesMadeBySoxLoad) {
    if (system("sox --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    std::filesystem::create_directories("sounds");
    struct Case {
        const char* args;
        uint32_t rate;
        uint32_t frames;
    } cases[] = {
        {"-r 22050 -c 2 -b 16 -e signed-integer", 22050, 2205},
        {"-r 11025 -c 1 -b 8 -e unsigned-integer", 11025, 1102},
        {"-r 8000 -c 1 -b 16 -e signed-integer", 8000, 800},
    };
    for (const Case& c : cases) {
        // A 0.1 s, 440 Hz sine at half volume, so the expected frame count is a tenth of the rate:
        // 2205, 1102 (from 1102.5) and 800, each allowed an error of 1.
        std::string cmd = std::string("sox -q -n ") + c.args + " sounds/tone.wav synth 0.1 sine 440 vol 0.5";
        ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
        OwnedSample s;
        ASSERT_EQ(loadWav("sounds\\tone.wav", &s), 0) << c.args;
        EXPECT_EQ(s.rate, c.rate) << c.args;
        EXPECT_NEAR(double(s.length), c.frames, 1) << c.args;
        int low = 255, high = 0;
        for (uint32_t i = 0; i < s.length; ++i) {
            low = std::min<int>(low, s.data[i]);
            high = std::max<int>(high, s.data[i]);
        }
        // A half-scale sine around the middle.
        EXPECT_NEAR(high, 128 + 64, 6) << c.args;
        EXPECT_NEAR(low, 128 - 64, 6) << c.args;
    }
    // Past two channels sox writes the extensible format with a "fact" chunk before "data":
    // a chunk in between, which the reader refuses.
    ASSERT_EQ(system("sox -q -n -r 44100 -c 4 -b 16 sounds/tone.wav synth 0.1 sine 440"), 0);
    OwnedSample s;
    EXPECT_EQ(loadWav("sounds\\tone.wav", &s), -1);
}

// --- the effect player ----------------------------------------------------------------------

const char* const effectNames[] = {"long", "short", "missing", "bad", nullptr};

// The files are indexed by effectNames: id 0 is 22050 bytes at 11025 Hz (2 s), id 1 is 1103 bytes
// (about 0.1 s), id 2 has no file, id 3 holds only a RIFF tag, and the null at index 4 ends the
// table.
class EffectTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        std::filesystem::create_directories("sounds");
        write("sounds/long.wav", kit::writeWav8(11025, std::vector<uint8_t>(22050, 200)));
        write("sounds/short.wav", kit::writeWav8(11025, std::vector<uint8_t>(1103, 40)));
        write("sounds/bad.wav", {'R', 'I', 'F', 'F'});
    }

    // 255 marks an id with no cache entry, so it cannot be confused with a cached sample whose use
    // count is 0.
    uint8_t uses(EffectPlayer& p, int16_t id) {
        EffectCacheEntry* e = p.entryForId(id);
        return e ? e->useCount : 255;
    }

    int busyVoices() {
        int n = 0;
        for (auto& v : effectVoices.voices) n += v.sample != nullptr;
        return n;
    }
};

// The play arguments, as these tests use them, are effect id, card id, pan and priority. The cache
// stays empty until the sound system is started and the sound flag is set.
TEST_F(EffectTest, NothingPlaysWithSoundOffOrBeforeTheSetupIsRead) {
    EffectPlayer player(effectNames);
    player.play(0, 255, 0, 1);   // card id 255: no set-up read yet
    EXPECT_EQ(player.cache()->count(), 0);
    soundSystem.start();
    sound = 0;
    player.play(0, 255, 0, 1);
    EXPECT_EQ(player.cache()->count(), 0);
    sound = 1;
    player.play(0, 255, 0, 1);
    EXPECT_EQ(player.cache()->count(), 1);
    EXPECT_EQ(busyVoices(), 1);
}

// Eight plays fill every voice and leave nextVoice back at 0. A lower priority is refused. An
// equal priority steals the voice at nextVoice and moves one use from id 0 to id 1. A refused play
// of an uncached id still leaves an entry, which holds 0 uses.
TEST_F(EffectTest, PrioritiesDecideWhoGetsAVoice) {
    soundSystem.start();
    EffectPlayer player(effectNames);
    for (int i = 0; i < 8; ++i) player.play(0, 255, 0, 5);
    EXPECT_EQ(uses(player, 0), 8);
    EXPECT_EQ(busyVoices(), 8);
    EXPECT_EQ(effectVoices.nextVoice, 0);

    player.play(0, 255, 0, 4);   // lower: refused, its use given back
    EXPECT_EQ(uses(player, 0), 8);
    player.play(1, 255, 0, 4);   // a miss that is refused does not pin its sample
    EXPECT_EQ(uses(player, 1), 0);

    player.play(1, 255, 0, 5);   // equal: takes the voice at the next index
    EXPECT_EQ(effectVoices.voices[0].sample, player.entryForId(1)->sample);
    EXPECT_EQ(effectVoices.nextVoice, 1);
    EXPECT_EQ(uses(player, 0), 7);
    EXPECT_EQ(uses(player, 1), 1);
    EXPECT_TRUE(chanStatus(8) & 1);
}

// The short sample lasts about 0.1 s. At 50 ms reap finds both voices still sounding. At 150 ms
// both are over, and their uses go back to 0, while the entry stays cached, since uses reports 0
// and not 255.
TEST_F(EffectTest, TwoPlaysShareOneSampleUntilReaped) {
    soundSystem.start();
    EffectPlayer player(effectNames);
    player.play(1, 255, 0, 1);
    player.play(1, 255, 0, 1);
    EXPECT_EQ(player.cache()->count(), 1);
    EXPECT_EQ(uses(player, 1), 2);
    EXPECT_EQ(busyVoices(), 2);
    platform::advanceVirtualTime(SecondMicros / 20);
    effectVoices.reap();   // still sounding
    EXPECT_EQ(uses(player, 1), 2);
    platform::advanceVirtualTime(SecondMicros / 10);
    effectVoices.reap();
    EXPECT_EQ(uses(player, 1), 0);
    EXPECT_EQ(busyVoices(), 0);
}

// The malformed file becomes a zero-length sample, so its voice is over at once and reap drops its
// use to 0. Only unused entries are purged: the first handler run frees id 3 and returns true. The
// second run finds nothing it may free, because id 0 is pinned by its voice.
TEST_F(EffectTest, UnusedSamplesArePurgedUnderMemoryPressure) {
    soundSystem.start();
    EffectPlayer player(effectNames);
    player.play(0, 255, 0, 1);   // held by a voice
    player.play(3, 255, 0, 1);   // a bad file: an empty sample, which ends at once
    EXPECT_EQ(player.entryForId(3)->sample->record.length, 0u);
    effectVoices.reap();
    EXPECT_EQ(uses(player, 3), 0);
    EXPECT_TRUE(runOutOfMemoryHandlers(1000));
    EXPECT_EQ(player.cache()->count(), 1);
    EXPECT_NE(player.entryForId(0), nullptr);
    EXPECT_FALSE(runOutOfMemoryHandlers(1000));   // the playing one stays
}

// The player's voices are stopped before its samples go, and the mixer then runs 0.1 s over them
// with nothing left to read.
TEST_F(EffectTest, DestroyingThePlayerStopsItsVoicesFirst) {
    soundSystem.start();
    {
        EffectPlayer player(effectNames);
        player.play(0, 255, 0, 1);
        player.play(1, 255, 0, 1);
        EXPECT_EQ(busyVoices(), 2);
    }
    EXPECT_EQ(busyVoices(), 0);
    EXPECT_FALSE(chanStatus(8) & 1);
    platform::advanceVirtualTime(SecondMicros / 10);   // the mixer reads nothing freed
}

// Id 4 lands on the table's null terminator, and 9 and -1 lie outside it, so none of them reaches
// the cache.
TEST_F(EffectTest, EffectIdsPastTheTableAreIgnored) {
    soundSystem.start();
    EffectPlayer player(effectNames);
    player.play(4, 255, 0, 1);
    player.play(9, 255, 0, 1);
    player.play(-1, 255, 0, 1);
    EXPECT_EQ(player.cache()->count(), 0);
}

// At a 22050 Hz device the 0.1 s sample spans about 2 × 1103 = 2206 output frames. Pan 64 sends it
// all to the second channel of each interleaved pair, so the first channel's energy stays 0.
TEST_F(EffectTest, AnEffectSoundsForItsLengthOnItsSide) {
    startMixerCard(22050);
    EffectPlayer player(effectNames);
    player.play(1, 255, 64, 1);   // 1103 samples at 11025 Hz: 0.1 s, hard right
    platform::advanceVirtualTime(SecondMicros / 4);
    std::vector<int16_t> out = platform::takeCapturedAudio();
    size_t last = 0;
    for (size_t f = 0; f < out.size() / 2; ++f)
        if (out[2 * f + 1] != 0) last = f;
    EXPECT_EQ(energy(out, 0), 0);
    EXPECT_GT(energy(out, 1), 0);
    EXPECT_NEAR(double(last), 2206, 30);
}

} // namespace
