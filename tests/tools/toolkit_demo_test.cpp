// The toolkit as a player sees it: toolkit_demo runs headless on the real data tree, opens
// every box from an input script and leaves screenshots, which are read back and checked
// for where each box stands and that the screen under it comes back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/files/byte_order.h"
#include "tools/kit/files/install_writer.h"
#include "tools/kit/files/language_writer.h"
#include "tests/support/own_process.h"

// The demo runs as a child process.
RUN_EACH_TEST_IN_ITS_OWN_PROCESS();

namespace {

namespace fs = std::filesystem;

struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    bool ok() const { return width > 0; }
};

// Reads our own screenshots: 8-bit RGB, every row with filter 0.
Shot readPng(const std::string& path) {
    Shot shot;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 8) return shot;
    std::vector<uint8_t> packed;
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t length = bytes::be32(&file[at]);
        if (at + 12 + length > file.size()) return shot;
        std::string type(file.begin() + long(at) + 4, file.begin() + long(at) + 8);
        const uint8_t* data = &file[at + 8];
        if (type == "IHDR") {
            shot.width = int(bytes::be32(data));
            shot.height = int(bytes::be32(data + 4));
        } else if (type == "IDAT") {
            packed.insert(packed.end(), data, data + length);
        }
        at += 12 + length;
    }
    std::vector<uint8_t> raw(size_t(shot.height) * (size_t(shot.width) * 3 + 1));
    uLongf size = uLongf(raw.size());
    if (uncompress(raw.data(), &size, packed.data(), uLong(packed.size())) != Z_OK || size != raw.size()) {
        shot.width = 0;
        return shot;
    }
    for (int y = 0; y < shot.height; ++y) {
        const uint8_t* row = &raw[size_t(y) * (size_t(shot.width) * 3 + 1)];
        EXPECT_EQ(row[0], 0);
        shot.rgb.insert(shot.rgb.end(), row + 1, row + 1 + shot.width * 3);
    }
    return shot;
}

struct Area {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;   // right, bottom inclusive
    int pixels = 0;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Where two shots differ, leaving out the squares around the pointer's positions (its shape
// changes between passes).
Area difference(const Shot& a, const Shot& b, std::vector<std::pair<int, int>> pointers = {{600, 20}}) {
    Area d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            bool nearPointer = false;
            for (auto [px, py] : pointers) nearPointer |= x >= px - 40 && x < px + 40 && y >= py - 40 && y < py + 40;
            if (nearPointer) continue;
            size_t i = size_t(y * a.width + x) * 3;
            if (a.rgb[i] == b.rgb[i] && a.rgb[i + 1] == b.rgb[i + 1] && a.rgb[i + 2] == b.rgb[i + 2]) continue;
            ++d.pixels;
            d.left = std::min(d.left, x);
            d.top = std::min(d.top, y);
            d.right = std::max(d.right, x);
            d.bottom = std::max(d.bottom, y);
        }
    return d;
}

std::string selfDirectory() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = 0;
    return fs::path(path).parent_path().string();
}

TEST(ToolkitDemo, EveryBoxShowsWhereItShouldAndPutsTheScreenBack) {
    const std::string data = MRK_DATA_DIR;
    for (const char* needed : {"/art/system.SPR", "/art/mice.SPR", "/art/palette.lbm", "/art/f_urvi14.FNT"})
        if (!fs::exists(data + needed)) GTEST_SKIP() << "the data tree is not built: " << data << needed;
    const std::string demo = selfDirectory() + "/toolkit_demo";
    ASSERT_TRUE(fs::exists(demo)) << demo;

    std::string work = ::testing::TempDir() + "toolkit_demo_XXXXXX";
    ASSERT_NE(mkdtemp(work.data()), nullptr);
    ASSERT_TRUE(writeHostFile(work + "/install.dat", buildInstallFile(data)));
    for (const char* save : {"/BULLRUN.SAV", "/SHILOH.SAV", "/ANTIETAM.SAV"}) ASSERT_TRUE(writeHostFile(work + save, {}));
    // The pointer rests at (600, 20) in every shot, away from the boxes.
    const char* script =
        "wait 1500\nmove 600 20\nwait 100\nshot menu\n"
        "key 1\nwait 400\nshot message\nkey Enter\nwait 400\nshot after_message\n"
        "key 2\nwait 300\ntext \"12\"\nwait 200\nshot entry\nkey Esc\nwait 300\n"
        "key 3\nwait 500\nshot info\nwait 5000\nshot after_info\n"
        "key 4\nwait 300\nmove 320 240\nwait 100\nshot popup\nclick 320 240\nwait 300\nmove 600 20\nwait 100\n"
        "shot after_popup\n"
        "key 5\nwait 300\nshot form\nkey Esc\nwait 300\n"
        "move 320 240\nwait 50\nkey 6\nwait 300\nmove 600 20\nwait 100\nshot files\nkey Esc\nwait 300\n"
        "key 7\nwait 300\nshot scroll\nkey Enter\nwait 300\nshot after_all\nkey Esc\n";
    ASSERT_TRUE(writeHostFile(work + "/script.txt", std::vector<uint8_t>(script, script + strlen(script))));

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(work.c_str()) != 0) _exit(90);
        setenv("MRK_BACKEND", "headless", 1);
        setenv("MRK_SCRIPT", "script.txt", 1);
        setenv("MRK_SHOTS", work.c_str(), 1);
        setenv("MRK_SCRIPT_LIMIT", "5", 1);
        execl(demo.c_str(), demo.c_str(), (char*)nullptr);
        _exit(91);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    auto shot = [&](const char* name) {
        Shot s = readPng(work + "/" + name + ".png");
        EXPECT_TRUE(s.ok()) << name;
        return s;
    };
    Shot menu = shot("menu");
    ASSERT_TRUE(menu.ok());
    ASSERT_EQ(menu.width, 640);

    // Every box leaves the screen as it found it.
    for (const char* after : {"after_message", "after_info", "after_popup", "after_all"})
        EXPECT_EQ(difference(menu, shot(after)).pixels, 0) << after;

    // The message box and the information popup stand in the middle of the screen.
    for (const char* centred : {"message", "entry", "info"}) {
        Area d = difference(menu, shot(centred));
        EXPECT_GT(d.pixels, 1000) << centred;
        EXPECT_NEAR((d.left + d.right) / 2.0, 319.5, 1.0) << centred;
        EXPECT_NEAR((d.top + d.bottom) / 2.0, 239.5, 1.0) << centred;
    }
    // The popup menu is centred on the pointer, which stands in it.
    Area popup = difference(menu, shot("popup"), {{320, 240}, {600, 20}});
    EXPECT_NEAR((popup.left + popup.right) / 2.0, 319.5, 1.0);
    EXPECT_NEAR((popup.top + popup.bottom) / 2.0, 239.5, 1.0);
    // The file requester is the 296 x 186 box centred where the pointer was.
    Area files = difference(menu, shot("files"));
    EXPECT_EQ(files.left, 320 - 148);
    EXPECT_EQ(files.top, 240 - 93);
    EXPECT_EQ(files.width(), 296);
    EXPECT_EQ(files.height(), 186);
    // The form and the scroll scene show too.
    EXPECT_GT(difference(menu, shot("form")).pixels, 1000);
    EXPECT_GT(difference(menu, shot("scroll")).pixels, 1000);

    std::error_code ignored;
    fs::remove_all(work, ignored);
}

} // namespace
