#include "framework/files/language.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "framework/core/error.h"
#include "platform/host_paths.h"
#include "tests/framework/work_dir_guard.h"
#include "tools/kit/files/install_writer.h"
#include "tools/kit/files/language_writer.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class Language : public ::testing::Test {
protected:
    void SetUp() override {
        resetLanguageForTest();
        setDataFileRetryHook(nullptr);
    }
    void TearDown() override {
        setDataFileRetryHook(nullptr);
        resetLanguageForTest();
    }

    void writeTexts(const std::map<int, std::string>& texts, const std::string& code = "ENG") {
        fs::create_directories("dbdata");
        ASSERT_TRUE(writeHostFile("dbdata/language." + code, buildLanguageFile(texts)));
    }

    static std::map<int, std::string> numbered(int count) {
        std::map<int, std::string> texts;
        for (int i = 0; i < count; ++i) texts[i] = "text " + std::to_string(i);
        return texts;
    }

    WorkDirGuard dir_;
};

TEST_F(Language, ReadsTextsByNumber) {
    writeTexts({{0, "Cavalry Tactics"}, {5, "Army of %s"}, {7, "two\rlines"}});
    EXPECT_STREQ(getString(5), "Army of %s");
    EXPECT_STREQ(getString(0), "Cavalry Tactics");
    EXPECT_STREQ(getString(7), "two\rlines");
    EXPECT_STREQ(getString(3), "");  // a gap in the numbering
    EXPECT_STREQ(getString(8), "");  // equal to the count
    EXPECT_STREQ(getString(-1), "");
    EXPECT_STREQ(getString(32767), "");
}

TEST_F(Language, CacheKeepsTheLast32) {
    writeTexts(numbered(80));
    // 33 different texts: the first has been pushed out and is read again.
    for (int i = 0; i <= 32; ++i) getString(int16_t(i));
    EXPECT_EQ(languageTextReadsForTest(), 33u);
    EXPECT_STREQ(getString(0), "text 0");
    EXPECT_EQ(languageTextReadsForTest(), 34u);
    // ...whereas 31 more are still cached.
    for (int i = 2; i <= 32; ++i) getString(int16_t(i));
    EXPECT_EQ(languageTextReadsForTest(), 34u);
}

TEST_F(Language, TextUsedEveryOtherCallStaysCached) {
    writeTexts(numbered(80));
    for (int i = 1; i < 70; ++i) {
        EXPECT_STREQ(getString(0), "text 0");
        getString(int16_t(i));
    }
    EXPECT_EQ(languageTextReadsForTest(), 70u);
}

TEST_F(Language, TextStaysValidFor31Calls) {
    writeTexts(numbered(80));
    const char* kept = getString(40);
    for (int i = 0; i < 31; ++i) getString(int16_t(i));
    EXPECT_STREQ(kept, "text 40");
    // Hits reorder the ring but never free the text.
    const char* hit = getString(5);
    for (int i = 0; i < 31; ++i) getString(int16_t(i % 7));
    EXPECT_STREQ(hit, "text 5");
}

TEST_F(Language, PathsShareTheCacheButAreNeverTexts) {
    writeTexts(numbered(3));
    const char* path = pathInInstallDir("art\\mice.SPR");
    EXPECT_STREQ(path, "art\\mice.SPR");  // no install directory
    EXPECT_STREQ(getString(-1), "");
    EXPECT_STREQ(path, "art\\mice.SPR");
}

TEST_F(Language, InstallFileVariants) {
    const std::string longDir(150, 'd');
    struct Case {
        const char* name;
        std::string install;  // empty: no install.dat
        const char* directory;  // expected, null for none
        const char* code;
    } cases[] = {
        {"no file", "", nullptr, "ENG"},
        {"directory gets its backslash", "PATH=C:\\GAMES\r\n", "C:\\GAMES\\", "ENG"},
        {"backslash kept", "PATH=C:\\GAMES\\\r\n", "C:\\GAMES\\", "ENG"},
        {"empty directory", "PATH=\r\nLANGUAGE=GER\r\n", nullptr, "GER"},
        {"language line", "xxxxxD:\\QFN\rLANGUAGE=GER\r", "D:\\QFN\\", "GER"},
        {"any word of the right length", "12345X\rLxxxxxxx=FRA\r", "X\\", "FRA"},
        {"lower case passed over", "12345X\rLANGUAGE=g-E_R-M\r", "X\\", "ERM"},
        {"three letters at most", "12345X\rLANGUAGE=SPANISH\r", "X\\", "SPA"},
        {"a code of two capitals", "PATH=C:\\GAMES\r\nLANGUAGE=GR\r\n", "C:\\GAMES\\", "GR"},
        {"two capitals among others", "PATH=\r\nLANGUAGE=g-E_R\r\n", nullptr, "ER"},
        {"one capital at the end of the file", "12345X\rLANGUAGE=E", "X\\", "E"},
        {"no L after the directory", "12345X\r\nnothing here\r\n", "X\\", "ENG"},
        {"directory cut at 99", "12345" + longDir + "\r", nullptr, "ENG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLanguageForTest();
        platform::removeFile("install.dat");
        if (!c.install.empty()) {
            ASSERT_TRUE(writeHostFile("install.dat", bytesOf(c.install)));
        }
        writeTexts({{1, std::string("in ") + c.code}}, c.code);
        try {
            EXPECT_STREQ(getString(1), (std::string("in ") + c.code).c_str());
        } catch (const Error& e) {
            ADD_FAILURE() << e.message();
            continue;
        }
        EXPECT_TRUE(isLanguage(c.code));
        if (std::string(c.name) == "directory cut at 99") {
            ASSERT_NE(languageTable.installDirectory, nullptr);
            EXPECT_EQ(std::string(languageTable.installDirectory), longDir.substr(0, 99) + "\\");
        } else if (c.directory) {
            ASSERT_NE(languageTable.installDirectory, nullptr);
            EXPECT_STREQ(languageTable.installDirectory, c.directory);
        } else {
            EXPECT_EQ(languageTable.installDirectory, nullptr);
        }
    }
}

// A damaged file is reported by its own name, not as a missing file that it happens to name.
TEST_F(Language, DamagedInstallFileIsReportedByName) {
    const struct {
        const char* install;
        const char* what;
    } cases[] = {
        {"PAT", "it ends before its directory"},
        {"PATH=C:\\GAMES", "its directory line has no end"},
        {"12345X\rLANGUAGE=\rENG", "its language line names no language code"},
        {"12345X\rLANGUAGE=", "its language line names no language code"},
    };
    writeTexts({{1, "text"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.install);
        resetLanguageForTest();
        ASSERT_TRUE(writeHostFile("install.dat", bytesOf(c.install)));
        std::string expected = "install.dat (" + dir_.path() + "/install.dat) is damaged: " + c.what;
        try {
            getString(1);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.message()), expected);
        }
        EXPECT_EQ(languageTable.installDirectory, nullptr);
    }
}

TEST_F(Language, DamagedLanguageFileIsReportedByName) {
    const std::vector<uint8_t> whole = buildLanguageFile({{0, "Cavalry"}, {1, "Infantry"}, {2, "Artillery"}});
    std::vector<uint8_t> farOffset = whole;
    farOffset[2 + 4 * 1 + 3] = 0x40;  // text 1 at 1 GiB
    std::vector<uint8_t> longText = whole;
    longText[whole.size() - 10] = 0xFF;  // text 2's length runs past the end
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* what;
    } cases[] = {
        {"empty", {}, "it has no count of texts"},
        {"table cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + 9), "its table of texts is cut short"},
        {"last text cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 1), "text 2 lies outside the file"},
        {"offset beyond the end", farOffset, "text 1 lies outside the file"},
        {"length beyond the end", longText, "text 2 lies outside the file"},
    };
    fs::create_directories("dbdata");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetLanguageForTest();
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", c.bytes));
        std::string expected =
            "dbdata\\language.ENG (" + dir_.path() + "/dbdata/language.ENG) is damaged: " + c.what;
        try {
            getString(0);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.message()), expected);
        }
        EXPECT_STREQ(getString(0), "");  // reported once; afterwards nothing is read from it
    }
}

TEST_F(Language, InstallFileFromOurWriter) {
    ASSERT_TRUE(writeHostFile("install.dat", buildInstallFile("/opt/qfn", "GER")));
    writeTexts({{1, "Ja"}}, "GER");
    EXPECT_STREQ(getString(1), "Ja");
    EXPECT_STREQ(languageTable.installDirectory, "/opt/qfn\\");
    EXPECT_TRUE(isLanguage("ger"));
    EXPECT_STREQ(localizedFileName("dbdata\\ptr"), "dbdata\\ptr.GER");
}

class Lookup : public Language {
protected:
    void SetUp() override {
        Language::SetUp();
        install_ = dir_.path() + "/install";
        fs::create_directories(install_ + "/art");
        ASSERT_TRUE(writeHostFile("install.dat", buildInstallFile(install_)));
        writeTexts({{40, "Please insert the disk with %s"}, {41, "Again|Give up"}});
        ASSERT_TRUE(writeHostFile(install_ + "/art/only.SPR", bytesOf("install")));
        ASSERT_TRUE(writeHostFile(install_ + "/art/both.SPR", bytesOf("install")));
        fs::create_directories("art");
        ASSERT_TRUE(writeHostFile("art/both.SPR", bytesOf("current")));
    }

    static std::string contents(const char* name) {
        FILE* f = platform::openFile(name, "rb");
        if (!f) return "<missing>";
        char buffer[64] = {};
        size_t n = fread(buffer, 1, sizeof buffer - 1, f);
        fclose(f);
        return std::string(buffer, n);
    }

    std::string install_;
};

TEST_F(Lookup, CurrentDirectoryFirstThenInstallDirectory) {
    EXPECT_STREQ(resolveDataFile("art\\both.SPR"), "art\\both.SPR");
    EXPECT_EQ(contents(resolveDataFile("ART\\BOTH.spr")), "current");
    EXPECT_EQ(std::string(resolveDataFile("art\\only.SPR")), install_ + "\\art\\only.SPR");
    EXPECT_EQ(contents(resolveDataFile("art\\only.SPR")), "install");
    EXPECT_EQ(std::string(pathInInstallDir("art\\x.SPR")), install_ + "\\art\\x.SPR");
}

TEST_F(Lookup, OpenersGoThroughTheLookup) {
    FILE* f = fopenDataFile("art\\only.SPR", "rb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    std::fstream stream;
    EXPECT_TRUE(openDataFile(stream, "art\\only.SPR", std::ios::in | std::ios::binary));
    std::string word;
    stream >> word;
    EXPECT_EQ(word, "install");
    int handle = openDataFileHandle("art\\both.SPR", O_RDONLY);
    ASSERT_GE(handle, 0);
    char buffer[7];
    EXPECT_EQ(::read(handle, buffer, 7), 7);
    EXPECT_EQ(std::string(buffer, 7), "current");
    close(handle);
}

int retries = 0;

TEST_F(Lookup, MissingFileAsksUntilTheUserGivesUp) {
    retries = 0;
    // No message box yet: the question itself becomes the error.
    try {
        resolveDataFile("art\\gone.SPR");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.message(), "Please insert the disk with art\\gone.SPR");
    }

    // Retry: the file appears while the box is up.
    setDataFileRetryHook([](const char* message, const char* buttons) {
        EXPECT_STREQ(message, "Please insert the disk with art\\late.SPR");
        EXPECT_STREQ(buttons, "Again|Give up");
        if (++retries == 2) writeHostFile("art/late.SPR", bytesOf("late"));
        return 0;
    });
    EXPECT_STREQ(resolveDataFile("art\\late.SPR"), "art\\late.SPR");
    EXPECT_EQ(retries, 2);

    setDataFileRetryHook([](const char*, const char*) { return 1; });
    EXPECT_THROW(fopenDataFile("art\\gone.SPR", "rb"), Error);
}

TEST_F(Language, MissingLanguageFileGivesAClearError) {
    try {
        getString(5);
        FAIL() << "no error";
    } catch (const Error& e) {
        std::string message = e.message();
        EXPECT_NE(message.find("dbdata\\language.ENG"), std::string::npos) << message;
        EXPECT_NE(message.find("Unable to find the file"), std::string::npos) << message;
    }
    // Asked once; afterwards every text is empty.
    EXPECT_STREQ(getString(5), "");
}

TEST_F(Language, UncheckedFormatInTheFileIsNotUsed) {
    writeTexts({{40, "%s%s%n"}, {41, ""}});
    setDataFileRetryHook([](const char* message, const char* buttons) {
        EXPECT_STREQ(buttons, "Retry|Cancel");
        EXPECT_NE(std::string(message).find("Unable to find the file\rart\\x.SPR"), std::string::npos) << message;
        return 1;
    });
    EXPECT_THROW(resolveDataFile("art\\x.SPR"), Error);
}

TEST(LanguageFormat, MatchesByArgumentType) {
    struct Case {
        const char* text;
        const char* expected;
        bool ok;
    } cases[] = {
        {"Army of %s", "%s", true},
        {"%-20s and 100%%", "%s", true},
        {"no directive", "", true},
        {"%d:%02d", "%d:%d", true},
        {"%x %u %c", "%d%d%d", true},
        {"%hu", "%d", true},
        {"We lost %ld men.", "%ld", true},
        {"We lost %d men.", "%ld", false},
        {"%s", "%d", false},
        {"%s %s", "%s", false},
        {"%s", "%s %s", false},
        {"%n", "%n", false},
        {"%*d", "%d", false},
        {"%.*s", "%s", false},
        {"trailing %", "", false},
        {"%5.2f", "%f", true},
    };
    for (const Case& c : cases) EXPECT_EQ(formatMatches(c.text, c.expected), c.ok) << c.text << " / " << c.expected;
}

TEST(LanguageNumbers, OrdinalSuffix) {
    const std::pair<int, const char*> cases[] = {{0, "th"},   {1, "st"},   {2, "nd"},   {3, "rd"},   {4, "th"},
                                                 {10, "th"},  {11, "th"},  {12, "th"},  {13, "th"},  {19, "th"},
                                                 {21, "st"},  {22, "nd"},  {23, "rd"},  {104, "th"}, {111, "st"},
                                                 {112, "nd"}, {113, "rd"}, {-1, "th"},  {-3, "th"}};
    for (auto [n, suffix] : cases) EXPECT_STREQ(ordinalSuffix(n), suffix) << n;
}

TEST(LanguageNumbers, NumberText) {
    EXPECT_STREQ(numberText(0), "0");
    EXPECT_STREQ(numberText(4), "IV");
    EXPECT_STREQ(numberText(9), "IX");
    EXPECT_STREQ(numberText(14), "XIV");
    EXPECT_STREQ(numberText(18), "XVIII");
    EXPECT_STREQ(numberText(20), "XX");
    EXPECT_STREQ(numberText(21), "21st");
    EXPECT_STREQ(numberText(104), "104th");
    EXPECT_STREQ(numberText(111), "111st");
    EXPECT_STREQ(numberText(32767), "32767th");
}

TEST(LanguageNames, SetDefaultExtension) {
    struct Case {
        const char* name;
        const char* extension;
        bool force;
        const char* result;
    } cases[] = {
        {"art\\mice", ".SPR", false, "art\\mice.SPR"},
        {"art\\mice.SPR", ".LBM", false, "art\\mice.SPR"},
        {"art\\mice.SPR", ".LBM", true, "art\\mice.LBM"},
        {"dir.x\\name", ".FNT", false, "dir.x\\name.FNT"},
        {"C:name", ".FNT", false, "C:name.FNT"},
        {"C:name.a", ".FNT", true, "C:name.FNT"},
        {"/tmp/a.b/data\\art\\x", ".SPR", false, "/tmp/a.b/data\\art\\x.SPR"},
        {"plain", ".LBM", true, "plain.LBM"},
    };
    for (const Case& c : cases) {
        char out[64];
        setDefaultExtension(out, c.name, c.extension, c.force);
        EXPECT_STREQ(out, c.result) << c.name;
    }
    char inPlace[64] = "font2";
    setDefaultExtension(inPlace, nullptr, ".FNT", false);
    EXPECT_STREQ(inPlace, "font2.FNT");
}

} // namespace
