// Every text the campaign's screens draw, measured in the game's own fonts against the box it is
// drawn in: a text wider than its box is cut off at the edge ("Ploddin").
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/texts/names.h"
#include "framework/graphics/font.h"
#include "tests/tools/data_tree_fixture.h"
#include "tools/kit/files/language_writer.h"

namespace {

std::map<int, std::string> englishTexts() {
    std::ifstream in(MRK_SOURCE_DIR "/data/texts/english.txt", std::ios::binary);
    std::stringstream source;
    source << in.rdbuf();
    return parseLanguageSource(source.str());
}

// Where a text is drawn: its font and the room it has. A box with wrap holds the text broken
// at spaces in as many lines as its height takes; without, the text must fit on its lines.
struct DrawnIn {
    const char* where;
    int font;
    int width, height;
    bool wrap;
};

// Lines of a text as TextStyle breaks them at the box's width (a word longer than the width
// stands alone and is cut, which counts as not fitting).
bool fits(const Font& font, const std::string& text, const DrawnIn& box, std::string& why) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r' || c == '|') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    int count = 0;
    for (const std::string& l : lines) {
        if (!box.wrap) {
            ++count;
            if (font.textWidth(l.c_str()) > box.width) {
                why = "\"" + l + "\" is " + std::to_string(font.textWidth(l.c_str())) + " wide";
                return false;
            }
            continue;
        }
        std::istringstream words(l);
        std::string word, current;
        int here = 1;
        while (words >> word) {
            if (font.textWidth(word.c_str()) > box.width) {
                why = "the word \"" + word + "\" is " + std::to_string(font.textWidth(word.c_str())) + " wide";
                return false;
            }
            const std::string longer = current.empty() ? word : current + " " + word;
            if (font.textWidth(longer.c_str()) > box.width) {
                ++here;
                current = word;
            } else {
                current = longer;
            }
        }
        count += here;
    }
    const int height = font.height * count + (count - 1);
    if (height > box.height) {
        why = std::to_string(count) + " lines are " + std::to_string(height) + " high";
        return false;
    }
    return true;
}

class CampaignTextFit : public DataTreeTest {
protected:
    CampaignTextFit() : DataTreeTest({"install.dat", "dbdata/language.ENG"}) {}
    void SetUp() override {
        DataTreeTest::SetUp();
        if (IsSkipped()) return;
        fonts_ = std::make_unique<FontSet>();
        texts_ = englishTexts();
    }
    const Font& font(int n) const { return *fonts_->font(n); }
    std::string text(int n) const {
        auto t = texts_.find(n);
        return t == texts_.end() ? std::string() : t->second;
    }
    void expectFit(const DrawnIn& box, const std::vector<std::string>& shown) {
        for (const std::string& s : shown) {
            std::string why;
            EXPECT_TRUE(fits(font(box.font), s, box, why)) << box.where << ": " << why;
        }
    }
    std::vector<std::string> run(int first, int count, const std::string& before = "", const std::string& after = "") {
        std::vector<std::string> out;
        for (int n = first; n < first + count; ++n) out.push_back(before + text(n) + after);
        return out;
    }

    std::unique_ptr<FontSet> fonts_;
    std::map<int, std::string> texts_;
};

TEST_F(CampaignTextFit, TheUnitPanelsWordsFitTheirBoxes) {
    // The heading's second line: the arm and the level word, font 5 in 120 x 56.
    std::vector<std::string> arms;
    for (int arm = 0; arm < texts::ArmWordCount; ++arm)
        for (int level = 0; level < texts::LevelWordCount; ++level)
            arms.push_back(text(texts::ArmWord + arm) + " " + text(texts::LevelWord + level));
    expectFit({"unit panel heading", 5, 120, 56, false}, arms);
    expectFit({"unit panel commander", 5, 122, 32, true},
              {text(texts::CommandedBy) + "\rMaj. Gen. Ambrose Everett Burnside", text(texts::NoCommander)});
    // The order in words: one line of font 5 across the panel.
    expectFit({"unit panel order", 5, 122, 28, false}, run(texts::OrderWord, texts::OrderWordCount));
    expectFit({"unit panel order", 5, 122, 28, false}, run(texts::Journey, texts::JourneyCount));
    // The gauges' captions, font 0 from one pixel into bars 99 wide.
    for (auto [first, count] : {std::pair{int(texts::MoraleWord), int(texts::MoraleWordCount)},
                                {int(texts::FatigueWord), int(texts::FatigueWordCount)},
                                {int(texts::SupplyWord), int(texts::SupplyWordCount)}})
        expectFit({"unit panel gauge", 0, 98, 7, false}, run(first, count));
}

TEST_F(CampaignTextFit, TheOrganisationScreensLineFitsItsWords) {
    // Gauges of 145 across a line of 630: the right-hand column, from 494, keeps 136 of them.
    for (auto [first, count] : {std::pair{int(texts::MoraleWord), int(texts::MoraleWordCount)},
                                {int(texts::FatigueWord), int(texts::FatigueWordCount)},
                                {int(texts::SupplyWord), int(texts::SupplyWordCount)},
                                {int(texts::QualityWord), int(texts::QualityWordCount)},
                                {int(texts::Rating1Word), int(texts::Rating1WordCount)},
                                {int(texts::Rating2Word), int(texts::Rating2WordCount)},
                                {int(texts::Rating3Word), int(texts::Rating3WordCount)}})
        expectFit({"information line gauge", 0, 135, 8, false}, run(first, count));
    std::vector<std::string> orders = run(texts::OrderWord, texts::OrderWordCount, text(texts::OrdersLabel) + ": ");
    for (const std::string& s : run(texts::Journey, texts::JourneyCount, text(texts::OrdersLabel) + ": ")) orders.push_back(s);
    orders.push_back(text(texts::TopCommand));
    expectFit({"information line orders", 1, 315, 10, false}, orders);
    expectFit({"information line hint", 6, 630, 38, false}, {text(texts::TreeArrowHint), text(texts::AddSlotHint)});
}

TEST_F(CampaignTextFit, EveryHintFitsTheStatusBar) {
    // The status bar is a text panel of 518 x 22 in font 6, one line.
    const DrawnIn bar{"status bar", 6, 518, 22, false};
    expectFit(bar, {text(texts::EndNightHint), text(texts::ModeHint), text(texts::OrganisationHint),
                    text(texts::ZoomInHint), text(texts::WholeMapHint), text(texts::SaveGame), text(texts::ExitHint),
                    text(texts::OptionsHint), text(texts::Cancel)});
    expectFit(bar, run(texts::OrderTypeHint, texts::OrderTypeHintCount, "", text(texts::ChosenMark)));
    expectFit(bar, run(texts::TransportHint, texts::TransportHintCount));
    expectFit(bar, run(texts::ShipClassHint, texts::ShipClassHintCount, "", text(texts::NoShipsHere)));
    expectFit(bar, run(texts::BuildKindHint, texts::BuildKindHintCount));
    expectFit(bar, run(texts::BuildGroupHint, texts::BuildGroupHintCount));
}

TEST_F(CampaignTextFit, TheClocksDateFitsItsPlate) {
    // "%d %s %02d" with the widest day and year; the month's first four characters.
    std::vector<std::string> dates;
    for (int m = 0; m < texts::MonthNameCount; ++m)
        for (const char* day : {"28", "30", "31"}) dates.push_back(std::string(day) + " " + text(texts::MonthName + m).substr(0, 4) + " 65");
    expectFit({"clock date", 0, 45, 6, false}, dates);
}

} // namespace
