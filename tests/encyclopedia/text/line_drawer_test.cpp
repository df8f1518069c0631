// One justified line: how spare pixels spread over the blanks, lines that are not stretched,
// and the links a line records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "encyclopedia/text/line_drawer.h"
#include "encyclopedia/text/link_table.h"
#include "framework/graphics/font.h"
#include "tests/framework/toolkit_fixture.h"
#include "tools/kit/images/font_writer.h"

namespace {

TEST(SpreadBlanks, RemaindersOfEitherSignGoToTheFirstBlanks) {
    struct Case {
        int spare, blanks;
        std::vector<int> extras;
    } cases[] = {
        {10, 3, {4, 3, 3}},    {-10, 3, {-4, -3, -3}}, {11, 4, {3, 3, 3, 2}},
        {-1, 4, {-1, 0, 0, 0}}, {0, 2, {0, 0}},         {7, 7, {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.spare) + " over " + std::to_string(c.blanks));
        BlankSpread s = spreadBlanks(c.spare, c.blanks);
        int sum = 0;
        for (int i = 0; i < c.blanks; ++i) {
            EXPECT_EQ(s.extra(i), c.extras[size_t(i)]) << i;
            sum += s.extra(i);
        }
        EXPECT_EQ(sum, c.spare);
    }
    EXPECT_EQ(spreadBlanks(5, 0).extra(0), 0);
}

class LineDrawerTest : public toolkit_test::ToolkitTest {
protected:
    static constexpr int Width = 200;

    void SetUp() override {
        ToolkitTest::SetUp();
        image_.resize(Width, 12);
        view_ = Viewport(&image_, Box());
        view_.clear(0);
    }

    // Draws the line at the area's left; the rightmost ink column, -1 for none.
    int draw(std::string line) {
        TextStyle style(&view_, 1);
        style.setPen(Point(0, 0));
        target_.style = &style;
        target_.areaWidth = Width;
        target_.areaOnScreen = Point(40, 100);
        target_.state = &state_;
        target_.links = &links_;
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back(0);
        drawJustifiedLine(target_, buffer.data());
        int right = -1;
        for (int y = 0; y < image_.height; ++y)
            for (int x = 0; x < Width; ++x)
                if (image_.row(y)[x]) right = std::max(right, x);
        return right;
    }

    Image image_;
    Viewport view_;
    LineState state_;
    LinkTable links_;
    LineTarget target_;
};

TEST_F(LineDrawerTest, AFullLineReachesTheRightEdgeAndOthersStayLeft) {
    using toolkit_test::GlyphWidth;
    int natural = 8 * (GlyphWidth + 1) - 1;  // "aa bb cc" from x 0
    int right = draw("aa bb cc");
    EXPECT_GT(right, Width - 2 * (GlyphWidth + 1));
    EXPECT_LT(right, Width);
    view_.clear(0);
    EXPECT_EQ(draw("aa bb cc\r"), natural - 1);  // the end of a paragraph
    view_.clear(0);
    EXPECT_EQ(draw("aabbcc"), 6 * (GlyphWidth + 1) - 2);  // no blank to widen
}

TEST_F(LineDrawerTest, TheLastWordKeepsItsBlankWhenTheBlankIsNarrow) {
    using toolkit_test::GlyphWidth;
    // The game's page font has a blank of one pixel (two with its spacing).
    kit::FontSource narrow = toolkit_test::blockFont();
    narrow.glyphs[0].width = 1;
    narrow.glyphs[0].pixels.assign(size_t(toolkit_test::GlyphHeight), 0);
    ASSERT_TRUE(kit::saveFont("art/narrow.FNT", narrow));
    Font font("art\\narrow");
    // Lines whose spare leaves the last blank unstretched or nearly so; the last word's length.
    struct Case {
        const char* line;
        int lastWord;
    } cases[] = {{"aaaaaaaaaaaaa bbbbbbbbbbbbb cc", 2}, {"a b c d e f g h i j k l m n o p q r s t u v w", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        view_.clear(0);
        TextStyle style(&view_, 1);
        style.font = &font;
        style.setPen(Point(0, 0));
        target_.style = &style;
        target_.areaWidth = Width;
        target_.state = &state_;
        target_.links = &links_;
        std::string text = c.line;
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back(0);
        drawJustifiedLine(target_, buffer.data());
        int lastInk = -1;
        for (int x = 0; x < Width; ++x)
            if (image_.row(0)[x]) lastInk = x;
        ASSERT_GE(lastInk, 0);
        EXPECT_LT(lastInk, Width);
        // Glyphs are 6 columns of ink and one of spacing; a blank adds two more.
        int wordStart = lastInk - (c.lastWord * (GlyphWidth + 1) - 1) + 1;
        ASSERT_GE(wordStart, 3);
        EXPECT_EQ(image_.row(0)[wordStart - 1], 0);
        EXPECT_EQ(image_.row(0)[wordStart - 2], 0);
        EXPECT_EQ(image_.row(0)[wordStart - 3], 0) << "the last word runs into the one before";
    }
}

TEST_F(LineDrawerTest, LinksAreRecordedWithTheirPlaceAndWholeText) {
    std::string fifty(50, 'k');
    std::string sixty(60, 'q');
    draw("see @Lee@, @" + fifty + "@ and @" + sixty + "@\r");
    ASSERT_EQ(links_.count, 2);  // sixty characters are no link
    const LinkRecord& lee = links_.records[0];
    EXPECT_STREQ(lee.text, "Lee");
    EXPECT_EQ(lee.x, 40 + 4 * (toolkit_test::GlyphWidth + 1) - 1);
    EXPECT_EQ(lee.y, 101);
    EXPECT_EQ(lee.width, 3 * (toolkit_test::GlyphWidth + 1) + 2);
    EXPECT_EQ(lee.height, toolkit_test::GlyphHeight + 1);
    EXPECT_EQ(std::string(links_.records[1].text), fifty);
}

TEST_F(LineDrawerTest, BeyondTwentyEightLinksTheLastRecordIsTakenAgain) {
    std::string line;
    for (int i = 0; i < 31; ++i) line += "@L" + std::to_string(i) + "@";
    draw(line + "\r");
    EXPECT_EQ(links_.count, LinkTable::Capacity);
    EXPECT_STREQ(links_.records[LinkTable::Capacity - 1].text, "L30");
    EXPECT_STREQ(links_.records[LinkTable::Capacity - 2].text, "L26");
}

TEST_F(LineDrawerTest, EmptyAndBlankLinesDrawNothing) {
    for (const char* line : {"", " ", "  ", "\r", " \r", "@", "~", "~b"}) EXPECT_EQ(draw(line), -1) << line;
    EXPECT_EQ(links_.count, 0);  // a lone '@' names nothing
}

TEST_F(LineDrawerTest, BoldLastsUntilItsClosingMarkAcrossLines) {
    draw("~bGeneral Lee");
    EXPECT_TRUE(state_.bold);
    draw("led~, then\r");
    EXPECT_FALSE(state_.bold);
}

} // namespace
