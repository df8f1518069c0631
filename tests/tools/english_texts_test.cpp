// The game's own English texts: every text the program asks for is there, and texts that
// are used as formats take exactly the arguments their callers pass.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "framework/files/language.h"
#include "tools/kit/files/language_writer.h"

namespace {

std::map<int, std::string> englishTexts() {
    std::ifstream in(MRK_SOURCE_DIR "/data/texts/english.txt", std::ios::binary);
    std::stringstream source;
    source << in.rdbuf();
    return parseLanguageSource(source.str());
}

TEST(EnglishTexts, EveryUsedNumberHasAText) {
    const std::pair<int, int> used[] = {
        {0, 38},    {40, 44},   {46, 47},   {51, 91},   {96, 148},  {150, 154}, {156, 160},
        {162, 198}, {200, 275}, {278, 288}, {291, 292}, {294, 304}, {318, 346}, {350, 353}, {355, 356},
        {358, 364}, {366, 389},
    };
    auto texts = englishTexts();
    for (auto [first, last] : used)
        for (int n = first; n <= last; ++n) EXPECT_FALSE(texts[n].empty()) << "text " << n;
}

TEST(EnglishTexts, FormatsTakeTheirCallersArguments) {
    const std::map<int, const char*> formats = {
        {5, "%s"},    {6, "%s"},    {7, "%s"},     {29, "%ld"},   {32, "%ld"},  {35, "%ld"},
        {40, "%s"},   {163, "%d"},  {169, "%s"},   {172, "%s"},   {283, "%u%u"}, {303, "%s"},
        {304, "%s%s"}, {381, "%s%d"},
    };
    for (const auto& [number, text] : englishTexts()) {
        auto format = formats.find(number);
        EXPECT_TRUE(formatMatches(text.c_str(), format == formats.end() ? "" : format->second))
            << "text " << number << ": " << text;
    }
}

TEST(EnglishTexts, ButtonsAndFixedWording) {
    auto texts = englishTexts();
    EXPECT_EQ(texts[20], "OK");
    EXPECT_EQ(texts[108], "Cancel");
    EXPECT_EQ(texts[41], "Retry|Cancel");
    // The first four characters name the month.
    for (int n = 202; n <= 213; ++n) EXPECT_LE(texts[n].size(), 4u) << n;
}

TEST(EnglishTexts, BuildCompiledTheSource) {
    std::ifstream in(MRK_DATA_DIR "/dbdata/language.ENG", std::ios::binary);
    if (!in) GTEST_SKIP() << "the data tree has not been built";
    std::vector<uint8_t> built((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(built, buildLanguageFile(englishTexts()));
}

} // namespace
