#include "framework/dialogs/file_requester.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/toolkit/label.h"
#include "framework/toolkit/text_entry.h"
#include "tests/framework/toolkit_fixture.h"
#include "tools/kit/files/install_writer.h"

using namespace toolkit_test;

namespace {

class FileRequesterTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        namespace fs = std::filesystem;
        install_ = dir_ + "/installed";
        fs::create_directories("gamedata/SUB.BTL");   // a directory is not listed
        fs::create_directories(install_ + "/gamedata");
        for (const char* f : {"gamedata/A.BTL", "gamedata/B.BTL", "gamedata/LONGNAME1.BTL", "gamedata/TWO.DOT.BTL",
                              "gamedata/X.TXT", "gamedata/Y.BTLX"})
            write(f, {});
        for (const char* f : {"/gamedata/B.BTL", "/gamedata/c.btl"}) write(install_ + f, {});
        ASSERT_TRUE(writeHostFile("install.dat", buildInstallFile(install_)));
        resetLanguageForTest();
    }

    void makeNames(int n) {
        for (int i = 0; i < n; ++i) {
            char name[32];
            snprintf(name, sizeof name, "gamedata/F%02d.BTL", i);
            write(name, {});
        }
    }

    static Widget* part(FileRequester& r, int i) { return static_cast<BackdropPanel*>(r.children[0])->children[i]; }
    static Point listRow(FileRequester& r, int row) {
        Point at = part(r, 5)->absolutePosition();
        return Point(at.x + 20, at.y + 2 + row * GlyphHeight + GlyphHeight / 2);
    }

    std::string install_;
};

std::vector<std::string> namesOf(const FileRequester& r) {
    std::vector<std::string> out;
    for (int i = 0; i < r.count; ++i) out.push_back(r.names[i]);
    return out;
}

TEST_F(FileRequesterTest, ListsBothDirectoriesMergedAndOnlyShortNames) {
    FileRequester r(nullptr, Point(320, 240), "gamedata\\*.btl", "Choose a battle", false);
    EXPECT_EQ(namesOf(r), (std::vector<std::string>{"A", "B", "c"}));
    EXPECT_STREQ(r.directory, "gamedata\\");
    EXPECT_STREQ(r.extension, ".btl");
    EXPECT_STREQ(r.name, "");
    EXPECT_EQ(r.rowsPerPage, 112 / GlyphHeight);
}

TEST_F(FileRequesterTest, ChoosingFromTheListFillsThePath) {
    char path[64] = "gamedata\\*.btl";
    movePointer(320, 240);
    // The box is centred on the pointer: the list's second row is B.
    int left = 320 - FileRequester::Width / 2, top = 240 - FileRequester::Height / 2;
    int rowY = top + 64 + 2 + GlyphHeight + GlyphHeight / 2;
    std::string script = "wait 20\nclick " + std::to_string(left + 30) + " " + std::to_string(rowY) +
                         "\nwait 20\nkey Enter\n";
    ASSERT_TRUE(platform::loadInputScript(script));
    EXPECT_EQ(runFileRequester(path, "Choose a battle", true), 0);
    EXPECT_STREQ(path, "gamedata\\B.btl");
}

TEST_F(FileRequesterTest, TypedNamesAreBoundedAndCapitalised) {
    FileRequester r(nullptr, Point(320, 240), "*.sav", "Save the game", false);
    r.drawNow();
    for (const char* k : {"m", "y", ".", "-", "g", "a", "m", "e", "_", "1", "2", "3"}) key(k);
    runFor(r, 20);
    EXPECT_STREQ(r.name, "MYGAME_1");
    // Esc leaves with Cancel even while typing.
    key("Esc");
    runFor(r, 3);
    EXPECT_TRUE(r.closing());
    EXPECT_EQ(r.result, -1);
}

TEST_F(FileRequesterTest, EmptyListShowsItsTextAndOkWithoutANameCancels) {
    char path[64] = "gamedata\\*.xyz";
    key("Enter");
    EXPECT_EQ(runFileRequester(path, "Nothing here", false), -1);
    EXPECT_STREQ(path, "gamedata\\*.xyz");

    FileRequester r(nullptr, Point(320, 240), "gamedata\\*.xyz", "Nothing here", false);
    int32_t start = -1, end = -1;
    r.thumbRange(start, end, 76);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 76);
    // A click on the empty list chooses nothing.
    EXPECT_FALSE(r.chooseRow(0));
}

TEST_F(FileRequesterTest, ScrollingIsLimitedToFullPages) {
    makeNames(20);   // 23 names with A, B and c; 14 rows a page
    FileRequester r(nullptr, Point(320, 240), "gamedata\\*.BTL", "Many", true);
    ASSERT_EQ(r.count, 23);
    ASSERT_EQ(r.rowsPerPage, 14);
    r.scrollBy(-1);
    EXPECT_EQ(r.topRow, 1);
    r.scrollBy(-2);
    EXPECT_EQ(r.topRow, 9);   // at most count - rows per page
    r.scrollBy(+1);
    EXPECT_EQ(r.topRow, 8);
    r.scrollBy(+2);
    EXPECT_EQ(r.topRow, 0);
    int32_t start = 0, end = 0;
    r.topRow = 9;
    r.thumbRange(start, end, 76);
    EXPECT_EQ(start, 9 * 76 / 23);
    EXPECT_EQ(end, start + 14 * 76 / 23);

    // The down arrow key scrolls; a click below the last name changes nothing.
    r.topRow = 0;
    r.drawNow();
    key("Down");
    r.step();
    EXPECT_EQ(r.topRow, 1);
    r.topRow = 9;
    Point last = listRow(r, 13);
    click(last.x, last.y);
    r.step();
    EXPECT_STREQ(r.name, "c");
}

TEST_F(FileRequesterTest, AShortListNeverScrolls) {
    FileRequester r(nullptr, Point(320, 240), "gamedata\\*.btl", "Few", true);
    r.scrollBy(-2);
    r.scrollBy(-1);
    EXPECT_EQ(r.topRow, 0);
    // A click below the last name changes nothing.
    r.drawNow();
    Point below = listRow(r, 4);
    click(below.x, below.y);
    r.step();
    EXPECT_STREQ(r.name, "");
}

TEST_F(FileRequesterTest, TheBoxStaysOnTheScreenAndPutsBackWhatItCovered) {
    std::vector<uint8_t> image = screenCopy();
    std::vector<uint8_t> display = displayCopy();
    {
        FileRequester r(nullptr, Point(630, 5), "gamedata\\*.btl", "Corner", false);
        EXPECT_EQ(r.savedPosition, Point(640 - FileRequester::Width, 0));
        r.drawNow();
        r.step();
        EXPECT_FALSE(image == screenCopy());
    }
    EXPECT_TRUE(image == screenCopy());
    EXPECT_TRUE(display == displayCopy());
}

TEST_F(FileRequesterTest, APathBufferTooSmallIsNotOverrun) {
    char path[16] = "gamedata\\*.btl";
    path[15] = 0;
    std::string script = "wait 20\nkey Z\nkey Z\nkey Z\nkey Z\nkey Z\nkey Z\nkey Enter\n";
    ASSERT_TRUE(platform::loadInputScript(script));
    EXPECT_EQ(runFileRequester(path, "Save", false, sizeof path), -1);
    EXPECT_STREQ(path, "");
}

TEST(SplitPatternTest, CutsEveryPartToItsField) {
    char drive[3], directory[133], name[9], extension[5];
    splitPattern("C:\\games\\war\\*.sv2", drive, directory, name, extension);
    EXPECT_STREQ(drive, "C:");
    EXPECT_STREQ(directory, "\\games\\war\\");
    EXPECT_STREQ(name, "*");
    EXPECT_STREQ(extension, ".sv2");
    std::string longDir(300, 'd');
    splitPattern((longDir + "\\averyverylongname.extension").c_str(), drive, directory, name, extension);
    EXPECT_EQ(strlen(directory), 132u);
    EXPECT_STREQ(name, "averyver");
    EXPECT_STREQ(extension, ".ext");
    splitPattern("*", drive, directory, name, extension);
    EXPECT_STREQ(directory, "");
    EXPECT_STREQ(name, "*");
    EXPECT_STREQ(extension, "");
}

} // namespace
