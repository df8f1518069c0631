#include "framework/files/config_file.h"

#include <sys/stat.h>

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
    config_.setValue("Music", "Off");
    EXPECT_EQ(readFile("qfn.ini"),
              ";  a comment, kept as it is  \n"
              "Music=Off\n"
              "Phone\n"
              "Dial=ATDT\n"
              "\n"
              "Music=Off\n"
              "Sound = On\n");
    EXPECT_FALSE(std::ifstream("config.tmp").good());
}

TEST_F(ConfigFileTest, NewKeysAreAppendedAndANewFileGetsTheHeader) {
    config_.setBool("Sound", true);
    config_.setInt("Realism", -12);
    config_.setValue("Phone", "");
    config_.setValue("Init", nullptr);
    config_.setBool("Sound", false);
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
    config_.setValue("Sound", "On");
    EXPECT_EQ(readFile("qfn.ini"),
              "Init=" + longValue + "\n" + std::string(200, ';') + "\nSound=On\n");
    EXPECT_EQ(value(config_, std::string(longValue, 0, 150).c_str()), "<null>");
}

TEST_F(ConfigFileTest, CommentOnTheLastLineWithoutLineEndKeepsNewKeysApart) {
    writeFile("qfn.ini", "; last");
    config_.setValue("Music", "On");
    EXPECT_EQ(readFile("qfn.ini"), "; last\nMusic=On\n");
}

TEST_F(ConfigFileTest, ReadsSeeARewriteByAnotherObject) {
    writeFile("qfn.ini", "Music=On\n");
    EXPECT_EQ(value(config_, "Music"), "On");
    ConfigFile other("QFN.INI");  // DOS names match without regard to case
    other.setValue("Music", "Off");
    EXPECT_EQ(value(config_, "Music"), "Off");
}

TEST_F(ConfigFileTest, FailedTemporaryFileLeavesTheSettingsAlone) {
    writeFile("qfn.ini", "Music=On\n");
    ASSERT_EQ(::mkdir("config.tmp", 0755), 0);  // cannot be created as a file
    config_.setValue("Music", "Off");
    EXPECT_EQ(readFile("qfn.ini"), "Music=On\n");
}

} // namespace
