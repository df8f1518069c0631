// The page index as the browser reads it, written by the data kit: link search, page headers,
// page counts and link targets, and indexes cut short or with record bytes in their numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encyclopedia/pages/page_index.h"
#include "tools/kit/encyclopedia/page_index_writer.h"

namespace {

std::vector<uint8_t> sampleIndex() {
    kit::PageIndexWriter w;
    w.section('2', "Biographies");
    w.page("Robert Lee", '2', 100, 7);
    w.page("grant", '2', 200, 8);
    w.page("Sherman", '2', 300, 9, "Uncle Billy");
    w.page("Stonewall Jackson", '2', 400);
    w.text("free words between the sections");
    w.section('4', "Battles");
    w.page("Bull Run", '4', 50);
    w.page("Gone", '4', 0x1234);
    w.section('8', "The Year 1863");
    w.page("Gettysburg", '8', 10);
    return w.bytes();
}

TEST(FindLinkTarget, MatchesCaseAsTheIndexWantsAndOnlyWholeKeywordEnds) {
    std::vector<uint8_t> index = sampleIndex();
    struct Case {
        const char* word;
        bool found;
        int page;  // in its section, when found
    } cases[] = {
        {"Robert Lee", true, 1},
        {"robert lee", true, 1},   // a capital in the index matches the small letter
        {"ROBERT LEE", true, 1},   // after the first letter either case matches
        {"grant", true, 2},
        {"Grant", false, 0},       // a capital in the link finds only that capital
        {"Robert", false, 0},      // the keyword goes on after it
        {"Uncle Billy", true, 3},  // the second keyword of a doubled '~'
        {"Sherman", true, 3},
        {"Jackson", true, 4},      // the end of a keyword is enough
        {"Biographies", true, 0},  // a section title opens page 0
        {"Gettysburg", true, 1},
        {"Lee!", false, 0},        // only letters match across case
        {"", false, 0},
    };
    PageIndex parsed;
    parsed.parse(index.data(), int32_t(index.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        int32_t at = findLinkTarget(index.data(), int32_t(index.size()), c.word);
        EXPECT_EQ(at >= 0, c.found);
        if (at < 0) continue;
        uint8_t letter = 0;
        int page = -1;
        ASSERT_TRUE(parsed.linkTarget(at, letter, page));
        EXPECT_EQ(page, c.page);
    }
}

TEST(FindLinkTarget, NeverReadsPastTheIndexNorTakesANulForABlank) {
    // "Lee " against "Lee" and a NUL: 32 apart, but a blank is no letter.
    const uint8_t withNul[] = {'x', 'L', 'e', 'e', 0, '~', 'y'};
    EXPECT_EQ(findLinkTarget(withNul, sizeof withNul, "Lee "), -1);
    // The keyword runs to the last byte: the '~' that would follow lies outside the index.
    const uint8_t cut[] = {0, '@', 'L', 'e', 'e', '~'};
    EXPECT_EQ(findLinkTarget(cut, 5, "Lee"), -1);
    EXPECT_EQ(findLinkTarget(cut, 6, "Lee"), 6);
}

TEST(PageIndex, HeadersCountsAndListsBySection) {
    std::vector<uint8_t> index = sampleIndex();
    PageIndex p;
    p.parse(index.data(), int32_t(index.size()));
    EXPECT_GT(p.sectionStart('2'), 0);
    EXPECT_EQ(p.sectionStart('3'), 0);

    PageHeader h = p.pageHeader('2', 3);
    EXPECT_EQ(h.offset, 300);
    EXPECT_EQ(h.media, 9);
    EXPECT_EQ(p.pageHeader('2', 5).offset, NoPage);  // the next section's header: offset 0
    EXPECT_EQ(p.pageHeader('4', 1).offset, 50);
    EXPECT_EQ(p.pageHeader('4', 2).offset, 0x1234);
    EXPECT_EQ(p.pageHeader('4', 9).offset, NoPage);  // past the end
    EXPECT_EQ(p.pageHeader('Q', 1).offset, NoPage);  // no such letter

    // Page 0 of the biographies takes the media number of the first entry.
    h = p.pageHeader('2', 0);
    EXPECT_EQ(h.offset, 0);
    EXPECT_EQ(h.media, 7);
    EXPECT_EQ(p.pageHeader('4', 0).media, 0);

    EXPECT_EQ(p.countPages('2'), 4);
    EXPECT_EQ(p.countPages('4'), 2);
    EXPECT_EQ(p.countPages('8'), 0);  // read as one long page
    EXPECT_EQ(p.listEntries('2'), 5);
    // The last section lists its pages to the end of the file, page 0 included.
    EXPECT_EQ(p.listEntries('8'), 2);
}

TEST(PageIndex, RecordBytesInsideNumbersOpenNoRecord) {
    kit::PageIndexWriter w;
    w.section('4', "Battles");
    // Offset bytes 00 40 00 ... and media 00 40 look like a header and an entry.
    w.page("Antietam", '4', 0x00400000u, 0x4000);
    w.page("Fredericksburg", '4', 0x0040u);
    std::vector<uint8_t> bytes = w.bytes();
    PageIndex p;
    p.parse(bytes.data(), int32_t(bytes.size()));
    EXPECT_EQ(p.countPages('4'), 2);
    EXPECT_EQ(p.pageHeader('4', 2).offset, 0x40);
}

TEST(PageIndex, ALinksPageIsTheCountOfAtBytesSinceItsSectionsHeader) {
    kit::PageIndexWriter w;
    w.section('2', "Lives");
    w.page("Able", '2', 100);
    w.section('D', "Songs");
    w.page("Dixie", '2', 200);
    w.page("Clear the Track", 'D', 0x2240);  // its offset's low byte reads as '@'
    w.page("Tenting", 'D', 300, 0, "Camp Ground");
    w.page("Maryland", 'D', 400);
    std::vector<uint8_t> bytes = w.bytes();
    PageIndex p;
    p.parse(bytes.data(), int32_t(bytes.size()));
    struct Case {
        const char* word;
        uint8_t letter;
        int page;
    } cases[] = {
        {"Lives", '2', 0}, {"Able", '2', 1}, {"Songs", 'D', 0},  // a header starts the count again
        {"Dixie", '2', 1},                                       // the letter is the entry's own
        {"Clear the Track", 'D', 2},
        {"Tenting", 'D', 4}, {"Camp Ground", 'D', 4},            // one '@' too many: the page after
        {"Maryland", 'D', 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        int32_t at = findLinkTarget(bytes.data(), int32_t(bytes.size()), c.word);
        uint8_t letter = 0;
        int page = -1;
        ASSERT_TRUE(p.linkTarget(at, letter, page));
        EXPECT_EQ(letter, c.letter);
        EXPECT_EQ(page, c.page);
    }
}

TEST(PageIndex, AnIndexCutAnywhereIsReadWithinItsBytes) {
    std::vector<uint8_t> whole = sampleIndex();
    const std::string text(whole.begin(), whole.end());
    const size_t gone = text.find("Gone~");
    ASSERT_NE(gone, std::string::npos);
    for (size_t n = 0; n <= whole.size(); ++n) {
        // A copy of exactly n bytes, so that reading past it is caught.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
        PageIndex p;
        p.parse(cut.data(), int32_t(cut.size()));
        for (int letter : {'2', '4', '8'}) {
            for (int page = 0; page < 6; ++page) {
                PageHeader h = p.pageHeader(letter, page);
                if (h.offset != NoPage) {
                    EXPECT_GE(h.offset, 0);
                }
            }
            EXPECT_GE(p.countPages(letter), 0);
            EXPECT_GE(p.listEntries(letter), 1);
        }
        int32_t at = findLinkTarget(cut.data(), int32_t(cut.size()), "Gettysburg");
        uint8_t letter = 0;
        int page = 0;
        // A keyword whose letter was cut off leads nowhere.
        if (at >= 0 && p.linkTarget(at, letter, page)) {
            EXPECT_TRUE(isSectionLetter(letter));
        }
        EXPECT_EQ(findLinkTarget(cut.data(), int32_t(cut.size()), "Gone") >= 0, n >= gone + 5);
    }
}

} // namespace
