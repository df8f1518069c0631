#include "platform/host_paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace platform;

namespace {

class HostPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/mrk_paths_XXXXXX";
        root_ = mkdtemp(pattern);
        old_ = currentDirectory();
        ASSERT_EQ(chdir(root_.c_str()), 0);
        mkdir("art", 0755);
        mkdir("gamedata", 0755);
        touch("art/mice.SPR");
        touch("gamedata/Bull Run.btl");
        touch("gamedata/SHILOH.BTL");
        touch("gamedata/notes.txt");
        touch("gamedata/readme");
        touch("save1.sav");
    }
    void TearDown() override {
        ASSERT_EQ(chdir(old_.c_str()), 0);
        std::string cmd = "rm -rf '" + root_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    static void touch(const char* path) { fclose(fopen(path, "w")); }
    std::string root_, old_;
};

TEST_F(HostPathsTest, DosNamesFindFilesWithoutRegardToCase) {
    EXPECT_EQ(hostPath("ART\\Mice.spr"), "art/mice.SPR");
    EXPECT_TRUE(fileReadable("ART\\MICE.SPR"));
    EXPECT_FALSE(fileReadable("art"));   // a directory is not a readable file
    // Missing components stay as written, so new files get the program's name.
    EXPECT_EQ(hostPath("work\\workfile.tmp"), "work/workfile.tmp");
    EXPECT_EQ(hostPath("ART\\new.SPR"), "art/new.SPR");
    // An absolute directory with a DOS tail, as an install directory gives it.
    EXPECT_EQ(hostPath((root_ + "/\\ART\\MICE.SPR").c_str()), root_ + "/art/mice.SPR");
    EXPECT_EQ(hostPath("C:\\"), "/");
}

TEST_F(HostPathsTest, FileOperationsGoThroughTheMapping) {
    FILE* f = openFile("GAMEDATA\\NEW.DAT", "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_TRUE(fileExists("gamedata\\new.dat"));
    EXPECT_TRUE(renameFile("gamedata\\NEW.DAT", "GAMEDATA\\other.dat"));
    EXPECT_TRUE(fileExists("gamedata/OTHER.DAT"));
    EXPECT_TRUE(removeFile("GameData\\Other.Dat"));
    EXPECT_FALSE(fileExists("gamedata\\other.dat"));
    EXPECT_TRUE(makeDirectory("work"));
    EXPECT_FALSE(makeDirectory("WORK"));   // exists already
}

// A FIFO named as a file never holds the program: read, only a regular file is taken (one that
// nobody writes to would be waited on for ever); written, one that nobody reads is refused at once.
TEST_F(HostPathsTest, OnlyARegularFileIsReadAndNoOpenWaits) {
    ASSERT_EQ(mkfifo("gamedata/pipe.btl", 0644), 0);
    {
        // With a writer there, so that an open that takes the FIFO could not wait either.
        const int writer = open("gamedata/pipe.btl", O_RDWR | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        EXPECT_FALSE(fileReadable("GAMEDATA\\PIPE.BTL"));
        FILE* f = openFile("gamedata\\pipe.btl", "rb");
        EXPECT_EQ(f, nullptr);
        if (f) fclose(f);
        close(writer);
    }
    std::string why;
    EXPECT_EQ(openHostFile("gamedata/pipe.btl", O_RDONLY, &why), -1);
    EXPECT_EQ(why, "it is not a regular file");
    EXPECT_EQ(openHostFile("gamedata", O_RDONLY, &why), -1);
    EXPECT_EQ(why, "it is a directory");
    EXPECT_EQ(openHostStream("gamedata/pipe.btl", "a", &why), nullptr);
    EXPECT_EQ(why, "no program reads from it");
    EXPECT_EQ(openHostStream("nowhere/new.txt", "w", &why), nullptr);
    EXPECT_EQ(why, "No such file or directory");
    // A regular file opens as before, and blocks as usual once open.
    const int fd = openHostFile("save1.sav", O_RDONLY, &why);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    close(fd);
    FILE* appended = openHostStream("save1.sav", "a", &why);
    ASSERT_NE(appended, nullptr);
    fclose(appended);
}

TEST_F(HostPathsTest, WildcardListing) {
    auto names = [](const char* pattern) {
        std::string all;
        for (const DirEntry& e : listDirectory(pattern)) all += e.name + ";";
        return all;
    };
    EXPECT_EQ(names("gamedata\\*.btl"), "Bull Run.btl;SHILOH.BTL;");
    EXPECT_EQ(names("GAMEDATA\\*.*"), "Bull Run.btl;SHILOH.BTL;notes.txt;readme;");
    EXPECT_EQ(names("gamedata\\*"), "readme;");
    EXPECT_EQ(names("*.sav"), "save1.sav;");
    EXPECT_EQ(names("nowhere\\*.*"), "");
}

TEST_F(HostPathsTest, TheDataTreeIsFoundWhereThePlayerOrTheBuildPutIt) {
    mkdir("bin", 0755);
    mkdir("data", 0755);
    mkdir("named", 0755);
    touch("data/INSTALL.DAT");   // found without regard to case
    touch("named/install.dat");
    const std::string bin = root_ + "/bin";
    std::string looked;
    // Neither the current directory nor the program's own: the tree beside the program.
    EXPECT_EQ(findDataTree("install.dat", nullptr, bin, looked), bin + "/../data");
    EXPECT_EQ(findDataTree("install.dat", "", bin, looked), bin + "/../data");
    // A named directory is the only one tried.
    EXPECT_EQ(findDataTree("install.dat", (root_ + "/named").c_str(), bin, looked), root_ + "/named");
    EXPECT_EQ(findDataTree("install.dat", (root_ + "/art").c_str(), bin, looked), "");
    EXPECT_EQ(looked, root_ + "/art");
    // The current directory comes first, then the program's own.
    touch("bin/install.dat");
    EXPECT_EQ(findDataTree("install.dat", nullptr, bin, looked), bin);
    touch("install.dat");
    EXPECT_EQ(findDataTree("install.dat", nullptr, bin, looked), currentDirectory());
    // Nowhere: every place tried is listed.
    EXPECT_EQ(findDataTree("qfn.dat", nullptr, bin, looked), "");
    EXPECT_EQ(looked, currentDirectory() + ", " + bin + ", " + bin + "/../data");
}

TEST(WildcardTest, DosMatchingRules) {
    struct Case { const char* pattern; const char* name; bool match; };
    const Case cases[] = {
        {"*.sav", "GAME1.SAV", true},  {"*.sav", "game1.sv2", false}, {"*.sv?", "game1.sv2", true},
        {"game?.sav", "game.sav", true}, {"game?.sav", "game12.sav", false}, {"*.*", "noext", true},
        {"*", "noext", true},          {"*", "a.b", false},           {"a*.b*", "abc.bat", true},
        {"?", "", true},               {"ab", "abc", false},
    };
    for (const Case& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

} // namespace
