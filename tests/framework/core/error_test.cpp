#include "framework/core/error.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "tests/framework/work_dir_guard.h"
#include "tests/support/file_size_limit.h"

namespace {

std::string readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const char* name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

bool isDigits(const std::string& text, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    return true;
}

bool isOneOf(const std::string& word, const char* const* words, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (word == words[i]) return true;
    return false;
}

// The time line as the C library's asctime writes it: "Sat Dec  5 09:04:07 2026".
bool isReportTime(const std::string& t) {
    static const char* const Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return t.size() == 24 && isOneOf(t.substr(0, 3), Days, 7) && t[3] == ' ' &&
           isOneOf(t.substr(4, 3), Months, 12) && t[7] == ' ' &&
           (t[8] == ' ' || isDigits(t, 8, 1)) && isDigits(t, 9, 1) && t[10] == ' ' &&
           isDigits(t, 11, 2) && t[13] == ':' && isDigits(t, 14, 2) && t[16] == ':' &&
           isDigits(t, 17, 2) && t[19] == ' ' && isDigits(t, 20, 4);
}

// Checks that `text` is exactly one report and returns its message.
::testing::AssertionResult isOneReport(const std::string& text, std::string& message) {
    const std::string head = "------------------------------------------\nGeneral Error Report\nat ";
    if (text.compare(0, head.size(), head) != 0) return ::testing::AssertionFailure() << "head: " << text;
    std::string rest = text.substr(head.size());
    if (rest.size() < 26 || !isReportTime(rest.substr(0, 24)) || rest.compare(24, 2, "\n\n") != 0)
        return ::testing::AssertionFailure() << "time line: " << text;
    message = rest.substr(26);
    if (message.empty() || message.back() != '\n' || message.find('\n') != message.size() - 1)
        return ::testing::AssertionFailure() << "message line: " << text;
    message.pop_back();
    return ::testing::AssertionSuccess();
}

class ErrorTest : public ::testing::Test {
protected:
    void SetUp() override { Error::resetReportedForTest(); }
    void TearDown() override { Error::resetReportedForTest(); }
    WorkDirGuard workDir_;
};

TEST_F(ErrorTest, FirstErrorOfTheRunIsReportedOnceInTheReportLayout) {
    EXPECT_FALSE(Error::reported());
    Error first = Error::format("Cannot open %s (%d)", "art\\mice.SPR", 2);
    Error second = Error::format("second");
    EXPECT_STREQ(first.message(), "Cannot open art\\mice.SPR (2)");
    EXPECT_STREQ(second.message(), "second");
    EXPECT_TRUE(Error::reported());

    std::string text = readFile("qfn.bug");
    std::string message;
    ASSERT_TRUE(isOneReport(text, message));
    EXPECT_EQ(message, "Cannot open art\\mice.SPR (2)");
}

// The stamp is the PC's clock: in a headless run, the fixed date running with virtual time.
TEST_F(ErrorTest, ReportIsStampedWithThePcsClock) {
    platform::resetHeadless();
    platform::advanceVirtualTime(3 * 1000000);
    Error::format("stamped");
    std::string text = readFile("qfn.bug");
    EXPECT_NE(text.find("\nat Thu Jun  1 09:30:03 1995\n"), std::string::npos) << text;
}

TEST_F(ErrorTest, ExistingReportFileIsAppendedTo) {
    const std::string earlier = "an earlier run\n";
    writeFile("qfn.bug", earlier);
    Error error;
    error.setMessage("appended");
    std::string text = readFile("qfn.bug");
    ASSERT_EQ(text.compare(0, earlier.size(), earlier), 0) << text;
    std::string message;
    ASSERT_TRUE(isOneReport(text.substr(earlier.size()), message));
    EXPECT_EQ(message, "appended");
}

// On a full disk the report is written whole or not at all: a report file it would make is
// not left empty, one that was there keeps what it held.
TEST_F(ErrorTest, AReportTheDiskCannotTakeLeavesTheFileAsItWas) {
    const std::string earlier = "an earlier run\n";
    for (bool there : {false, true}) {
        SCOPED_TRACE(there ? "a report file was there" : "no report file");
        Error::resetReportedForTest();
        std::remove("qfn.bug");
        if (there) writeFile("qfn.bug", earlier);
        {
            FileSizeLimit fullDisk(earlier.size() + 20);  // room for the report's first line only
            Error::format("lost");
        }
        EXPECT_TRUE(Error::reported());
        struct stat st;
        EXPECT_EQ(::stat("qfn.bug", &st) == 0, there);
        EXPECT_EQ(readFile("qfn.bug"), there ? earlier : "");
    }
}

TEST_F(ErrorTest, CarriageReturnsGainLineFeeds) {
    Error error = Error::format("line one\rline two\r%s\r", "three");
    EXPECT_STREQ(error.message(), "line one\r\nline two\r\nthree\r\n");
}

TEST_F(ErrorTest, FormattedTextIsCutAt499CharactersBeforeLineFeedsAreAdded) {
    // 300 characters, then a CR every 10: the CR at index 499 is the first one cut.
    std::string source(300, 'a');
    while (source.size() < 600) source += "bbbbbbbbb\r";
    Error error = Error::format("%s", source.c_str());
    std::string expected;
    for (char c : source.substr(0, 499)) {
        expected += c;
        if (c == '\r') expected += '\n';
    }
    ASSERT_NE(error.message(), nullptr);
    EXPECT_EQ(std::string(error.message()), expected);
    EXPECT_GT(expected.size(), 499u);  // the expansion itself is not cut
}

TEST_F(ErrorTest, UnopenableReportFileIsIgnored) {
    // A directory in the way of the report file.
    ASSERT_EQ(::mkdir("qfn.bug", 0755), 0);
    Error error = Error::format("still %s", "stored");
    EXPECT_STREQ(error.message(), "still stored");
    EXPECT_TRUE(Error::reported());
}

TEST_F(ErrorTest, ErrorWithoutMessageHasNullMessage) {
    Error error;
    EXPECT_EQ(error.message(), nullptr);
    EXPECT_FALSE(Error::reported());
}

TEST_F(ErrorTest, OutOfMemoryNeedsNoHeapAndIsReported) {
    Error error = Error::outOfMemory();
    EXPECT_STREQ(error.message(), "Out of Memory!");
    Error copy = error;
    EXPECT_EQ(copy.message(), error.message());
    std::string message;
    ASSERT_TRUE(isOneReport(readFile("qfn.bug"), message));
    EXPECT_EQ(message, "Out of Memory!");
}

} // namespace
