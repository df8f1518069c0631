// The set-up dialog in-process, driven by the player's clicks and keys on the virtual clock:
// each edit of a row, and what it leaves in the set-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>
#include <ostream>
#include <string>

#include "framework/dialogs/list_box.h"
#include "framework/graphics/font.h"
#include "platform/devices/sound_device.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "programs/tonecheck/sound_cards.h"
#include "programs/tonecheck/sound_setup_dialog.h"
#include "programs/tonecheck/sound_setup_writer.h"
#include "programs/tonecheck/tonecheck_program.h"
#include "tests/programs/tonecheck_fixture.h"

namespace {

enum Row { Card, Port, Irq, Dma, Rate, Quality };

struct Settings {
    uint8_t cardId;
    uint16_t port;
    uint8_t irq, dma;
    uint16_t minRate, maxRate;
    uint8_t stereo, sampleSize, mixer;
    uint16_t rate, quality;
};

// A Sound Blaster 16 at 240, IRQ 7, DMA 3, mixer 2, rate 22050, low quality.
const Settings Start{SoundBlaster16, 0x240, 7, 3, 4000, 44100, 1, 2, 2, 22050, 0};

struct Edit {
    const char* what;
    const Settings* start;
    Row row;
    const char* typed;   // what is typed into the row's entry after clearing it; null: no entry
    int menuItem;        // the card menu's item clicked (2 to 10 the cards), or -1
    Settings after;
};

void PrintTo(const Edit& e, std::ostream* os) { *os << e.what; }

class TonecheckEdits : public TonecheckTest, public ::testing::WithParamInterface<Edit> {
protected:
    static std::string click(Point p) { return "click " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }
    // The centre of a box of the panel, on the screen.
    static Point centre(const SoundSetupLayout& l, Box b) {
        return Point(l.panel.x + b.x + b.w / 2, l.panel.y + b.y + b.h / 2);
    }
    // The centre of a row of the card menu, which is centred on the screen.
    static Point menuItem(int item) {
        const int rows = SoundCardCount + 2;
        const int fh = getFont(ListFont)->height;
        const int top = 240 - (rows * fh + 10) / 2;
        return Point(320, top + 3 + 2 + item * fh + fh / 2);
    }
};

TEST_P(TonecheckEdits, EachRowTakesWhatItShouldAndKeepsTheRest) {
    if (!session::dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    const Edit& e = GetParam();
    const Settings& b = *e.start;
    SoundSetup& s = soundSystem.setup;
    s = SoundSetup{};
    s.cardId = b.cardId;
    setSetupName(s, "the card");
    s.port = b.port;
    s.irq = b.irq;
    s.dma = b.dma;
    s.minRate = b.minRate;
    s.maxRate = b.maxRate;
    s.stereo = b.stereo;
    s.sampleSize = b.sampleSize;
    s.mixer = b.mixer;
    soundSystem.rate = b.rate;
    soundSystem.mixerOptions.options = b.quality;

    graphicsSystem.start();
    const SoundSetupLayout l = soundSetupLayout();
    std::string script = "wait 200\n" + click(centre(l, l.row(e.row))) + "wait 300\n";
    if (e.typed) {
        for (int i = 0; i < 6; ++i) script += "key Backspace\n";
        if (*e.typed) script += std::string("text \"") + e.typed + "\"\n";
        script += "key Enter\nwait 300\n";
    }
    if (e.menuItem >= 0) script += click(menuItem(e.menuItem)) + "wait 300\n";
    script += click(centre(l, l.okButton()));
    ASSERT_TRUE(platform::loadInputScript(script));
    SoundSetupDialog dialog(soundSystem);
    dialog.drawNow();
    const uint64_t limit = platform::nowMicros() + 20000000;
    while (!dialog.closing() && platform::nowMicros() < limit) dialog.step();
    ASSERT_TRUE(dialog.closing()) << e.what;

    const Settings& a = e.after;
    EXPECT_EQ(s.cardId, a.cardId) << e.what;
    EXPECT_EQ(s.port, a.port) << e.what;
    EXPECT_EQ(s.irq, a.irq) << e.what;
    EXPECT_EQ(s.dma, a.dma) << e.what;
    EXPECT_EQ(s.minRate, a.minRate) << e.what;
    EXPECT_EQ(s.maxRate, a.maxRate) << e.what;
    EXPECT_EQ(s.stereo, a.stereo) << e.what;
    EXPECT_EQ(s.sampleSize, a.sampleSize) << e.what;
    EXPECT_EQ(s.mixer, a.mixer) << e.what;
    EXPECT_EQ(soundSystem.rate, a.rate) << e.what;
    EXPECT_EQ(soundSystem.mixerOptions.options, a.quality) << e.what;
}

Settings with(std::function<void(Settings&)> change) {
    Settings s = Start;
    change(s);
    return s;
}

// The Sound Blaster of the menu, the rest of the start kept.
const Settings Blaster = with([](Settings& s) {
    s.cardId = SoundBlaster;
    s.stereo = 0;
    s.sampleSize = 1;
    s.minRate = 3000;
    s.maxRate = 21000;
    s.mixer = 0;
});
// The Sound Blaster at a rate it can play.
const Settings SlowBlaster = [] {
    Settings s = Blaster;
    s.rate = 11025;
    return s;
}();

INSTANTIATE_TEST_SUITE_P(
    Rows, TonecheckEdits,
    ::testing::Values(
        Edit{"the Sound Blaster chosen", &Start, Card, nullptr, 4, Blaster},
        Edit{"port 220", &Start, Port, "220", -1, with([](Settings& s) { s.port = 0x220; })},
        Edit{"port zz", &Start, Port, "zz", -1, Start},
        Edit{"IRQ 1a", &Start, Irq, "1a", -1, Start},
        Edit{"IRQ empty", &Start, Irq, "", -1, with([](Settings& s) { s.irq = 0; })},
        Edit{"IRQ 300", &Start, Irq, "300", -1, Start},
        Edit{"IRQ 10", &Start, Irq, "10", -1, with([](Settings& s) { s.irq = 10; })},
        Edit{"DMA 5", &Start, Dma, "5", -1, with([](Settings& s) { s.dma = 5; })},
        Edit{"DMA 256", &Start, Dma, "256", -1, Start},
        Edit{"rate 44100", &Start, Rate, "44100", -1, with([](Settings& s) { s.rate = 44100; })},
        Edit{"rate 86536", &Start, Rate, "86536", -1, Start},
        Edit{"rate 3999", &Start, Rate, "3999", -1, Start},
        Edit{"quality", &Start, Quality, nullptr, -1, with([](Settings& s) { s.quality = 1; })},
        Edit{"rate 22050 on the Sound Blaster", &SlowBlaster, Rate, "22050", -1, SlowBlaster},
        Edit{"rate 21000 on the Sound Blaster", &SlowBlaster, Rate, "21000", -1,
             with([](Settings& s) { s = Blaster; s.rate = 21000; })}));

// The audio device as it opens and closes: (open, rate) at each change.
std::vector<std::pair<bool, uint32_t>> deviceStates;

void noteDevice() {
    const std::pair<bool, uint32_t> now{platform::audioIsOpen(), platform::audioIsOpen() ? platform::audioRate() : 0};
    if (deviceStates.empty() || deviceStates.back() != now) deviceStates.push_back(now);
}

// "No" stops the sound whatever comes next, so the next start takes the set-up as changed.
TEST_F(TonecheckTest, NoStopsTheSoundAndTheNextStartTakesTheNewSetup) {
    if (!session::dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    setenv("MRK_BLASTER", "port=220 irq=5 dma=1 card=6", 1);
    fontSet = new FontSet();
    const SoundSetupLayout l = soundSetupLayout();
    delete fontSet;
    fontSet = nullptr;
    auto at = [&](Box b) {
        return "click " + std::to_string(l.panel.x + b.x + b.w / 2) + " " + std::to_string(l.panel.y + b.y + b.h / 2) +
               "\n";
    };
    std::string script = "wait 1500\n" + at(l.okButton()) + "wait 1500\nkey Esc\nwait 1000\n" + at(l.row(Rate)) +
                         "wait 300\n";
    for (int i = 0; i < 6; ++i) script += "key Backspace\n";
    script += "text \"11025\"\nkey Enter\nwait 300\n" + at(l.okButton()) + "wait 1500\nkey Enter\nwait 500\n";
    ASSERT_TRUE(platform::loadInputScript(script));
    deviceStates.clear();
    platform::setYieldHook(noteDevice);
    const char* argv[] = {"tonecheck"};
    const int status = tonecheck::run(1, argv);
    platform::setYieldHook(nullptr);
    EXPECT_EQ(status, tonecheck::ExitNormal);
    EXPECT_EQ(deviceStates, (std::vector<std::pair<bool, uint32_t>>{{false, 0}, {true, 21000}, {false, 0}, {true, 11025}}));
    EXPECT_NE(session::readFile(dir_ / "sndsetup.dat").find("RATE=11025\r\n"), std::string::npos);
}

// An error that reaches the top is printed as the program's last word, after the display is
// down: here the game directory has no "install.dat", so no language file either.
TEST_F(TonecheckTest, AnErrorIsPrintedAsUntrapped) {
    std::filesystem::remove(dir_ / "install.dat");
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    const char* argv[] = {"tonecheck"};
    const int status = tonecheck::run(1, argv, out);
    std::string printed;
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;) printed += char(c);
    std::fclose(out);
    EXPECT_EQ(status, tonecheck::ExitFatalError);
    EXPECT_EQ(printed.rfind("Untrapped Error: ", 0), 0u) << printed;
    EXPECT_GT(printed.size(), sizeof "Untrapped Error: ");
    EXPECT_EQ(printed.back(), '\n');
    EXPECT_FALSE(graphicsSystem.started);
}

} // namespace
