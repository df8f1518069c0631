// The sound set-up's file and values: what it writes, what the game reads back, how the rows
// take their entries, the start-up detection and the command line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/sound/sound_system.h"
#include "programs/tonecheck/sound_cards.h"
#include "programs/tonecheck/sound_setup_values.h"
#include "programs/tonecheck/sound_setup_writer.h"
#include "programs/tonecheck/tonecheck_program.h"
#include "tests/programs/tonecheck_fixture.h"

namespace fs = std::filesystem;

namespace {

using session::readFile;

// The Sound Blaster 16 at 220, IRQ 5, DMA 1, version 1.00, rate 21000, high quality.
void exampleCard(SoundSystem& sound) {
    sound.setup = SoundSetup{};
    takeCardEntry(sound.setup, soundCards[4]);
    sound.setup.version = 0x0100;
    sound.setup.port = 0x220;
    sound.setup.irq = 5;
    sound.setup.dma = 1;
    sound.rate = 21000;
    sound.mixerOptions.options = 1;
}

TEST_F(TonecheckTest, WritesTheExampleByteForByte) {
    exampleCard(soundSystem);
    ASSERT_TRUE(writeSoundSetup(soundSystem));
    EXPECT_EQ(readFile(dir_ / "sndsetup.dat"),
              "[SoundCard]\r\nID=6\r\nVERSION=1.00\r\nNAME=Sound Blaster 16\r\nI/O=0220\r\nDMA=1\r\nIRQ=5\r\n"
              "MINRATE=4000\r\nMAXRATE=44100\r\nSTEREO=1\r\nMIXER=0\r\nSAMPLESIZE=2\r\n"
              "EXTRA=0,0,0,0,0,0,0,0\r\nRATE=21000\r\nQUALITY=1\r\n");
    // Nothing of the rewrite is left beside it.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// Written by the set-up, read by every program: each field comes back as it was, a name of
// 32 characters (which has no terminator in the record) included.
TEST_F(TonecheckTest, WhatIsWrittenIsReadBackWhole) {
    SoundSystem written;
    written.setup.cardId = 255;
    written.setup.version = 0xFF63;   // 255.99
    setSetupName(written.setup, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    written.setup.port = 0xFFFF;
    written.setup.irq = 255;
    written.setup.dma = 7;
    written.setup.minRate = 1;
    written.setup.maxRate = 65535;
    written.setup.stereo = 1;
    written.setup.mixer = 3;
    written.setup.sampleSize = 2;
    for (int i = 0; i < 8; ++i) written.setup.extra[i] = uint8_t(i * 36);
    written.rate = 65535;
    written.mixerOptions.options = 0x8001;
    ASSERT_TRUE(writeSoundSetup(written));
    EXPECT_NE(readFile(dir_ / "sndsetup.dat").find("NAME=ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\r\nI/O=ffff\r\n"),
              std::string::npos);

    SoundSystem read;
    ASSERT_TRUE(read.readSetup());
    const SoundSetup& a = written.setup;
    const SoundSetup& b = read.setup;
    EXPECT_EQ(b.cardId, a.cardId);
    EXPECT_EQ(b.version, a.version);
    EXPECT_EQ(setupName(b), setupName(a));
    EXPECT_EQ(b.port, a.port);
    EXPECT_EQ(b.irq, a.irq);
    EXPECT_EQ(b.dma, a.dma);
    EXPECT_EQ(b.minRate, a.minRate);
    EXPECT_EQ(b.maxRate, a.maxRate);
    EXPECT_EQ(b.stereo, a.stereo);
    EXPECT_EQ(b.mixer, a.mixer);
    EXPECT_EQ(b.sampleSize, a.sampleSize);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b.extra[i], a.extra[i]) << i;
    EXPECT_EQ(read.rate, written.rate);
    EXPECT_EQ(read.mixerOptions.options, written.mixerOptions.options);
}

TEST_F(TonecheckTest, AFileThatCannotBeReplacedIsReportedAndLeftAsItWas) {
    fs::create_directory(dir_ / "sndsetup.dat");
    exampleCard(soundSystem);
    EXPECT_FALSE(writeSoundSetup(soundSystem));
    EXPECT_TRUE(fs::is_directory(dir_ / "sndsetup.dat"));
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// What the rows take. A refused entry leaves the value as it was.
TEST(SoundSetupEntries, PortIrqDmaAndRate) {
    struct PortCase { const char* entry; bool taken; uint16_t port; };
    for (const PortCase& c : {PortCase{"220", true, 0x220}, PortCase{"  2a0", true, 0x2a0}, PortCase{"FFF", true, 0xFFF},
                              PortCase{"22g", true, 0x22}, PortCase{"", false, 0}, PortCase{"zz", false, 0},
                              PortCase{"-1", false, 0}, PortCase{"10000", false, 0}}) {
        uint16_t port = 0x330;
        EXPECT_EQ(readPortEntry(c.entry, port), c.taken) << c.entry;
        EXPECT_EQ(port, c.taken ? c.port : 0x330) << c.entry;
    }
    struct ByteCase { const char* entry; bool taken; uint8_t value; };
    for (const ByteCase& c : {ByteCase{"5", true, 5}, ByteCase{"", true, 0}, ByteCase{"255", true, 255},
                              ByteCase{"1a", false, 0}, ByteCase{"-1", false, 0}, ByteCase{" 5", false, 0},
                              // The low byte of 300 is 44: refused, not cut.
                              ByteCase{"300", false, 0}, ByteCase{"256", false, 0}}) {
        uint8_t value = 9;
        EXPECT_EQ(readByteEntry(c.entry, value), c.taken) << c.entry;
        EXPECT_EQ(value, c.taken ? c.value : 9) << c.entry;
    }
    struct RateCase { const char* entry; bool taken; };
    for (const RateCase& c : {RateCase{"3000", true}, RateCase{"21000", true}, RateCase{"2999", false},
                              RateCase{"21001", false}, RateCase{"22050", false}, RateCase{"", false},
                              RateCase{"8000x", false},
                              // 86536 is 21000 in 16 bits.
                              RateCase{"86536", false}, RateCase{"4294988296", false}}) {
        uint16_t rate = 11025;
        EXPECT_EQ(readRateEntry(c.entry, 3000, 21000, rate), c.taken) << c.entry;
        EXPECT_EQ(rate, c.taken ? uint16_t(atoi(c.entry)) : 11025) << c.entry;
    }
}

TEST(SoundSetupEntries, RowTexts) {
    EXPECT_EQ(portText(0x220), "220");
    EXPECT_EQ(portText(0x20), "020");
    EXPECT_EQ(portText(0xFFFF), "ffff");
    EXPECT_EQ(decimalText(21000), "21000");
}

TEST_F(TonecheckTest, TheRateQuestionTakesTwoNumbersOnly) {
    EXPECT_EQ(rateQuestion(3000, 21000), "Enter a sample rate from 3000 to 21000:");
}

TEST_F(TonecheckTest, ChoosingACardTakesItsPropertiesAndKeepsTheRest) {
    exampleCard(soundSystem);
    soundSystem.setup.mixer = 4;
    soundSystem.setup.extra[1] = 7;
    EXPECT_FALSE(chooseCard(soundSystem, 0));
    EXPECT_FALSE(chooseCard(soundSystem, 10));
    EXPECT_FALSE(chooseCard(soundSystem, -1));
    EXPECT_EQ(soundSystem.setup.mixer, 4);
    ASSERT_TRUE(chooseCard(soundSystem, 3));
    const SoundSetup& s = soundSystem.setup;
    EXPECT_EQ(s.cardId, SoundBlaster);
    EXPECT_EQ(setupName(s), "Sound Blaster");
    EXPECT_EQ(s.stereo, 0);
    EXPECT_EQ(s.sampleSize, 1);
    EXPECT_EQ(s.minRate, 3000);
    EXPECT_EQ(s.maxRate, 21000);
    EXPECT_EQ(s.mixer, 0);
    EXPECT_EQ(s.port, 0x220);
    EXPECT_EQ(s.irq, 5);
    EXPECT_EQ(s.dma, 1);
    EXPECT_EQ(s.version, 0x0100);
    EXPECT_EQ(s.extra[1], 7);
    EXPECT_EQ(soundSystem.rate, 21000);
    EXPECT_EQ(soundSystem.mixerOptions.options, 1);
}

// The kit's detection and the menu's table describe each card alike.
TEST_F(TonecheckTest, DetectionFindsTheFirstCardOrNone) {
    detectSetup(soundSystem);
    EXPECT_EQ(soundSystem.setup.cardId, NoCard);
    EXPECT_EQ(setupName(soundSystem.setup), "No Sound");
    EXPECT_EQ(soundSystem.rate, 21000);
    EXPECT_EQ(soundSystem.mixerOptions.options & 1, 1);

    for (int card : {1, 2, 6}) {
        setenv("MRK_BLASTER", ("port=220 irq=5 dma=1 card=" + std::to_string(card)).c_str(), 1);
        detectSetup(soundSystem);
        const SoundCardEntry* entry = nullptr;
        for (const SoundCardEntry& e : soundCards)
            if (e.cardId == card) entry = &e;
        ASSERT_NE(entry, nullptr);
        const SoundSetup& s = soundSystem.setup;
        EXPECT_EQ(s.cardId, card);
        EXPECT_EQ(setupName(s), entry->name);
        EXPECT_EQ(s.stereo, entry->stereo);
        EXPECT_EQ(s.sampleSize, entry->sampleSize);
        EXPECT_EQ(s.minRate, entry->minRate);
        EXPECT_EQ(s.maxRate, entry->maxRate);
        EXPECT_EQ(s.port, 0x220);
    }
    // The UltraSound is tried first.
    setenv("MRK_ULTRASND", "port=240 irq=11 dma=1", 1);
    detectSetup(soundSystem);
    EXPECT_EQ(soundSystem.setup.cardId, UltraSound);
    EXPECT_EQ(setupName(soundSystem.setup), soundCards[1].name);
    EXPECT_EQ(soundSystem.setup.minRate, soundCards[1].minRate);
}

TEST(TonecheckCommandLine, TheLastNameIsTheTuneAndSwitchesAreTwoCharacters) {
    struct Case { std::vector<const char*> args; const char* module; };
    for (const Case& c : {Case{{}, tonecheck::DefaultModule}, Case{{"-x", "/Q"}, tonecheck::DefaultModule},
                          Case{{"a.amf", "b.amf"}, "b.amf"}, Case{{"a.amf", "-v"}, "a.amf"},
                          Case{{"/home/player/tune.amf"}, "/home/player/tune.amf"},
                          Case{{"-verbose"}, "-verbose"}}) {
        std::vector<const char*> argv{"tonecheck"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_STREQ(tonecheck::moduleArgument(int(argv.size()), argv.data()), c.module);
    }
}

} // namespace
