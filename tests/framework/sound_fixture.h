// A fresh machine, kit and sound system for each sound test, in a data directory with the
// texts the sound start-up shows, and options of the test's own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/sound/effect_player.h"
#include "framework/sound/kit_timer.h"
#include "framework/core/random.h"
#include "framework/sound/sound_options.h"
#include "framework/sound/sound_system.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/devices/sound_device.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/files/language_writer.h"
#include "data/texts/names.h"

// Fixture for the sound tests; its music, sound and songs members are what soundOptions points at
// during a test.
class SoundTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        // Writes only the four texts that sound start-up can show, each under its texts:: number.
        write("dbdata/language.ENG",
              buildLanguageFile({{texts::Cancel, "Cancel"},
                                 {texts::NoSound, "No Sound"},
                                 {texts::SoundCardFailed, "card failed"},
                                 {texts::MusicPlayerFailed, "player failed"}}));
        resetLanguageForTest();
        platform::resetHeadless();
        resetSound();
        // timerInit runs after resetSound, so the kit starts on a freshly initialised timer.
        timerInit();
        soundOptions = SoundOptions{&music, &sound, &songs};
        boxes.clear();
        // The hook takes no captures, so it reaches boxes only because that member is static.
        // Returning 0 answers every box with its first button.
        setSoundFailureBox([](const char* message, const char* buttons) {
            boxes.push_back(std::string(message) + "/" + buttons);
            return 0;
        });
    }

    // Clears the box hook and soundOptions, which points into this fixture's members, before the
    // fixture object goes away.
    void TearDown() override {
        effectVoices.stopAll();
        resetSound();
        setSoundFailureBox(nullptr);
        soundOptions = SoundOptions{};
        DataDirTest::TearDown();
    }

    // Stops the system before clearing setup, mixer options, rate, kit and effect voices, so stop
    // still sees the running card.
    static void resetSound() {
        soundSystem.stop();
        soundSystem.setup = SoundSetup{};
        soundSystem.mixerOptions = McpOptions{};
        soundSystem.rate = 0;
        kitResetForTest();
        effectVoices = EffectVoices{};
    }

    void writeSetup(const std::string& text) {
        write("sndsetup.dat", std::vector<uint8_t>(text.begin(), text.end()));
    }

    // A mixer card whose output headless tests can read.
    void startMixerCard(uint32_t rate = 22050) {
        writeSetup("[SoundCard]\nID=6\nSTEREO=1\nSAMPLESIZE=2\nMINRATE=5000\nMAXRATE=44100\nRATE=" +
                   std::to_string(rate) + "\n");
        soundSystem.start();
        ASSERT_EQ(soundSystem.started, 1);
        // Drains the audio captured during start-up, so a test's reads begin after it.
        platform::takeCapturedAudio();
    }

    // Sums the squares of one channel of interleaved stereo samples, from frame from up to frame
    // to. Sample index is frame*2+channel, so channel 1 from frame 3 starts at index 7.
    static double energy(const std::vector<int16_t>& stereo, int channel, size_t from = 0, size_t to = SIZE_MAX) {
        double sum = 0;
        for (size_t i = from * 2 + size_t(channel); i < stereo.size() && i < to * 2; i += 2)
            sum += double(stereo[i]) * stereo[i];
        return sum;
    }

    uint8_t music = 1;
    uint8_t sound = 1;
    Random songs;
    static inline std::vector<std::string> boxes;
};
