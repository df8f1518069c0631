#include "framework/files/config_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/framework/work_dir_guard.h"

namespace {

std::string readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const char* name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

// Temporary files of the settings file left in the directory.
int temporaryFiles() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind("qfn.ini.tmp-", 0) == 0) ++n;
    return n;
}

std::string value(const ConfigFile& config, const char* key) {
    auto v = config.getValue(key);
    return v ? std::string(v.get()) : std::string("<null>");
}

class ConfigFileTest : public ::testing::Test {
protected:
    WorkDirGuard workDir_;
    ConfigFile config_{"qfn.ini"};
};

TEST_F(ConfigFileTest, ReadsKeysWithoutRegardToCase) {
    writeFile("qfn.ini",
              "; Sound=comment\n"
              "sound=on\r\n"
              "Sound=second\n"
              "Sound = On\n"
              "Phone\n"
              "Dial=ATDT \t \n"
              "\n"
              "Empty=\n");
    EXPECT_EQ(value(config_, "SOUND"), "on");  // the first line with the key
    EXPECT_EQ(value(config_, "Sound "), " On");  // no blanks cut around "="
    EXPECT_EQ(value(config_, "phone"), "");
    EXPECT_EQ(value(config_, "Dial"), "ATDT");
    EXPECT_EQ(value(config_, "Empty"), "");
    EXPECT_EQ(value(config_, "Music"), "<null>");
    EXPECT_EQ(value(config_, ""), "<null>");  // a blank line matches nothing
    EXPECT_EQ(value(config_, "; Sound"), "<null>");
}

TEST_F(ConfigFileTest, MissingFileReadsAsNothing) {
    EXPECT_EQ(value(config_, "Sound"), "<null>");
    EXPECT_TRUE(config_.getBool("Sound", true));
    int number = 7;
    EXPECT_FALSE(config_.getInt("Realism", number));
    EXPECT_EQ(number, 7);
}

TEST_F(ConfigFileTest, TypedReads) {
    writeFile("qfn.ini",
              "a=ON\nb=yes\nc=1\nd=Off\ne=NO\nf=0\ng=maybe\nh\n"
              "n1=42abc\nn2=-5\nn3= 3\nn4=007\nn5=99999999999999\n");
    struct BoolCase {
        const char* key;
        bool defaultValue;
        bool expected;
    };
    const BoolCase bools[] = {{"A", false, true},  {"b", false, true}, {"c", false, true},
                              {"d", true, false},  {"e", true, false}, {"f", true, false},
                              {"g", true, true},   {"g", false, false}, {"h", true, true},
                              {"missing", false, false}};
    for (const BoolCase& bc : bools)
        EXPECT_EQ(config_.getBool(bc.key, bc.defaultValue), bc.expected) << bc.key;

    struct IntCase {
        const char* key;
        bool found;
        int expected;
    };
    const IntCase ints[] = {{"n1", true, 42}, {"n2", false, -1}, {"n3", false, -1},
                            {"n4", true, 7},  {"n5", true, 2147483647}, {"h", false, -1}};
    for (const IntCase& ic : ints) {
        int number = -1;
        EXPECT_EQ(config_.getInt(ic.key, number), ic.found) << ic.key;
        EXPECT_EQ(number, ic.expected) << ic.key;
    }
}

TEST_F(ConfigFileTest, WriteReplacesEveryLineWithTheKeyAndNormalisesTheOthers) {
    writeFile("qfn.ini",
              ";  a comment, kept as it is  \n"
              "MUSIC=On\n"
              "Phone=\n"
              "Dial=ATDT   \n"
              "\n"
              "music=loud\n"
              "Sound = On\n");
    EXPECT_EQ(config_.setValue("Music", "Off"), 0);
    EXPECT_EQ(readFile("qfn.ini"),
              ";  a comment, kept as it is  \n"
              "Music=Off\n"
              "Phone\n"
              "Dial=ATDT\n"
              "\n"
              "Music=Off\n"
              "Sound = On\n");
    EXPECT_FALSE(std::ifstream("config.tmp").good());
    EXPECT_EQ(temporaryFiles(), 0);
}

TEST_F(ConfigFileTest, NewKeysAreAppendedAndANewFileGetsTheHeader) {
    EXPECT_EQ(config_.setBool("Sound", true), 0);
    EXPECT_EQ(config_.setInt("Realism", -12), 0);
    EXPECT_EQ(config_.setValue("Phone", ""), 0);
    EXPECT_EQ(config_.setValue("Init", nullptr), 0);
    EXPECT_EQ(config_.setBool("Sound", false), 0);
    EXPECT_EQ(readFile("qfn.ini"),
              "; Configuration File for \"Quillfen\"\n"
              "\n"
              "Sound=Off\n"
              "Realism=-12\n"
              "Phone\n"
              "Init\n");
}

TEST_F(ConfigFileTest, LongLinesStayWholeWhenTheFileIsRewritten) {
    std::string longValue(300, 'x');
    longValue[150] = '=';  // an "=" in the tail must not become a key of its own
    writeFile("qfn.ini", "Init=" + longValue + "\n" + std::string(200, ';') + "\n");
    EXPECT_EQ(value(config_, "Init"), longValue);
    EXPECT_EQ(config_.setValue("Sound", "On"), 0);
    EXPECT_EQ(readFile("qfn.ini"),
              "Init=" + longValue + "\n" + std::string(200, ';') + "\nSound=On\n");
    EXPECT_EQ(value(config_, std::string(longValue, 0, 150).c_str()), "<null>");
}

TEST_F(ConfigFileTest, CommentOnTheLastLineWithoutLineEndKeepsNewKeysApart) {
    writeFile("qfn.ini", "; last");
    EXPECT_EQ(config_.setValue("Music", "On"), 0);
    EXPECT_EQ(readFile("qfn.ini"), "; last\nMusic=On\n");
}

TEST_F(ConfigFileTest, ReadsSeeARewriteByAnotherObject) {
    writeFile("qfn.ini", "Music=On\n");
    EXPECT_EQ(value(config_, "Music"), "On");
    ConfigFile other("QFN.INI");  // DOS names match without regard to case
    EXPECT_EQ(other.setValue("Music", "Off"), 0);
    EXPECT_EQ(value(config_, "Music"), "Off");
}

TEST_F(ConfigFileTest, FailedTemporaryFileLeavesTheSettingsAlone) {
    writeFile("qfn.ini", "Music=On\n");
    // The temporary file cannot be written beyond 4 bytes.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limit = {}, saved = {};
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    limit.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const int error = config_.setValue("Music", "Off");
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(error, EFBIG);  // said to the caller, who tells the player
    EXPECT_EQ(readFile("qfn.ini"), "Music=On\n");
    EXPECT_EQ(temporaryFiles(), 0);
}

TEST_F(ConfigFileTest, LinesEndInALineFeedACarriageReturnOrBoth) {
    for (const char* end : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(end)));
        std::string e = end;
        writeFile("qfn.ini", "; settings" + e + "Music=Off" + e + e + "Phone=555" + e + "Sound=On");
        EXPECT_EQ(value(config_, "Music"), "Off");
        EXPECT_EQ(value(config_, "Phone"), "555");
        EXPECT_EQ(value(config_, "Sound"), "On");
        EXPECT_EQ(config_.setValue("Realism", "2"), 0);
        EXPECT_EQ(readFile("qfn.ini"), "; settings\nMusic=Off\n\nPhone=555\nSound=On\nRealism=2\n");
    }
}

TEST_F(ConfigFileTest, ALineThatIsNoSettingIsKeptAsItWas) {
    const std::string nul("Music=On\0Off=1\r\n", 16);
    writeFile("qfn.ini", nul + "Sound=Off\n");
    EXPECT_EQ(value(config_, "Music"), "<null>");  // neither "On" nor cut at the NUL
    EXPECT_EQ(value(config_, "Off"), "<null>");
    EXPECT_EQ(config_.setValue("Sound", "On"), 0);
    EXPECT_EQ(readFile("qfn.ini"), std::string("Music=On\0Off=1\nSound=On\n", 24));
}

TEST_F(ConfigFileTest, AStaleTemporaryFileOfAKilledWriterDoesNoHarmAndGoesAway) {
    writeFile("qfn.ini", "Music=On\n");
    writeFile("qfn.ini.tmp-a1b2c3", "Music=Garbage\n");
    ASSERT_EQ(::mkdir("config.tmp", 0755), 0);  // the name every writer once shared
    EXPECT_EQ(config_.setValue("Sound", "Off"), 0);
    EXPECT_EQ(readFile("qfn.ini"), "Music=On\nSound=Off\n");
    EXPECT_EQ(temporaryFiles(), 0);
}

std::string keyOf(int process, int round) {
    char key[32];
    snprintf(key, sizeof key, "P%d_%d", process, round);
    return key;
}

// Each process sets keys of its own, one a rewrite, and reads each back at once.
void rewriteInATightLoop(int process, int rounds) {
    ConfigFile config("qfn.ini");
    for (int i = 0; i < rounds; ++i) {
        std::string key = keyOf(process, i);
        if (config.setInt(key.c_str(), i) != 0) _exit(20 + process);
        int back = -1;
        if (!config.getInt(key.c_str(), back) || back != i) _exit(10 + process);
    }
    _exit(0);
}

TEST_F(ConfigFileTest, TwoProgramsRewritingTheFileInATightLoopLoseNoSetting) {
    constexpr int Programs = 2, Rounds = 150;
    pid_t children[Programs];
    for (int p = 0; p < Programs; ++p) {
        children[p] = fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) rewriteInATightLoop(p, Rounds);
    }
    for (int p = 0; p < Programs; ++p) {
        int status = -1;
        ASSERT_EQ(waitpid(children[p], &status, 0), children[p]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "program " << p << " status " << status;
    }
    for (int p = 0; p < Programs; ++p) {
        for (int i = 0; i < Rounds; ++i) {
            int back = -1;
            std::string key = keyOf(p, i);
            EXPECT_TRUE(config_.getInt(key.c_str(), back) && back == i) << key;
        }
    }
    EXPECT_EQ(temporaryFiles(), 0);
    // The last writer took its lock file with it.
    EXPECT_FALSE(std::filesystem::exists("qfn.ini.lock"));
}

} // namespace
