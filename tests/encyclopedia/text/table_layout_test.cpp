// Tables in page text: columns from the code, rows and sub-headings, and the codes that would
// have divided by zero or drawn outside the area.
#include <gtest/gtest.h>

#include <string>

#include "encyclopedia/text/table_layout.h"
#include "tests/framework/toolkit_fixture.h"

namespace {

class TableTest : public toolkit_test::ToolkitTest {
protected:
    TableLayout lay(const std::string& text, int width, bool draw = true) {
        image_.resize(width, 200);
        Viewport view(&image_, Box());
        view.clear(0);
        return layoutTable(view, 1, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), 0, 0, draw);
    }
    int inkRight() const {
        int right = -1;
        for (int y = 0; y < image_.height; ++y)
            for (int x = 0; x < image_.width; ++x)
                if (image_.row(y)[x]) right = std::max(right, x);
        return right;
    }
    Image image_;
};

TEST_F(TableTest, ColumnsRowsAndSubHeadingsTakeRoomDownTheArea) {
    std::string one = "~x2A\nB~\n~c1 a ~c2 b\n~x tail";
    std::string three = "~x2A\nB~\n~c1 a ~c2 b\n~c1 c ~c2 d\n~sMore~\n~c1 e ~c2 f\n~x tail";
    TableLayout small = lay(one, 300);
    TableLayout big = lay(three, 300);
    EXPECT_EQ(one.substr(size_t(small.end)), " tail");
    EXPECT_EQ(three.substr(size_t(big.end)), " tail");
    EXPECT_GT(big.bottom, small.bottom + 3 * toolkit_test::GlyphHeight);
    // Measuring and drawing agree.
    EXPECT_EQ(lay(three, 300, false).bottom, big.bottom);
}

TEST_F(TableTest, CodesWithoutColumnsOrOutsideTheTableAreLeftOut) {
    EXPECT_EQ(tableColumns(reinterpret_cast<const uint8_t*>("~x0"), 3, 0), 0);
    EXPECT_EQ(tableColumns(reinterpret_cast<const uint8_t*>("~xa"), 3, 0), 0);
    // Columns 0 and 7 of a table of three lie outside it: nothing is drawn for them.
    TableLayout t = lay("~x3A\nB\nC~\n~c0 zzzzzzzzzz ~c7 zzzzzzzzzz\n~x", 300);
    EXPECT_LT(inkRight(), 300 * 3 / 4);
    EXPECT_GT(t.end, 0);
}

TEST_F(TableTest, HeaderCellsWithNoRoomStayOnOneLineClipped) {
    // Nine columns in 100 pixels: no cell width at all.
    std::string text = "~x9aaa bbb ccc ddd\nb\nc\nd\ne\nf\ng\nh\ni~\n~c9 x\n~x";
    TableLayout t = lay(text, 100);
    EXPECT_EQ(size_t(t.end), text.size());
    EXPECT_LT(t.bottom, 60);
}

} // namespace
