/*
 * Tests how the global soundSystem reads the sound-card setup file, sizes its DMA buffer, and
 * starts and stops with different cards. Each test writes sndsetup.dat through the SoundTest
 * fixture, then calls readSetup, sizeDmaBuffer, start or stop. It then checks the system's setup,
 * rate and mixerOptions fields, the headless platform's audio state and the failure boxes the
 * fixture records. The fixture resets soundSystem before and after each test, so no card, rate or
 * buffer carries over between tests.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framework/sound/sound_system.h"
#include "platform/timer_service.h"
#include "tests/framework/sound_fixture.h"

namespace {

class SoundSetupTest : public SoundTest {
protected:
    // Puts the "[SoundCard]" header in front, so a case lists only its keys; the result is
    // readSetup's own.
    bool readWith(const std::string& lines) {
        writeSetup("[SoundCard]\n" + lines);
        return soundSystem.readSetup();
    }
};

// With no file, readSetup fails and falls back to NoCard, named by the language file the fixture
// writes. A header spelt with a space counts as no header.
TEST_F(SoundSetupTest, MissingFileOrWrongHeaderMeansNoCardNamedByText284) {
    EXPECT_FALSE(soundSystem.readSetup());
    EXPECT_EQ(soundSystem.setup.cardId, NoCard);
    EXPECT_STREQ(soundSystem.setup.name, "No Sound");

    writeSetup("[Sound Card]\nID=6\n");
    EXPECT_FALSE(soundSystem.readSetup());
    EXPECT_EQ(soundSystem.setup.cardId, NoCard);
}

TEST_F(SoundSetupTest, ReadsEveryKeyInItsOwnForm) {
    // Each key has its own form. VERSION "4.05" becomes major*256+minor and I/O is read as hex, so
    // 0220 gives 0x220. EXTRA splits on spaces or commas and leaves unset slots 0, and spaces
    // after QUALITY are ignored. RATE and QUALITY land in soundSystem.rate and
    // mixerOptions.options, not in setup.
    ASSERT_TRUE(readWith("ID=6\nVERSION=4.05\nNAME=Sound Blaster 16\nI/O=0220\nDMA=5\nIRQ=7\n"
                         "MINRATE=5000\nMAXRATE=44100\nSTEREO=1\nMIXER=2\nSAMPLESIZE=2\n"
                         "EXTRA=9 8,7\nRATE=22050\nQUALITY=1   \n"));
    const SoundSetup& s = soundSystem.setup;
    EXPECT_EQ(s.cardId, 6);
    EXPECT_EQ(s.version, 4 * 256 + 5);
    EXPECT_STREQ(s.name, "Sound Blaster 16");
    EXPECT_EQ(s.port, 0x220);
    EXPECT_EQ(s.dma, 5);
    EXPECT_EQ(s.irq, 7);
    EXPECT_EQ(s.minRate, 5000);
    EXPECT_EQ(s.maxRate, 44100);
    EXPECT_EQ(s.stereo, 1);
    EXPECT_EQ(s.mixer, 2);
    EXPECT_EQ(s.sampleSize, 2);
    EXPECT_EQ(s.extra[0], 9);
    EXPECT_EQ(s.extra[1], 8);
    EXPECT_EQ(s.extra[2], 7);
    EXPECT_EQ(s.extra[3], 0);
    EXPECT_EQ(soundSystem.rate, 22050);
    EXPECT_EQ(soundSystem.mixerOptions.options, 1);
}

// One line fed to readSetup alone, with the card ID and eight EXTRA bytes expected afterwards.
struct LineCase {
    const char* line;
    uint8_t cardId;
    uint8_t extra[8];
};

class SetupLineTest : public SoundSetupTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SetupLineTest, KeysAreMatchedByTheStartOfTheLine) {
    const LineCase& c = GetParam();
    readWith(std::string(c.line) + "\n");
    EXPECT_EQ(soundSystem.setup.cardId, c.cardId) << c.line;
    EXPECT_EQ(memcmp(soundSystem.setup.extra, c.extra, 8), 0) << c.line;
}

// "IDX = 5" still sets the ID because only the line's start is matched, and "ID== =  3" gives 3,
// so spaces and further '=' before the value are skipped. A leading space, a missing '=' or a
// lower-case key leave the ID 0. EXTRA keeps at most eight values, so the ninth is dropped.
INSTANTIATE_TEST_SUITE_P(
    Lines, SetupLineTest,
    ::testing::Values(LineCase{"IDX = 5", 5, {}}, LineCase{" ID = 1", 0, {}}, LineCase{"ID 1", 0, {}},
                      LineCase{"ID== =  3", 3, {}}, LineCase{"id=2", 0, {}},
                      LineCase{"EXTRA = 1,2, 3", 0, {1, 2, 3, 0, 0, 0, 0, 0}},
                      LineCase{"EXTRA=1 2 3 4 5 6 7 8 9", 0, {1, 2, 3, 4, 5, 6, 7, 8}}));

TEST_F(SoundSetupTest, AVersionOutsideItsTwoBytesIsNotTaken) {
    struct VersionCase {
        const char* text;
        uint16_t version;
    };
    // "7" has no minor part and gives 0x0700, and "0.99" puts 99 in the low byte. A major or minor
    // above 255, a negative number or an overlong number give 0. This holds even right after
    // "0.99" set 99 on the same soundSystem, so a rejected text does not keep the earlier value.
    const VersionCase cases[] = {{"4.05", 0x0405}, {"255.255", 0xFFFF}, {"7", 0x0700}, {"0.99", 99},
                                 {"8388608.5", 0}, {"256.1", 0},         {"-1.5", 0},     {"4.256", 0},
                                 {"99999999999999999999.1", 0}};
    for (const VersionCase& c : cases) {
        readWith(std::string("VERSION=") + c.text + "\n");
        EXPECT_EQ(soundSystem.setup.version, c.version) << c.text;
    }
}

// The result is the key's index in the table, and 255 means no key. "RATE=1" gives 12 rather than
// MINRATE's or MAXRATE's index because matching starts at the line's first character.
TEST_F(SoundSetupTest, FindSetupKeyTakesTheFirstKeyInTableOrder) {
    EXPECT_EQ(findSetupKey("ID=1"), 0);
    EXPECT_EQ(findSetupKey("MAXRATE=1"), 7);
    EXPECT_EQ(findSetupKey("RATE=1"), 12);
    EXPECT_EQ(findSetupKey("QUALITY=1"), 13);
    EXPECT_EQ(findSetupKey("SPEED=1"), 255);
}

TEST_F(SoundSetupTest, NameKeepsThirtyTwoCharactersWithoutTerminator) {
    readWith("NAME=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\n");
    // The 36-character name is cut to the 32-byte field, which then has no terminator, so it is
    // compared as exactly 32 characters.
    EXPECT_EQ(std::string(soundSystem.setup.name, 32), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
}

TEST_F(SoundSetupTest, RateAndQualityKeepTheirValuesWhenTheFileDoesNotSetThem) {
    soundSystem.rate = 11025;
    soundSystem.mixerOptions.options = 1;
    // readSetup leaves rate and quality untouched when the file does not name them.
    ASSERT_TRUE(readWith("ID=1\n"));
    EXPECT_EQ(soundSystem.rate, 11025);
    EXPECT_EQ(soundSystem.mixerOptions.options, 1);
}

TEST_F(SoundSetupTest, LongLinesAreReadInPiecesOfSeventyEight) {
    // The piece after the first 78 characters is a line of its own.
    ASSERT_TRUE(readWith("NAME=" + std::string(73, 'x') + "ID=4\n"));
    EXPECT_EQ(soundSystem.setup.cardId, 4);
}

// Inputs to sizeDmaBuffer and the total and per-buffer size it is expected to give back.
struct DmaCase {
    uint16_t rate;
    uint8_t sampleSize;
    uint8_t stereo;
    uint16_t quality;
    uint32_t total;
    uint16_t size;
};

class DmaSizeTest : public SoundTest, public ::testing::WithParamInterface<DmaCase> {};

TEST_P(DmaSizeTest, BufferIsSizedFromRateAndFormat) {
    const DmaCase& c = GetParam();
    soundSystem.rate = c.rate;
    soundSystem.setup.sampleSize = c.sampleSize;
    soundSystem.setup.stereo = c.stereo;
    soundSystem.mixerOptions.options = c.quality;
    uint32_t total = 0;
    uint16_t size = 0;
    soundSystem.sizeDmaBuffer(total, size);
    EXPECT_EQ(total, c.total);
    EXPECT_EQ(size, c.size);
}

// The third total is written as its parts: 28704, plus the 2048 buffer size, plus 16. In the
// capped case the size is 65484 - 41248, where 65484 is 65500 less the same 16. The last case
// shows that stereo 200 sizes exactly like stereo 1.
INSTANTIATE_TEST_SUITE_P(Sizes, DmaSizeTest,
                         ::testing::Values(DmaCase{22050, 1, 0, 0, 17456, 1024},
                                           DmaCase{44100, 2, 1, 1, 49456, 8192},
                                           DmaCase{44100, 1, 0, 1, 28704 + 2048 + 16, 2048},
                                           // past 65500 the buffer is cut to fit
                                           DmaCase{65535, 4, 1, 1, 65500, 65484 - 41248},
                                           // a wild stereo value from the file counts as stereo
                                           DmaCase{44100, 2, 200, 1, 49456, 8192}));

// With no setup file the card is NoCard. It still starts the kit device, with Silent headless
// output and no box shown, and a second start leaves started at 1.
TEST_F(SoundTest, SilentCardStartsOnTheClockWithoutOutput) {
    soundSystem.start();
    EXPECT_EQ(soundSystem.started, 1);
    EXPECT_EQ(soundSystem.setup.cardId, NoCard);
    EXPECT_TRUE(kitDeviceRunning());
    EXPECT_EQ(platform::audioOutput(), platform::AudioOutput::Silent);
    EXPECT_TRUE(boxes.empty());
    soundSystem.start();   // once only
    EXPECT_EQ(soundSystem.started, 1);
}

// Card 6 sends output to the host at the file's rate. Both linear address fields hold the same
// buffer, which is 8192 bytes in two halves of 4096, and the mixer opens 32 channels. Stop frees
// the buffer, setting its address to 0, and closes the audio.
TEST_F(SoundTest, MixerCardHoldsItsDmaBufferUntilStopped) {
    writeSetup("[SoundCard]\nID=6\nSTEREO=1\nSAMPLESIZE=2\nRATE=44100\nQUALITY=1\n");
    soundSystem.start();
    ASSERT_EQ(soundSystem.started, 1);
    EXPECT_EQ(platform::audioOutput(), platform::AudioOutput::Host);
    EXPECT_EQ(platform::audioRate(), 44100u);
    EXPECT_NE(soundSystem.mixerOptions.bufferLinear, 0u);
    EXPECT_EQ(soundSystem.mixerOptions.bufferLinear, soundSystem.mixerOptions.bufferLinear2);
    EXPECT_EQ(soundSystem.mixerOptions.bufferSize, 8192);
    EXPECT_EQ(soundSystem.mixerOptions.halfBufferSize, 4096);
    EXPECT_EQ(soundSystem.mixerOptions.rate, 44100);
    EXPECT_EQ(kitMixer().openChannels(), 32);

    soundSystem.stop();
    EXPECT_EQ(soundSystem.started, 0);
    EXPECT_EQ(soundSystem.mixerOptions.bufferLinear, 0u);
    EXPECT_FALSE(platform::audioIsOpen());
}

// Card 7 has no driver, so start leaves started at 0. It shows one box, which the fixture records
// as message and buttons joined by '/'. The amp calls then report status 0 and init -1.
TEST_F(SoundTest, CardWithoutDriverShowsItsBoxAndStaysOff) {
    writeSetup("[SoundCard]\nID=7\n");
    soundSystem.start();
    EXPECT_EQ(soundSystem.started, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "card failed/Cancel");
    EXPECT_EQ(ampStatus(), 0);
    EXPECT_EQ(ampInit(0), -1);
}

// For card 10, start overrides extra[2] and extra[3] with 1 and 0 whatever the file gave.
TEST_F(SoundTest, UltraSoundStartsWithItsOwnExtraValues) {
    writeSetup("[SoundCard]\nID=10\nEXTRA=4,4,4,4\n");
    soundSystem.start();
    ASSERT_EQ(soundSystem.started, 1);
    EXPECT_EQ(soundSystem.setup.extra[2], 1);
    EXPECT_EQ(soundSystem.setup.extra[3], 0);
    EXPECT_TRUE(kitDeviceRunning());
}

TEST_F(SoundTest, StopAndStartAgainKeepsOneTickRoutine) {
    writeSetup("[SoundCard]\nID=6\n");
    soundSystem.start();
    soundSystem.stop();
    soundSystem.start();
    ASSERT_EQ(soundSystem.started, 1);
    // Only the tick timer's slot count tells: fifteen more routines still fit.
    int added = 0;
    while (platform::timerAddRoutine([] {}, 60000)) ++added;
    EXPECT_EQ(added, platform::MaxTimerRoutines - 1);
}

} // namespace
