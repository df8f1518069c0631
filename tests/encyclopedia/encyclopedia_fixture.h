// The fixture encyclopedia (fixture_tree.h) in a fresh data directory, on top of the toolkit's
// started graphics, with the game options of a one-player game and a sound card whose output
// the tests can read. Message boxes are recorded instead of shown.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "encyclopedia/browser/encyclopedia_browser.h"
#include "encyclopedia/text/notice.h"
#include "framework/sound/music_jukebox.h"
#include "framework/sound/sound_system.h"
#include "platform/devices/sound_device.h"
#include "shell/options/game_options.h"
#include "tests/framework/toolkit_fixture.h"
#include "tests/encyclopedia/fixture_tree.h"

namespace encyclopedia_test {

class EncyclopediaTest : public toolkit_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(fixtureTexts())));
        resetLanguageForTest();
        ASSERT_TRUE(writeFixtureTree());
        options_ = new GameOptions;
        gameOptions = options_;
        // A card whose output can be read back, for the songs.
        write("sndsetup.dat", bytesOf("[SoundCard]\nID=6\nSTEREO=1\nSAMPLESIZE=2\nMINRATE=5000\nMAXRATE=44100\nRATE=22050\n"));
        soundSystem.start();
        options_->jukebox = new MusicJukebox;
        notices().clear();
        setNoticeHook([](const char* text, const char* buttons) {
            notices().push_back(std::string(text) + "/" + buttons);
            return 0;
        });
    }
    void TearDown() override {
        setNoticeHook(nullptr);
        gameOptions = nullptr;
        delete options_;
        soundSystem.stop();
        ToolkitTest::TearDown();
    }

    static std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
    static std::vector<std::string>& notices() {
        static std::vector<std::string> list;
        return list;
    }

    // Where two screens differ: "x0,y0-x1,y1 (n pixels)", or "none".
    static std::string difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int x0 = 640, y0 = 480, x1 = -1, y1 = -1, n = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                size_t i = size_t(y * 640 + x);
                if (i >= a.size() || i >= b.size() || a[i] == b[i]) continue;
                ++n;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        if (!n) return "none";
        return std::to_string(x0) + "," + std::to_string(y0) + "-" + std::to_string(x1) + "," + std::to_string(y1) +
               " (" + std::to_string(n) + " pixels)";
    }

    // How many pixels of the box hold the colour.
    static int count(Box b, uint8_t colour) {
        int n = 0;
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) n += pixel(x, y) == colour;
        return n;
    }
    // Text ink in a box: the text colour or the link colour.
    static int ink(Box b) { return count(b, TextColour) + count(b, LinkColour); }
    // The control is stippled grey (two of every three pixels).
    static bool greyed(int control) {
        Box b = controlBox(control);
        return count(b, GreyColour) * 3 >= b.w * b.h * 2 - b.w - b.h;
    }
    // The colour at the middle of a control's box: its icon's, unless greyed there.
    static uint8_t iconAt(int control) {
        Box b = controlBox(control);
        return pixel(b.x + b.w / 2, b.y + b.h / 2);
    }

    // A browser opened on the contents page, as the Encyclopedia button opens it.
    void open(EncyclopediaBrowser& b) {
        b.init();
        ASSERT_EQ(b.running, 1);
        ASSERT_EQ(b.failed, 0);
        b.blitArea0();
    }
    // Acts on a choice and shows area 0, as a pass of the loop would.
    static void choose(EncyclopediaBrowser& b, uint8_t c) {
        b.act(c);
        b.blitArea0();
    }
    // Chooses a row of a list page (column 1-based) as a click on a highlighted title would.
    static void chooseRow(EncyclopediaBrowser& b, int column, int row) {
        ASSERT_TRUE(b.list);
        b.list->hover(Point(2, b.list->titleTop(column, row) + 2), column, false);
        ASSERT_EQ(b.list->highlighted(column), row);
        choose(b, uint8_t(b.hotSpotCount + column - 1));
    }
    // Follows the page's link with that text.
    static void followLinkNamed(EncyclopediaBrowser& b, const std::string& text) {
        for (int i = 0; i < b.links.count; ++i)
            if (text == b.links.records[size_t(i)].text) {
                choose(b, uint8_t(b.hotSpotCount + i));
                return;
            }
        ADD_FAILURE() << "no link " << text;
    }

    GameOptions* options_ = nullptr;
};

} // namespace encyclopedia_test
