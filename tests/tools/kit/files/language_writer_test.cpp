#include "tools/kit/files/language_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/files/byte_order.h"
#include "tools/kit/files/install_writer.h"

namespace {

TEST(LanguageSource, EntriesContinuationsAndEscapes) {
    auto texts = parseLanguageSource(
        "# comment\n"
        "\n"
        "40: Unable to find\n"
        "| %s\n"
        "|\n"
        "|  indented\n"
        "7: a\\rb\\sc\\\\d\\x01e\r\n"
        "12: \\s(chosen)\n"
        "13:\n");
    EXPECT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[40], "Unable to find\r%s\r\r indented");
    EXPECT_EQ(texts[7], "a\rb c\\d\x01" "e");
    EXPECT_EQ(texts[12], " (chosen)");
    EXPECT_EQ(texts[13], "");
}

TEST(LanguageSource, FaultsNameTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"1: a\n1: b\n", "line 2"},
        {"| orphan\n", "line 1"},
        {"x: y\n", "line 1"},
        {"1: ok\nno colon\n", "line 2"},
        {"1: bad \\q escape\n", "line 1"},
        {"1: \\x4\n", "line 1"},
        {"1: caf\xc3\xa9\n", "line 1"},
        {"99999: big\n", "line 1"},
        {"1: ends in \\", "line 1"},
    };
    for (auto [source, where] : cases) {
        try {
            parseLanguageSource(source);
            ADD_FAILURE() << "accepted: " << source;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        }
    }
}

TEST(LanguageFile, Layout) {
    std::vector<uint8_t> file = buildLanguageFile({{0, "A"}, {3, "xyz"}});
    ASSERT_GE(file.size(), 18u);
    EXPECT_EQ(bytes::le16(file.data()), 4);
    auto textAt = [&](int n) {
        uint32_t offset = bytes::le32(&file[2 + 4 * size_t(n)]);
        uint16_t length = bytes::le16(&file[offset]);
        return std::string(file.begin() + offset + 2, file.begin() + offset + 2 + length);
    };
    EXPECT_EQ(textAt(0), "A");
    EXPECT_EQ(textAt(1), "");
    EXPECT_EQ(textAt(2), "");
    EXPECT_EQ(textAt(3), "xyz");
    EXPECT_EQ(buildLanguageFile({}), (std::vector<uint8_t>{0, 0}));
}

TEST(InstallFile, Layout) {
    std::vector<uint8_t> file = buildInstallFile("/srv/qfn/data", "ENG");
    EXPECT_EQ(std::string(file.begin(), file.end()), "PATH=/srv/qfn/data\\\r\nLANGUAGE=ENG\r\n");
    EXPECT_THROW(buildInstallFile(std::string(120, 'a')), std::runtime_error);
    EXPECT_THROW(buildInstallFile("/x", "eng"), std::runtime_error);
    EXPECT_THROW(buildInstallFile("/x", "ENGL"), std::runtime_error);
    EXPECT_NO_THROW(buildInstallFile("", "GER"));
}

} // namespace
