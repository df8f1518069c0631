// The browser on the fixture encyclopedia: page types with their masks and hot spots, the
// arrows by render status, paging within and across pages, the history, links, media, and
// the files that are missing or too large.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/art/game.h"
#include "encyclopedia/install_encyclopedia.h"
#include "encyclopedia/lists/selection_list.h"
#include "shell/program/shared_buttons.h"
#include "framework/core/idle_task.h"
#include "tests/encyclopedia/encyclopedia_fixture.h"
#include "tools/kit/images/flic_writer.h"

namespace {

using namespace encyclopedia_test;

constexpr int32_t NextBit = 1 << control::Next;
constexpr int32_t PreviousBit = 1 << control::Previous;
constexpr int32_t BackBit = 1 << control::Back;

// The off-screen text of area 0 as it stands.
std::vector<uint8_t> area0Pixels(const EncyclopediaBrowser& b) {
    if (!b.area0Image) return {};
    return std::vector<uint8_t>(b.area0Image->pixels, b.area0Image->pixels + b.area0Image->width * b.area0Image->height);
}

TEST_F(EncyclopediaTest, TheContentsPageOpensOnItsPictureWithThePointerOnTheFirstChoice) {
    EncyclopediaBrowser b;
    open(b);
    EXPECT_EQ(b.pageType, pagetype::Contents);
    EXPECT_EQ(b.hotSpotCount, 14);
    EXPECT_EQ(b.mask(), 0x3FC1);
    EXPECT_EQ(pixel(2, 470), backgroundColour("datamain"));
    EXPECT_EQ(graphicsSystem.mouse->position, Point(125 + 5, 7 + 5));
    EXPECT_FALSE(greyed(control::Back));
    EXPECT_TRUE(notices().empty());
}

TEST_F(EncyclopediaTest, EachPageTypeHasItsMaskAndHotSpots) {
    struct Case {
        uint8_t type;
        int32_t mask;
        int count;
        bool backGreyed;  // with an empty history
    } cases[] = {
        {0, 0x3FC1, 14, false}, {1, 0x3, 6, false},  {2, 0x3B, 6, true},   {3, 0x3C3, 10, false}, {4, 0x3B, 6, true},
        {6, 0x3, 6, true},      {7, 0x3, 6, false},  {9, 0x3B, 6, true},   {12, 0x3C3, 10, false}, {19, 0x3C3, 10, false},
        {20, 0x3, 6, false},    {28, 0x3, 6, false}, {30, 0x3B, 6, true},  {31, 0x3B, 6, true},
    };
    EncyclopediaBrowser b;
    open(b);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        b.pageType = c.type;
        EXPECT_EQ(b.setupPageType(0, true), c.count);
        EXPECT_EQ(b.mask(), c.mask);
        EXPECT_EQ(greyed(control::Back), c.backGreyed);
        EXPECT_EQ(b.setupPageType(1, false), c.count);
        EXPECT_EQ(b.mask(), c.mask | BackBit);
    }
    notices().clear();
    b.pageType = 13;
    EXPECT_EQ(b.setupPageType(0, false), 14);
    EXPECT_EQ(b.pageType, pagetype::Contents);
    EXPECT_EQ(notices(), std::vector<std::string>{"That page is not currently available/OK"});
}

TEST_F(EncyclopediaTest, TheArrowsFollowTheRenderStatus) {
    enum { None = 0, N = 1, P = 2 };
    struct Case {
        char letter;
        uint8_t status;
        int16_t page;
        int32_t orientation;
        uint8_t command;
        int enabled;      // N, P: Next, Previous enabled afterwards
        int highlighted;  // N, P
    } cases[] = {
        {'4', 0, 1, 0, paging::Continue, N | P, None},
        {'4', 80, 1, 0, paging::NextPage, N | P, N},
        {'4', 110, 2, 0, paging::WrapToFirst, N | P, N},
        {'4', 110, 0, 0, paging::Continue, P, None},
        {'4', 150, 0, 0, paging::WrapToLast, N | P, P},
        {'4', 150, 1, 0, paging::Continue, N, None},
        {'4', 190, 0, 0, paging::BothWraps, N | P, N | P},
        {'4', 0, 0, LeftIsPrevious, paging::WrapToLast, N | P, P},
        {'4', 0, 1, RightIsNext, paging::Continue, N | P, N},
        {'8', 150, 0, 0, paging::Continue, N, None},
        {'8', 190, 0, 0, paging::Continue, None, None},
        {'8', 0, 0, RightIsNext | LeftIsPrevious, paging::Continue, N | P, None},
    };
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture + 4);  // the battles list, to have icons to draw
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + " status " + std::to_string(c.status) + " page " +
                     std::to_string(c.page));
        b.sectionLetter = uint8_t(c.letter);
        b.render.status = c.status;
        b.pageNumber = c.page;
        b.orientation() = c.orientation;
        b.mask() = 0x3B;
        b.lookFlags = 0;
        b.pagingCommand = paging::Continue;
        b.updateArrows();
        EXPECT_EQ(b.pagingCommand, c.command);
        EXPECT_EQ((b.mask() & NextBit) != 0, (c.enabled & N) != 0);
        EXPECT_EQ((b.mask() & PreviousBit) != 0, (c.enabled & P) != 0);
        EXPECT_EQ((b.lookFlags & NextHighlighted) != 0, (c.highlighted & N) != 0);
        EXPECT_EQ((b.lookFlags & PreviousHighlighted) != 0, (c.highlighted & P) != 0);
        if (c.highlighted & N) {
            EXPECT_EQ(iconAt(control::Next), IconInk + icon::NextHighlighted);
        }
        if (c.highlighted & P) {
            EXPECT_EQ(iconAt(control::Previous), IconInk + icon::PreviousHighlighted);
        }
    }
}

TEST_F(EncyclopediaTest, NextAndPreviousGoDisplayByDisplayPageByPageAndWrapAtBothEnds) {
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture + 4);  // battles list
    chooseRow(b, 1, 0);                   // page 0, the section itself
    ASSERT_EQ(b.pageType, pagetype::Battle);
    ASSERT_EQ(b.pageNumber, 0);
    // One display that ends its page: both ways wrap from here.
    EXPECT_EQ(b.render.status, renderstatus::Both);
    EXPECT_EQ(b.pagingCommand, paging::BothWraps);

    choose(b, choice::Next);
    ASSERT_EQ(b.pageNumber, 1);
    std::vector<std::vector<uint8_t>> displays{area0Pixels(b)};
    std::vector<int32_t> starts{b.drawFrom};
    while (b.render.status == renderstatus::More || b.render.status == renderstatus::AtStart) {
        choose(b, choice::Next);
        ASSERT_EQ(b.pageNumber, 1);
        displays.push_back(area0Pixels(b));
        starts.push_back(b.drawFrom);
        ASSERT_LT(displays.size(), 20u);
    }
    EXPECT_GE(displays.size(), 3u);  // "Bull Run" fills several displays
    EXPECT_EQ(b.render.status, renderstatus::PageEnd);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_GT(starts[i], starts[i - 1]);

    // Back through the displays: each exactly as it was.
    for (size_t k = displays.size() - 1; k > 0; --k) {
        choose(b, choice::Previous);
        EXPECT_EQ(b.pageNumber, 1);
        EXPECT_EQ(b.drawFrom, starts[k - 1]);
        EXPECT_EQ(area0Pixels(b), displays[k - 1]) << k;
    }
    // And forward again to the last page, which ends the section.
    for (size_t k = 1; k < displays.size(); ++k) choose(b, choice::Next);
    choose(b, choice::Next);
    EXPECT_EQ(b.pageNumber, 2);
    EXPECT_EQ(b.render.status, renderstatus::TextEnd);
    EXPECT_EQ(b.pagingCommand, paging::WrapToFirst);
    choose(b, choice::Next);
    EXPECT_EQ(b.pageNumber, 0);
    // From the start of page 0, Previous wraps to the last page.
    choose(b, choice::Previous);
    EXPECT_EQ(b.pageNumber, 2);
    // Previous at the start of a page goes to the page before.
    choose(b, choice::Previous);
    EXPECT_EQ(b.pageNumber, 1);
    EXPECT_EQ(b.drawFrom, starts[0]);
}

TEST_F(EncyclopediaTest, PreviousShowsEachOfSixtyDisplaysAsItWasSeen) {
    std::vector<kit::BookSection> sections = fixtureSections();
    for (kit::BookSection& s : sections)
        if (s.letter == '4') s.pages[0].text = "~hA Long Page~\n" + filler(14000, 3);
    ASSERT_TRUE(writeFixtureTree(sections));
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture + 4);
    chooseRow(b, 1, 1);
    ASSERT_EQ(b.pageNumber, 1);
    std::vector<std::vector<uint8_t>> displays{area0Pixels(b)};
    for (int k = 1; k <= MaxDisplayIndex; ++k) {
        choose(b, choice::Next);
        ASSERT_EQ(b.pageNumber, 1) << k;
        ASSERT_EQ(b.render.status, renderstatus::More) << k;
        displays.push_back(area0Pixels(b));
    }
    EXPECT_EQ(b.displayIndex, MaxDisplayIndex);
    for (int k = MaxDisplayIndex - 1; k >= 0; --k) {
        choose(b, choice::Previous);
        ASSERT_EQ(area0Pixels(b), displays[size_t(k)]) << k;
    }
    EXPECT_EQ(b.displayIndex, 0);
}

TEST_F(EncyclopediaTest, BackRetracesTheLastTenLinksThenGreysOut) {
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture);  // biographies list
    chooseRow(b, 1, 0);               // Anderson, page 0
    ASSERT_EQ(b.pageNumber, 0);
    EXPECT_TRUE(greyed(control::Back));
    EXPECT_FALSE(b.enabled(control::Back));
    std::vector<int> visited{0};
    for (int i = 0; i < 12; ++i) {
        followLinkNamed(b, b.pageNumber == 0 ? "Beauregard" : "Anderson");
        visited.push_back(b.pageNumber);
        ASSERT_EQ(b.pageType, pagetype::Biography);
        EXPECT_TRUE(b.enabled(control::Back));
    }
    EXPECT_FALSE(greyed(control::Back));
    EXPECT_EQ(b.history.depth(), PageHistory::Capacity);
    for (int k = 0; k < PageHistory::Capacity; ++k) {
        choose(b, choice::Back);
        EXPECT_EQ(b.pageNumber, visited[visited.size() - 2 - size_t(k)]) << k;
        EXPECT_EQ(b.pageType, pagetype::Biography);
        EXPECT_GT(ink(b.areas[0]), 0);
    }
    EXPECT_EQ(b.history.depth(), 0);
    EXPECT_FALSE(b.enabled(control::Back));
    EXPECT_TRUE(greyed(control::Back));
}

TEST_F(EncyclopediaTest, ALinkWithoutAPageSaysSoAndStays) {
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture);
    chooseRow(b, 1, 0);
    std::vector<uint8_t> before = screenCopy();
    int32_t from = b.drawFrom;
    followLinkNamed(b, "Nowhere Land");
    EXPECT_EQ(notices(), std::vector<std::string>{"Sorry, text file is currently unavailable/OK"});
    EXPECT_EQ(b.pageType, pagetype::Biography);
    EXPECT_EQ(b.pageNumber, 0);
    EXPECT_EQ(b.drawFrom, from);
    EXPECT_EQ(difference(screenCopy(), before), "none");
    // Drawn in the text colour, while a link that has its page is drawn in the link colour.
    EXPECT_EQ(b.links.records[1].text, std::string("Nowhere Land"));
}

TEST_F(EncyclopediaTest, ASongPageStartsItsSongAndAnyControlEndsIt) {
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture + 7);  // songs list
    ASSERT_EQ(b.pageType, pagetype::SongsList);
    platform::takeCapturedAudio();
    chooseRow(b, 1, 1);
    EXPECT_EQ(b.pageType, pagetype::Song);
    MusicJukebox* jukebox = options_->jukebox;
    ASSERT_TRUE(jukebox->namedSongPlaying());
    ASSERT_NE(jukebox->module(), nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(jukebox->module()->bytes + 4), "tramp");
    platform::advanceVirtualTime(1000000);
    std::vector<int16_t> out = platform::takeCapturedAudio();
    double energy = 0;
    for (int16_t s : out) energy += double(s) * s;
    EXPECT_GT(energy, 0);
    followLinkNamed(b, "Anderson");
    EXPECT_FALSE(jukebox->namedSongPlaying());
    choose(b, choice::Back);
    EXPECT_EQ(b.pageType, pagetype::Song);
    choose(b, choice::Up);
    EXPECT_FALSE(jukebox->namedSongPlaying());
    EXPECT_EQ(b.pageType, pagetype::SongsList);

    // Without the page-songs flag a song page is silent.
    options_->pageSongs = 0;
    chooseRow(b, 1, 2);
    EXPECT_FALSE(jukebox->namedSongPlaying());
}

TEST_F(EncyclopediaTest, BackReturnsToTablesSongsAndTheLaterBiographies) {
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture);
    chooseRow(b, 1, 0);
    followLinkNamed(b, "Ordnance Table");
    ASSERT_EQ(b.pageType, pagetype::Table);
    ASSERT_GT(ink(b.areas[0]), 0);
    std::vector<uint8_t> table = screenCopy();
    followLinkNamed(b, "Anderson");
    ASSERT_EQ(b.pageType, pagetype::Biography);
    choose(b, choice::Back);
    EXPECT_EQ(b.pageType, pagetype::Table);
    EXPECT_EQ(b.pageNumber, 0);
    EXPECT_EQ(difference(screenCopy(), table), "none");

    // A biography of a later section keeps its letter and comes back as itself.
    followLinkNamed(b, "Farragut");
    ASSERT_EQ(b.pageType, pagetype::Biography);
    EXPECT_EQ(b.sectionLetter, 'K');
    EXPECT_EQ(b.pageNumber, 1);
    EXPECT_EQ(count(PortraitBox, PortraitInk + 3), 120 * 160);
    std::vector<uint8_t> farragut = area0Pixels(b);
    followLinkNamed(b, "Anderson");
    choose(b, choice::Back);
    EXPECT_EQ(b.sectionLetter, 'K');
    EXPECT_EQ(b.pageNumber, 1);
    EXPECT_EQ(area0Pixels(b), farragut);

    // A song page is a song page again, not the songs list.
    choose(b, choice::Contents);
    choose(b, choice::FirstPicture + 7);
    chooseRow(b, 1, 1);
    followLinkNamed(b, "Anderson");
    choose(b, choice::Back);
    EXPECT_EQ(b.pageType, pagetype::Song);
    EXPECT_EQ(b.pageNumber, 1);
    EXPECT_GT(ink(b.areas[0]), 0);
}

TEST_F(EncyclopediaTest, AFeaturePageThatEndsFillsItsColumnsWithTheOrnament) {
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture + 5);  // features list
    chooseRow(b, 1, 2);                   // "Medicine", short and the last
    ASSERT_EQ(b.pageType, pagetype::Feature);
    EXPECT_EQ(b.render.status, renderstatus::TextEnd);
    for (int column : {1, 2}) EXPECT_GT(count(b.areas[column], OrnamentInk), 20 * 20 * 3) << column;
    EXPECT_GT(count(b.areas[0], OrnamentInk), 0);
    // A long feature page fills all three columns with text and no ornament.
    choose(b, choice::Up);
    chooseRow(b, 1, 1);
    EXPECT_EQ(b.render.status, renderstatus::More);
    for (int column : {0, 1, 2}) {
        EXPECT_EQ(count(b.areas[column], OrnamentInk), 0) << column;
        EXPECT_GT(ink(b.areas[column]), 0) << column;
    }
}

TEST_F(EncyclopediaTest, ListsShowTitlesInRowsAndOpenTheRowsPage) {
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture);
    ASSERT_TRUE(b.list);
    EXPECT_EQ(b.listColumns, 2);
    EXPECT_EQ(b.list->entryCount, 5);
    EXPECT_EQ(b.list->rows(1), 3);
    EXPECT_EQ(b.list->rows(2), 2);
    EXPECT_EQ(b.list->entries[2].title, "Joshua Chamberlain");
    EXPECT_EQ(b.list->entries[2].second, "of Maine");
    EXPECT_EQ(b.list->entries[4].title, "Richard Ewell");
    EXPECT_EQ(b.list->twoLine, 2);
    EXPECT_GT(ink(b.areas[1]), 0);
    // A title highlighted in the first column of the biographies is drawn in its own colour.
    b.list->hover(Point(2, b.list->titleTop(1, 1) + 2), 1, false);
    EXPECT_GT(count(b.areas[0], SelectionList::BiographyHighlightColour), 0);
    b.list->hover(Point(2, -1), 1, true);
    EXPECT_EQ(count(b.areas[0], SelectionList::BiographyHighlightColour), 0);
    // The second column's first row is page 3.
    chooseRow(b, 2, 0);
    EXPECT_EQ(b.pageType, pagetype::Biography);
    EXPECT_EQ(b.pageNumber, 3);
    EXPECT_EQ(count(PortraitBox, PortraitInk + 2), 120 * 160);
}

// A damaged page file spoils every title of its list: the box says so once for the list, not
// once a row.
TEST_F(EncyclopediaTest, ADamagedListIsSaidOnceNotOnceARow) {
    std::vector<kit::BookSection> sections = fixtureSections();
    for (kit::BookSection& s : sections) {
        if (s.letter != '2') continue;
        s.page0 = "~h" + std::string(80, 'x') + "~\n" + filler(40, 1);
        for (kit::BookPage& p : s.pages) p.text = "~h" + std::string(80, 'y') + "~\n" + filler(30, 3);
    }
    ASSERT_TRUE(writeFixtureTree(sections));
    EncyclopediaBrowser b;
    open(b);
    notices().clear();
    choose(b, choice::FirstPicture);
    ASSERT_TRUE(b.list);
    EXPECT_EQ(b.list->entryCount, 5);
    EXPECT_EQ(notices(), std::vector<std::string>{"Error in Index word length/Ooops!"});
}

TEST_F(EncyclopediaTest, AListOfOnePageOrNoneNeverDividesByZero) {
    std::vector<kit::BookSection> sections = fixtureSections();
    for (kit::BookSection& s : sections)
        if (s.letter == 'L') s.pages.clear();
    ASSERT_TRUE(writeFixtureTree(sections));
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture + 6);  // pictures list, two columns
    ASSERT_TRUE(b.list);
    EXPECT_EQ(b.list->rows(1), 1);
    EXPECT_EQ(b.list->rows(2), 0);
    b.list->hover(Point(5, 5), 2, false);
    EXPECT_EQ(b.list->highlighted(2), SelectionList::NoRow);
    EXPECT_EQ(b.list->moveHighlight(1, 2, false, Point(330, 40)).x, 0);

    SelectionList crowded;
    crowded.entryCount = 1000;
    crowded.columns = {Box(0, 0, 100, 300)};
    crowded.highlightedRows.assign(2, SelectionList::NoRow);
    crowded.highlightDrawn.assign(2, 0);
    crowded.font = getFont(1);
    EXPECT_EQ(crowded.rows(1), 1000);
    EXPECT_GE(crowded.titleTop(1, 999), crowded.titleTop(1, 998));
    EXPECT_NE(crowded.rowAt(1, 150), SelectionList::NoRow);
}

TEST_F(EncyclopediaTest, AWordWiderThanItsColumnIsShownAndPassed) {
    std::vector<kit::BookSection> sections = fixtureSections();
    for (kit::BookSection& s : sections)
        if (s.letter == '8') s.page0 = "~HYear~\n" + std::string(200, 'w') + " after the long word\n" + filler(1500, 4);
    ASSERT_TRUE(writeFixtureTree(sections));
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture + 3);  // history menu
    choose(b, choice::FirstPicture + 2);  // 1863: two narrow columns
    ASSERT_EQ(b.pageType, pagetype::History1863);
    EXPECT_GT(b.cursor, 200);
    int displays = 1;
    while (b.render.status != renderstatus::TextEnd && displays < 10) {
        int32_t before = b.cursor;
        choose(b, choice::Next);
        ++displays;
        EXPECT_GT(b.cursor, before);
        EXPECT_GT(ink(b.areas[0]), 0);
    }
    EXPECT_EQ(b.render.status, renderstatus::TextEnd);
    EXPECT_GT(displays, 1);
}

TEST_F(EncyclopediaTest, MissingAndOversizedFilesEndTheEncyclopediaWithAMessage) {
    {
        std::filesystem::remove("dbdata/ptr.ENG");
        EncyclopediaBrowser b;
        b.init();
        EXPECT_EQ(b.running, 0);
        EXPECT_EQ(notices(), (std::vector<std::string>{"File\r\rdbdata\\ptr.ENG\r\ris missing/OK",
                                                       "Text file currently unavailable/ok"}));
    }
    ASSERT_TRUE(writeFixtureTree());
    {
        notices().clear();
        std::filesystem::remove("dbdata/battles.ENG");
        EncyclopediaBrowser b;
        open(b);
        choose(b, choice::FirstPicture + 4);
        EXPECT_EQ(b.running, 0);
        EXPECT_EQ(notices(), std::vector<std::string>{"File\r\rdbdata\\battles.ENG\r\ris missing/OK"});
    }
    {
        notices().clear();
        write("dbdata/battles.ENG", std::vector<uint8_t>(TextFile::MaxSize + 1, 'a'));
        EncyclopediaBrowser b;
        open(b);
        choose(b, choice::FirstPicture + 4);
        EXPECT_EQ(b.running, 0);
        EXPECT_EQ(b.pageFile.size(), 0);
        EXPECT_EQ(notices(), std::vector<std::string>{"File\r\rdbdata\\battles.ENG\r\ris too large to read/OK"});
    }
}

// Changes a 32-bit field of the record whose keyword is given, at bytes after its '~'.
void patchIndex(std::vector<uint8_t>& index, const std::string& keyword, int after, uint32_t value, int size) {
    std::string text(index.begin(), index.end());
    size_t at = text.find(keyword + "~");
    ASSERT_NE(at, std::string::npos);
    at += keyword.size() + 1 + size_t(after);
    for (int i = 0; i < size; ++i) index[at + size_t(i)] = uint8_t(value >> (8 * i));
}

TEST_F(EncyclopediaTest, TheStatusAndTheLinksOfAPageStayApart) {
    std::vector<kit::BookSection> sections = fixtureSections();
    std::string links;
    for (int i = 0; i < 30; ++i) links += "@Beauregard@ ";
    // A one-display page 0 that ends the section, with more links than there are records.
    for (kit::BookSection& s : sections)
        if (s.letter == '8') s.page0 = "~HYear~\n" + links;
    ASSERT_TRUE(writeFixtureTree(sections));
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture + 3);
    choose(b, choice::FirstPicture + 2);
    ASSERT_EQ(b.pageType, pagetype::History1863);
    EXPECT_EQ(b.render.status, renderstatus::Both);
    EXPECT_EQ(b.render.links, LinkTable::Capacity);
    // No pages to wrap to: both arrows are off.
    EXPECT_FALSE(b.enabled(control::Next));
    EXPECT_FALSE(b.enabled(control::Previous));
    followLinkNamed(b, "Beauregard");
    EXPECT_EQ(b.pageType, pagetype::Biography);
    EXPECT_EQ(b.pageNumber, 1);
}

TEST_F(EncyclopediaTest, OffsetsAndMediaNumbersBeyondTheirFilesNameNothing) {
    kit::Book book = kit::buildBook(fixtureSections());
    patchIndex(book.index, "Shiloh", 1, 0x7FFFFFF0u, 4);  // past the end of its page file
    patchIndex(book.index, "Davis", 5, 999, 2);             // no such portrait
    ASSERT_TRUE(writeFixtureTree());
    ASSERT_TRUE(writeHostFile("dbdata/ptr.ENG", book.index));
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture + 4);
    chooseRow(b, 1, 2);
    EXPECT_EQ(b.pageType, pagetype::Battle);
    EXPECT_EQ(b.pageOffset, NoPage);
    EXPECT_EQ(b.render.status, renderstatus::TextEnd);
    EXPECT_EQ(ink(b.areas[0]), 0);
    // Previous from there, and Previous from the very start of the file, stay in the text.
    b.pagingCommand = paging::Continue;
    choose(b, choice::Previous);
    choose(b, choice::Contents);
    choose(b, choice::FirstPicture);
    chooseRow(b, 2, 0);
    EXPECT_EQ(b.pageNumber, 3);
    EXPECT_EQ(count(PortraitBox, backgroundColour("biogtext")), PortraitBox.w * PortraitBox.h);
    choose(b, choice::Up);
    chooseRow(b, 1, 0);
    b.pagingCommand = paging::Continue;
    choose(b, choice::Previous);
    EXPECT_GE(b.pageNumber, 0);
    EXPECT_GT(ink(b.areas[0]), 0);
    EXPECT_TRUE(notices().empty());
}

TEST_F(EncyclopediaTest, HeadingsAndCaptionsGoOnlyToAreasTheTypeHas) {
    std::vector<kit::BookSection> sections = fixtureSections();
    for (kit::BookSection& s : sections) {
        if (s.letter == '6') s.page0 = "~hNo heading area~\n~jNo caption area~\nThe table page.";
        if (s.letter == 'D') s.pages[0].text = "~hTramp~\n~jNo caption area here~\nA song.";
    }
    ASSERT_TRUE(writeFixtureTree(sections));
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture);
    chooseRow(b, 1, 0);
    followLinkNamed(b, "Ordnance Table");
    ASSERT_EQ(b.pageType, pagetype::Table);
    // Only the flowing text is drawn: nothing on the picture outside area 0.
    Box text = b.areas[0];
    EXPECT_EQ(ink(Box(0, 0, 640, text.y)), 0);
    EXPECT_EQ(ink(Box(0, text.y + text.h, 640, 407 - text.y - text.h)), 0);
    EXPECT_GT(ink(text), 0);
    // A song page has a heading area and no caption area.
    choose(b, choice::Contents);
    choose(b, choice::FirstPicture + 7);
    chooseRow(b, 1, 1);
    ASSERT_EQ(b.pageType, pagetype::Song);
    EXPECT_GT(ink(b.areas[1]), 0);
    EXPECT_EQ(ink(Box(0, 0, 640, b.areas[1].y)), 0);
    EXPECT_EQ(ink(Box(0, b.areas[1].y + b.areas[1].h, 640, b.areas[0].y - b.areas[1].y - b.areas[1].h)), 0);
}

TEST_F(EncyclopediaTest, BackToALaterFeaturePageStartsItsSong) {
    std::vector<kit::BookSection> sections = fixtureSections();
    for (kit::BookSection& s : sections)
        if (s.letter == '9')
            while (s.pages.size() < 27) s.pages.push_back(entry("Feature " + std::to_string(s.pages.size() + 1),
                                                                "~hLater~\nSee @Anderson@.\n"));
    ASSERT_TRUE(writeFixtureTree(sections));
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture + 5);
    int row = 26;  // page 26
    int column = row < b.list->rows(1) ? 1 : 2;
    chooseRow(b, column, column == 1 ? row : row - b.list->rows(1));
    ASSERT_EQ(b.pageNumber, 26);
    EXPECT_FALSE(options_->jukebox->namedSongPlaying());
    followLinkNamed(b, "Anderson");
    choose(b, choice::Back);
    EXPECT_EQ(b.pageNumber, 26);
    ASSERT_NE(options_->jukebox->module(), nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(options_->jukebox->module()->bytes + 4), pageSongs[1]);
}

// What the screen holds while the browser waits inside a map, a picture or an animation.
struct ScreenCapture : IdleTask {
    std::vector<uint8_t>* into;
    explicit ScreenCapture(std::vector<uint8_t>* target) : into(target) {}
    bool run() override {
        Image& im = *currentScreen->image->image;
        into->assign(im.pixels, im.pixels + 640 * 480);
        return true;
    }
};

class PageShots : public EncyclopediaTest {
protected:
    // Writes the screen as a picture when MRK_ENCYCLOPEDIA_SHOTS names a folder to look at.
    static void keep(const std::string& name) {
        const char* folder = std::getenv("MRK_ENCYCLOPEDIA_SHOTS");
        if (!folder) return;
        currentScreen->update();
        platform::writeScreenshot(std::string(folder) + "/" + name + ".png");
    }
    static int fraction(const std::vector<uint8_t>& pixels, uint8_t colour) {
        int n = 0;
        for (uint8_t p : pixels) n += p == colour;
        return int(int64_t(n) * 100 / int64_t(pixels.size()));
    }
    // Acts on a choice that waits for a press, taking the screen while it waits.
    std::vector<uint8_t> whileWaiting(EncyclopediaBrowser& b, uint8_t c) {
        std::vector<uint8_t> seen;
        idleTaskList.add(new ScreenCapture(&seen));
        EXPECT_TRUE(platform::loadInputScript("wait 800\nclick 320 240\n"));
        choose(b, c);
        return seen;
    }
};

TEST_F(PageShots, EveryPageTypeShowsItsBackgroundTextAndControls) {
    EncyclopediaBrowser b;
    open(b);
    std::vector<uint8_t> seenTypes;
    auto check = [&](const std::string& name, std::vector<int> textAreas) {
        SCOPED_TRACE(name);
        const PageTypeInfo* info = pageTypeInfo(b.pageType);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(pixel(2, 470), backgroundColour(info->background));
        for (int a : textAreas) EXPECT_GT(ink(b.areas[a]), 20) << "area " << a;
        EXPECT_TRUE(notices().empty());
        seenTypes.push_back(b.pageType);
        keep(name);
    };
    auto go = [&](std::initializer_list<int> choices) {
        for (int c : choices) choose(b, uint8_t(c));
    };
    constexpr int P = choice::FirstPicture;
    check("00-contents", {});
    go({P});
    check("01-biographies", {0, 1});
    chooseRow(b, 1, 0);
    check("02-biography", {0, 1, 2});
    EXPECT_GT(count(PortraitBox, PortraitInk + 1), 0);
    followLinkNamed(b, "Ordnance Table");
    check("06-table", {0});
    go({choice::Contents, P + 1});
    check("03-weapons", {});
    for (int k = 0; k < 4; ++k) {
        go({P + k});
        check("weapons-" + std::to_string(k), {0});
        go({choice::Up});
    }
    go({choice::Contents, P + 2});
    check("19-tactics", {});
    for (int k = 0; k < 4; ++k) {
        go({P + k});
        check("tactics-" + std::to_string(k), {0});
        go({choice::Up});
    }
    go({choice::Contents, P + 3});
    check("12-history", {});
    go({P});
    check("05-chronology", {0, 1});
    go({choice::Up, P + 1});
    check("10-brief-history", {0, 1});
    go({choice::Up, P + 2});
    check("08-1863", {0, 1});
    go({choice::Up, P + 3});
    check("18-1861", {0});
    go({choice::Contents, P + 4});
    check("07-battles", {0});
    chooseRow(b, 1, 1);
    check("04-battle", {0, 1});
    go({choice::Contents, P + 5});
    check("11-features", {0});
    chooseRow(b, 1, 1);
    check("09-feature", {0, 1, 2, 3});
    go({choice::Contents, P + 6});
    check("28-pictures", {0, 1});
    go({choice::Contents, P + 7});
    check("20-songs", {0});
    chooseRow(b, 1, 1);
    check("31-song", {0, 1});

    // A full-screen picture, a map and an animation, taken while they wait for a press.
    go({choice::Contents, P + 6});
    b.list->hover(Point(2, b.list->titleTop(2, 0) + 2), 2, false);
    std::vector<uint8_t> picture = whileWaiting(b, uint8_t(b.hotSpotCount + 1));
    EXPECT_GT(fraction(picture, PictureInk + 2), 35);
    EXPECT_EQ(b.pageType, pagetype::PicturesList);  // back on the list
    go({choice::Contents, P});
    chooseRow(b, 1, 0);
    int mapLink = -1, animationLink = -1;
    for (int i = 0; i < b.links.count; ++i) {
        if (std::string(b.links.records[size_t(i)].text) == "Map of Virginia") mapLink = i;
        if (std::string(b.links.records[size_t(i)].text) == "Sharps") animationLink = i;
    }
    std::vector<uint8_t> map = whileWaiting(b, uint8_t(b.hotSpotCount + mapLink));
    EXPECT_GT(fraction(map, MapInk + 2), 80);  // "dbdata\map_03"
    EXPECT_EQ(b.pageType, pagetype::Biography);
    std::vector<uint8_t> film = whileWaiting(b, uint8_t(b.hotSpotCount + animationLink));
    EXPECT_GT(fraction(film, backgroundColour("flictext")), 50);
    EXPECT_GT(std::count(film.begin(), film.end(), AnimationInk), 64 * 40);  // a frame, centred above the controls
    EXPECT_EQ(film[size_t((196 + 24) * 640 + 288 + 32)], AnimationInk);
    EXPECT_EQ(b.pageType, pagetype::Biography);
    seenTypes.push_back(pagetype::Animation);

    std::sort(seenTypes.begin(), seenTypes.end());
    seenTypes.erase(std::unique(seenTypes.begin(), seenTypes.end()), seenTypes.end());
    EXPECT_EQ(seenTypes, std::vector<uint8_t>(allPageTypes, allPageTypes + PageTypeCount));
}

// An animation whose file asks hours a frame: the press that ends it is taken at once, not
// when the frame's time is up.
TEST_F(PageShots, APressEndsALongAnimationFrameAtOnce) {
    std::vector<std::vector<uint8_t>> frames(2, std::vector<uint8_t>(64 * 48, AnimationInk));
    std::vector<uint8_t> palette = fixturePalette();
    kit::FlicOptions options;
    options.speed = 20000000;  // five and a half hours
    ASSERT_TRUE(writeHostFile("anim/Sharps.fli", kit::makeAnimation(frames, 64, 48, palette.data(), options)));
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture);  // the biographies
    chooseRow(b, 1, 0);
    int animationLink = -1;
    for (int i = 0; i < b.links.count; ++i)
        if (std::string(b.links.records[size_t(i)].text) == "Sharps") animationLink = i;
    ASSERT_GE(animationLink, 0);
    const uint64_t start = platform::nowMicros();
    std::vector<uint8_t> film = whileWaiting(b, uint8_t(b.hotSpotCount + animationLink));
    EXPECT_LT(platform::nowMicros() - start, 1500000u);
    EXPECT_GT(std::count(film.begin(), film.end(), AnimationInk), 64 * 40);
    EXPECT_EQ(b.pageType, pagetype::Biography);
}

} // namespace

namespace {

using namespace encyclopedia_test;

std::vector<uint8_t>* passTypes = nullptr;

TEST_F(EncyclopediaTest, TheButtonOpensTheEncyclopediaForOnePlayerOnly) {
    installEncyclopedia();
    std::vector<uint8_t> types;
    passTypes = &types;
    setEncyclopediaPassHook([](EncyclopediaBrowser& b) { passTypes->push_back(b.pageType); });
    Dialog screen;
    EncyclopediaButton button(&screen, gamesprite::Encyclopedia, Box(129, 372, 129, 107));
    InputEvent e;
    e.inside = 1;
    e.buttons = 1;
    options_->players = 2;
    button.handleEvent(&e, &screen);
    EXPECT_TRUE(types.empty());

    options_->players = 1;
    screen.dialogFlags = 0;
    ASSERT_TRUE(platform::loadInputScript("wait 500\nkey Esc\n"));
    button.handleEvent(&e, &screen);
    EXPECT_EQ(types, std::vector<uint8_t>{pagetype::Contents});
    EXPECT_TRUE(screen.dialogFlags & Dialog::FullRedraw);
    EXPECT_TRUE(notices().empty());
    setEncyclopediaPassHook(nullptr);
    encyclopediaEntry = nullptr;
}

} // namespace
