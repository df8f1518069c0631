// The game's own English texts: every text the program asks for is there, and texts that
// are used as formats take exactly the arguments their callers pass.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "framework/files/language.h"
#include "tools/kit/files/language_writer.h"
#include "data/texts/names.h"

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
        {358, 364}, {366, 393}, {420, 421}, {450, 453},
    };
    auto texts = englishTexts();
    for (auto [first, last] : used)
        for (int n = first; n <= last; ++n) EXPECT_FALSE(texts[n].empty()) << "text " << n;
}

TEST(EnglishTexts, FormatsTakeTheirCallersArguments) {
    const std::map<int, const char*> formats = {
        {texts::StateArmy, "%s"},       {texts::ConfederateForces, "%s"}, {texts::UnionForces, "%s"},
        {texts::YankeeLosses, "%ld"},   {texts::RebelLosses, "%ld"},      {texts::OwnLosses, "%ld"},
        {texts::MissingFile, "%s"},     {texts::UnitCount, "%d"},         {texts::PortFallen, "%s"},
        {texts::PortShelled, "%s"},     {texts::SampleRateQuestion, "%u%u"}, {texts::CannotLoad, "%s"},
        {texts::BuildCompleted, "%s%s"}, {texts::BuildQuestion, "%s%d"}, {texts::NoRailRoute, "%s"},
        {texts::TooBigForTrain, "%s"},  {texts::SaveFailed, "%s%s"},  {texts::NoLandingHere, "%s%s"},
        {texts::PeerCannotOpenFile, "%s"}, {texts::GeneralRetired, "%s"}, {texts::WorkFileFailed, "%s"},
        {texts::SettingNotKept, "%s"},
    };
    for (const auto& [number, text] : englishTexts()) {
        auto format = formats.find(number);
        EXPECT_TRUE(formatMatches(text.c_str(), format == formats.end() ? "" : format->second))
            << "text " << number << ": " << text;
    }
}

TEST(EnglishTexts, ButtonsAndFixedWording) {
    auto english = englishTexts();
    EXPECT_EQ(english[texts::Ok], "OK");
    EXPECT_EQ(english[texts::Cancel], "Cancel");
    EXPECT_EQ(english[texts::MissingFileButtons], "Retry|Cancel");
    // The first four characters name the month.
    for (int n = texts::MonthName; n < texts::MonthName + texts::MonthNameCount; ++n)
        EXPECT_LE(english[n].size(), 4u) << n;
}

TEST(EnglishTexts, BuildCompiledTheSource) {
    std::ifstream in(MRK_DATA_DIR "/dbdata/language.ENG", std::ios::binary);
    if (!in) GTEST_SKIP() << "the data tree has not been built";
    std::vector<uint8_t> built((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(built, buildLanguageFile(englishTexts()));
}

} // namespace
