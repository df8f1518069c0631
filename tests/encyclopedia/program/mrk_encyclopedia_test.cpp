// The encyclopedia in the game program: `mrk` run headless on the built data tree, with the
// fixture encyclopedia in its game directory (found there before the install directory), from
// the main menu and from the realism screen and back; and with no encyclopedia at all.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/error.h"
#include "framework/graphics/image.h"
#include "framework/media/lbm.h"
#include "tests/encyclopedia/fixture_tree.h"
#include "tests/programs/session_files.h"

namespace fs = std::filesystem;

namespace {

using namespace session;

struct Outcome {
    int status = -1;
    std::string output;
};

class MrkEncyclopedia : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
        dir_ = freshRunDirectory("mrk_encyclopedia");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        if (dir_.empty()) return;
        // The pictures go where MRK_ENCYCLOPEDIA_SHOTS names, to look at.
        if (const char* keep = getenv("MRK_ENCYCLOPEDIA_SHOTS"))
            for (const fs::directory_entry& e : fs::directory_iterator(dir_, ignored))
                if (e.path().extension() == ".png")
                    fs::copy_file(e.path(), fs::path(keep) / (std::string("mrk-") + e.path().filename().string()),
                                  fs::copy_options::overwrite_existing, ignored);
        fs::remove_all(dir_, ignored);
    }

    Outcome run(const std::string& script) {
        std::ofstream(dir_ / "script.txt") << script;
        std::string command = "cd '" + dir_.string() +
                              "' && env -u DISPLAY -u WAYLAND_DISPLAY MRK_BACKEND=headless MRK_SCRIPT=script.txt "
                              "MRK_SHOTS=. MRK_SCRIPT_LIMIT=30 MRK_COM1=none MRK_COM2=none MRK_IPX=none '" MRK_BIN_DIR
                              "/mrk' > stdout.txt 2> stderr.txt";
        Outcome r;
        int raw = std::system(command.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.output = readFile(dir_ / "stdout.txt");
        return r;
    }
    std::string shot(const std::string& name) { return readFile(dir_ / (name + ".png")); }

    // The share of the screen (in percent) shown in a colour of the fixture's palette.
    int share(const std::string& name, uint8_t index) {
        std::vector<uint8_t> rgb = screenPixels(shot(name));
        if (rgb.empty()) return -1;
        std::vector<uint8_t> palette = encyclopedia_test::fixturePalette();
        int n = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) {
            bool near = true;
            for (int c = 0; c < 3; ++c) near &= std::abs(int(rgb[i + size_t(c)]) - palette[size_t(index * 3 + c)]) <= 4;
            n += near;
        }
        return int(int64_t(n) * 100 / int64_t(rgb.size() / 3));
    }

    // The share of the screen's top 400 rows (in percent) showing a picture as its own palette
    // paints it.
    int shareOfPicture(const std::string& name, const char* lbm) {
        std::vector<uint8_t> rgb = screenPixels(shot(name));
        Image picture;
        uint8_t palette[768];
        // The reader takes names inside the game directory.
        fs::path was = fs::current_path();
        int read = -1;
        try {
            fs::current_path(MRK_DATA_DIR);
            read = loadLbm(lbm, &picture, palette, nullptr);
        } catch (const Error& e) {
            ADD_FAILURE() << (e.message() ? e.message() : lbm);
        }
        fs::current_path(was);
        if (rgb.size() != 640 * 480 * 3 || read != 0) return -1;
        if (picture.width != 640 || picture.height < 400) return -1;
        int top = 0;
        for (uint8_t v : palette) top = std::max(top, int(v));
        int n = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint8_t* c = palette + picture.pixels[y * 640 + x] * 3;
                const uint8_t* p = rgb.data() + (y * 640 + x) * 3;
                bool near = true;
                for (int k = 0; k < 3; ++k) near &= std::abs(int(p[k]) - (top < 64 ? c[k] * 255 / 63 : c[k])) <= 8;
                n += near;
            }
        return n * 100 / (640 * 400);
    }

    fs::path dir_;
};

// Where the pointer waits before a picture is taken: the same place every time.
const char* const Rest = "move 600 5\nwait 300\n";

TEST_F(MrkEncyclopedia, OpensFromTheMainMenuAndTheRealismScreenAndLeavesThemAsTheyWere) {
    ASSERT_TRUE(encyclopedia_test::writeFixtureTree(encyclopedia_test::fixtureSections(), dir_.string()));
    std::string script = std::string("wait 3000\n") + Rest + "shot menu\n" +
                         "click 190 420\nwait 4000\nshot contents\n"  // the Encyclopedia button
                         "click 180 60\nwait 3000\nshot list\n"       // the biographies
                         "move 110 136\nwait 300\nclick 110 136\nwait 3000\nshot biography\n"
                         "key Esc\nwait 4000\n" + Rest + "shot back\n" +
                         "click 578 317\nwait 1000\nkey Enter\nwait 3000\n" + Rest + "shot realism\n" +
                         "click 450 420\nwait 4000\nshot realism-contents\n"
                         "key Esc\nwait 4000\n" + Rest + "shot realism-back\n" +
                         "click 64 425\nwait 1000\nkey Enter\nwait 3000\n"   // leave the realism screen
                         "click 64 425\nwait 1000\nkey Enter\nwait 2000\n";  // quit
    Outcome r = run(script);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    for (const char* name : {"menu", "contents", "list", "biography", "back", "realism", "realism-contents", "realism-back"})
        ASSERT_FALSE(shot(name).empty()) << name;
    EXPECT_GT(share("contents", encyclopedia_test::backgroundColour("datamain")), 50);
    EXPECT_GT(share("list", encyclopedia_test::backgroundColour("biogslct")), 40);
    EXPECT_GT(share("biography", encyclopedia_test::backgroundColour("biogtext")), 30);
    EXPECT_GT(share("realism-contents", encyclopedia_test::backgroundColour("datamain")), 50);
    EXPECT_NE(shot("list"), shot("biography"));
    // Esc leaves the encyclopedia; the screen under it is drawn again as it was.
    EXPECT_TRUE(screenPixels(shot("menu")) == screenPixels(shot("back")));
    ScreenDifference d = compareScreens(shot("realism"), shot("realism-back"), ClockFace);
    EXPECT_EQ(d.elsewhere, 0);
}

// The data tree's own book, read by the game: the pages come from the install directory, and the
// pictures too once the tree holds them (until then from the fixture in the game directory).
TEST_F(MrkEncyclopedia, TheBuiltBookOpensAtItsBiographies) {
    if (!fs::exists(MRK_DATA_DIR "/dbdata/ptr.ENG")) GTEST_SKIP() << "the data tree has no encyclopedia";
    ASSERT_TRUE(encyclopedia_test::writeFixtureTree(encyclopedia_test::fixtureSections(), dir_.string()));
    for (const fs::directory_entry& e : fs::directory_iterator(dir_ / "dbdata")) {
        std::string name = e.path().filename().string();
        if (fs::exists(fs::path(MRK_DATA_DIR) / "dbdata" / name) && e.path().extension() != ".amf") fs::remove(e.path());
    }
    ASSERT_FALSE(fs::exists(dir_ / "dbdata/ptr.ENG"));
    Outcome r = run(std::string("wait 3000\n") + Rest + "shot menu\n" +
                    "click 190 420\nwait 4000\nshot contents\n"
                    "click 180 60\nwait 3000\nshot list\n"
                    "move 110 136\nwait 300\nclick 110 136\nwait 3000\nshot biography\n"
                    "key Esc\nwait 4000\n" + Rest + "shot back\n" +
                    "click 64 425\nwait 1000\nkey Enter\nwait 2000\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    for (const char* name : {"menu", "contents", "list", "biography", "back"}) ASSERT_FALSE(shot(name).empty()) << name;
    if (fs::exists(MRK_DATA_DIR "/dbdata/datamain.LBM")) {
        // The tree's own pictures: the contents page shows the painted background, and each
        // step shows a new page.
        EXPECT_GT(shareOfPicture("contents", "dbdata\\datamain"), 80);
        EXPECT_NE(screenPixels(shot("list")), screenPixels(shot("contents")));
        EXPECT_NE(screenPixels(shot("biography")), screenPixels(shot("list")));
    } else {
        EXPECT_GT(share("contents", encyclopedia_test::backgroundColour("datamain")), 50);
        // Fifty-three names in the list; a life of some hundreds of words on the page.
        EXPECT_GE(share("list", TextColour), 1);
        EXPECT_GE(share("biography", TextColour), 2);
    }
    EXPECT_TRUE(screenPixels(shot("menu")) == screenPixels(shot("back")));
}

// The book's text without its pictures: the first background is asked for like any missing
// data file, given up, said to be missing, and the main menu comes back as it was.
TEST_F(MrkEncyclopedia, WithoutItsPicturesItAsksForThemAndTheMenuComesBack) {
    if (!fs::exists(MRK_DATA_DIR "/dbdata/ptr.ENG")) GTEST_SKIP() << "the data tree has no encyclopedia";
    if (fs::exists(MRK_DATA_DIR "/dbdata/datamain.LBM")) GTEST_SKIP() << "the data tree has the pictures";
    Outcome r = run(std::string("wait 3000\n") + Rest + "shot menu\n" +
                    "click 190 420\nwait 1500\nshot retry\n"
                    "key Esc\nwait 1000\nshot missing\n"
                    "key Enter\nwait 3000\n" + Rest + "shot back\n" +
                    "click 64 425\nwait 1000\nkey Enter\nwait 2000\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    for (const char* name : {"menu", "retry", "missing", "back"}) ASSERT_FALSE(shot(name).empty()) << name;
    EXPECT_NE(screenPixels(shot("retry")), screenPixels(shot("menu")));
    EXPECT_NE(screenPixels(shot("missing")), screenPixels(shot("retry")));
    EXPECT_TRUE(screenPixels(shot("back")) == screenPixels(shot("menu")));
}

TEST_F(MrkEncyclopedia, WithoutAnIndexItSaysSoAndTheMenuComesBack) {
    if (fs::exists(MRK_DATA_DIR "/dbdata/ptr.ENG")) GTEST_SKIP() << "the data tree has an encyclopedia";
    Outcome r = run(std::string("wait 3000\n") + Rest + "shot menu\n" +
                "click 190 420\nwait 1500\nshot retry\n"       // the data file is asked for
                "key Esc\nwait 1000\nshot missing\n"             // given up: "File ... is missing"
                "key Enter\nwait 1000\nshot unavailable\n"       // "Text file currently unavailable"
                "key Enter\nwait 3000\n" + Rest + "shot back\n" +
                "click 64 425\nwait 1000\nkey Enter\nwait 2000\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    std::string menu = shot("menu");
    ASSERT_FALSE(menu.empty());
    for (const char* name : {"retry", "missing", "unavailable"}) {
        ASSERT_FALSE(shot(name).empty()) << name;
        EXPECT_NE(screenPixels(shot(name)), screenPixels(menu)) << name;
    }
    EXPECT_NE(screenPixels(shot("missing")), screenPixels(shot("unavailable")));
    EXPECT_TRUE(screenPixels(shot("back")) == screenPixels(menu));
}

} // namespace
