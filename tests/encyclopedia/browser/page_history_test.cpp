// The history of visited pages: ten deep, the oldest dropped first, and popped empty.
#include <gtest/gtest.h>

#include "encyclopedia/browser/page_history.h"

namespace {

DisplayStarts startsOf(int k) {
    DisplayStarts s{};
    for (int i = 0; i < DisplayStartCount; ++i) s[size_t(i)] = k * 1000 + i;
    return s;
}

TEST(PageHistory, KeepsTheLastTenAndPopsThemNewestFirst) {
    PageHistory h;
    for (int k = 0; k < 12; ++k) h.push(uint8_t('0' + k), uint8_t(k), uint32_t(k * 10), int16_t(k + 100), startsOf(k));
    EXPECT_EQ(h.depth(), PageHistory::Capacity);
    for (int k = 11; k >= 2; --k) {
        uint8_t letter = 0, index = 0;
        int16_t page = 0;
        DisplayStarts starts{};
        EXPECT_EQ(h.pop(letter, index, page, starts), uint32_t(k * 10));
        EXPECT_EQ(letter, '0' + k);
        EXPECT_EQ(index, k);
        EXPECT_EQ(page, k + 100);
        EXPECT_EQ(starts, startsOf(k));
    }
    EXPECT_EQ(h.depth(), 0);
}

TEST(PageHistory, PoppedEmptyGivesTheOldestEntryAgainAndStaysEmpty) {
    PageHistory h;
    h.push('4', 3, 77, 2, startsOf(5));
    uint8_t letter = 0, index = 0;
    int16_t page = 0;
    DisplayStarts starts{};
    h.pop(letter, index, page, starts);
    letter = 0;
    EXPECT_EQ(h.pop(letter, index, page, starts), 77u);
    EXPECT_EQ(letter, '4');
    EXPECT_EQ(h.depth(), 0);
    PageHistory fresh;
    EXPECT_EQ(fresh.pop(letter, index, page, starts), 0u);
    EXPECT_EQ(letter, 0);
    EXPECT_EQ(fresh.depth(), 0);
}

} // namespace
