// Reading the encyclopedia's text files: a missing file and one too large say so and leave
// nothing read; a name too long for the message is cut, never overrun.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encyclopedia/text/notice.h"
#include "encyclopedia/text/text_file.h"
#include "tests/framework/data_dir_fixture.h"

namespace {

class TextFileTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        told().clear();
        setNoticeHook([](const char* text, const char*) {
            told().push_back(text);
            return 0;
        });
    }
    void TearDown() override {
        setNoticeHook(nullptr);
        DataDirTest::TearDown();
    }
    static std::vector<std::string>& told() {
        static std::vector<std::string> list;
        return list;
    }
};

TEST_F(TextFileTest, ReadsAWholeFileWithANulAfterIt) {
    write("dbdata/page.ENG", {'a', 'b', 'c'});
    TextFile f;
    f.open("dbdata\\page.ENG");
    f.read();
    EXPECT_FALSE(f.failed());
    EXPECT_EQ(f.size(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.text())), "abc");
    EXPECT_TRUE(told().empty());
}

TEST_F(TextFileTest, MissingTooLargeAndLongNamedFilesFailWithAMessage) {
    TextFile missing;
    missing.open("dbdata\\nothing.ENG");
    missing.read();
    EXPECT_TRUE(missing.failed());
    EXPECT_EQ(missing.size(), 0);
    EXPECT_EQ(missing.text()[0], 0);

    write("dbdata/big.ENG", std::vector<uint8_t>(TextFile::MaxSize + 1, 'x'));
    TextFile big;
    big.open("dbdata\\big.ENG");
    EXPECT_FALSE(big.failed());
    big.read();
    EXPECT_TRUE(big.failed());
    EXPECT_EQ(big.size(), 0);
    EXPECT_EQ(big.text()[0], 0);

    // A file of exactly the limit is read.
    write("dbdata/edge.ENG", std::vector<uint8_t>(TextFile::MaxSize, 'y'));
    TextFile edge;
    edge.open("dbdata\\edge.ENG");
    edge.read();
    EXPECT_FALSE(edge.failed());
    EXPECT_EQ(edge.size(), TextFile::MaxSize);

    TextFile longName;
    longName.open(("dbdata\\" + std::string(900, 'n')).c_str());
    EXPECT_TRUE(longName.failed());
    ASSERT_EQ(told().size(), 3u);
    EXPECT_EQ(told()[0], "File\r\rdbdata\\nothing.ENG\r\ris missing");
    EXPECT_EQ(told()[1], "File\r\rdbdata\\big.ENG\r\ris too large to read");
    EXPECT_LT(told()[2].size(), 500u);
    EXPECT_EQ(told()[2].rfind("File\r\rdbdata\\nnn", 0), 0u);
}

} // namespace
