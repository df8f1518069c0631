// The encyclopedia of the built data tree, walked as a reader would: every picture of the
// contents and the menus, every row of every list, every display page of every page, every
// link followed to a page that exists and renders and left again by Back to the same display.
// The text is the data tree's own, measured with its own fonts; pictures the tree does not
// hold yet are replaced by the fixture's plain ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "encyclopedia/lists/selection_list.h"
#include "tests/encyclopedia/encyclopedia_fixture.h"

namespace fs = std::filesystem;

namespace {

using namespace encyclopedia_test;

const fs::path Tree = MRK_DATA_DIR;

bool copyFromTree(const std::string& path) {
    std::error_code e;
    if (!fs::exists(Tree / path)) return false;
    fs::create_directories(fs::path(path).parent_path(), e);
    return fs::copy_file(Tree / path, path, fs::copy_options::overwrite_existing, e);
}

bool isMedia(const EncyclopediaBrowser& b, const char* text) {
    int32_t at = findLinkTarget(b.index.text(), b.index.size(), text);
    uint8_t letter = 0;
    int page = 0;
    return at >= 0 && b.index.linkTarget(at, letter, page) && letter == '0';
}

// The record whose keyword (first or second) ends at the '~' at `tilde`; null for none.
const IndexRecord* recordEndingAt(const PageIndex& index, int32_t tilde) {
    for (const IndexRecord& r : index.records())
        if (r.keywordEnd == tilde || r.keyword2End == tilde) return &r;
    return nullptr;
}

// The record of page n of a section, counted by records: its header for page 0.
const IndexRecord* recordOfPage(const PageIndex& index, uint8_t letter, int page) {
    const std::vector<IndexRecord>& rs = index.records();
    for (size_t h = 0; h < rs.size(); ++h) {
        if (!rs[h].header || rs[h].letter != letter) continue;
        for (size_t r = h + 1; page > 0 && r < rs.size() && !rs[r].header; ++r)
            if (--page == 0) return &rs[r];
        return page == 0 ? &rs[h] : nullptr;
    }
    return nullptr;
}

bool hasInk(const EncyclopediaBrowser& b) {
    if (!b.area0Image || !b.area0Image->pixels) return false;
    const Image& im = *b.area0Image;
    for (int i = 0; i < im.width * im.height; ++i)
        if (im.pixels[i] == TextColour || im.pixels[i] == LinkColour) return true;
    return false;
}

class BuiltBookWalk : public EncyclopediaTest {
protected:
    void SetUp() override {
        EncyclopediaTest::SetUp();
        if (HasFatalFailure()) return;
        if (!fs::exists(Tree / "dbdata/ptr.ENG")) GTEST_SKIP() << "the data tree has no encyclopedia yet";
        // The book's own index and page files, and the fonts it was measured with.
        for (const fs::directory_entry& e : fs::directory_iterator(Tree / "dbdata")) {
            std::string name = e.path().filename().string();
            bool page = (e.path().extension() == ".ENG" && name != "language.ENG") || name == "testtabl.txt";
            if (page) {
                ASSERT_TRUE(copyFromTree("dbdata/" + name)) << name;
            }
        }
        for (int i = 0; i < 9; ++i) ASSERT_TRUE(copyFromTree(std::string("art/") + fontFile(i) + ".FNT"));
        delete fontSet;
        fontSet = new FontSet();
        stubPictures();
        notices().clear();
    }

    // The tree's pictures where it has them; plain ones of the fixture's kind where not.
    void stubPictures() {
        for (const Background& g : backgrounds()) copyFromTree(std::string("dbdata/") + g.name + ".LBM");
        copyFromTree("dbdata/icons_1.spr");
        for (const char* map : pageMaps) copyFromTree(std::string(map).replace(6, 1, "/") + ".LBM");
        if (!copyFromTree("dbdata/biosprs.SPR")) {
            std::vector<kit::SpriteSource> portraits;
            for (int i = 0; i < PortraitCount; ++i) portraits.push_back(plainSprite(120, 160, uint8_t(PortraitInk + i % 8)));
            ASSERT_TRUE(kit::saveSpriteLibrary("dbdata/biosprs.SPR", portraits));
        }
        if (!copyFromTree("anim/pics.SPR")) {
            std::vector<kit::SpriteSource> pictures;
            for (int i = 0; i < PictureCount; ++i) pictures.push_back(plainSprite(320, 200, uint8_t(PictureInk + i % 8)));
            ASSERT_TRUE(kit::saveSpriteLibrary("anim/pics.SPR", pictures));
        }
        for (const char* film : pageAnimations) {
            std::string path = std::string(film).replace(4, 1, "/");
            if (copyFromTree(path) || fs::exists(path)) continue;
            std::vector<std::vector<uint8_t>> frames(2, std::vector<uint8_t>(64 * 48, AnimationInk));
            std::vector<uint8_t> palette = fixturePalette();
            ASSERT_TRUE(writeHostFile(path, kit::makeAnimation(frames, 64, 48, palette.data(), kit::FlicOptions{})));
        }
    }

    // Opens the page of a choice and walks it; for a page of a menu, the section's later pages too.
    void openAndWalk(EncyclopediaBrowser& b, uint8_t c, bool alongSection) {
        choose(b, c);
        ASSERT_TRUE(notices().empty()) << notices().front();
        uint8_t letter = b.sectionLetter;
        int first = b.pageNumber;
        for (int pages = 0; pages < 100; ++pages) {
            walkPage(b);
            if (HasFatalFailure() || !alongSection || b.countPages() == 0) return;
            // From the last display Next goes on to the section's next page, and at its end to page 0.
            choose(b, choice::Next);
            if (b.pageNumber == first && b.sectionLetter == letter) return;
        }
        FAIL() << "the section never comes back to its first page";
    }

    // Every display of the page on screen, every link of every display.
    void walkPage(EncyclopediaBrowser& b) {
        SCOPED_TRACE(std::string("section ") + char(b.sectionLetter) + " page " + std::to_string(b.pageNumber));
        for (int display = 0;; ++display) {
            ASSERT_LE(display, MaxDisplayIndex) << "more displays than the browser keeps";
            ASSERT_NE(b.pageOffset, NoPage);
            EXPECT_TRUE(hasInk(b)) << "display " << display << " is empty";
            seen_.insert({b.sectionLetter, b.pageNumber});
            followLinks(b);
            if (HasFatalFailure()) return;
            uint8_t s = b.render.status;
            if (s == renderstatus::PageEnd || s == renderstatus::TextEnd || s >= renderstatus::Both) return;
            choose(b, choice::Next);
            ASSERT_TRUE(notices().empty()) << notices().front();
        }
    }

    void followLinks(EncyclopediaBrowser& b) {
        const uint8_t letter = b.sectionLetter, display = b.displayIndex;
        const int16_t page = b.pageNumber;
        const int32_t from = b.drawFrom;
        std::vector<std::string> texts;
        for (int i = 0; i < b.links.count; ++i) texts.push_back(b.links.records[size_t(i)].text);
        for (size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE("link " + texts[i]);
            ASSERT_EQ(std::string(b.links.records[i].text), texts[i]);
            ++links_;
            bool media = isMedia(b, texts[i].c_str());
            // A map or an animation waits for a press, then goes back by itself.
            if (media) {
                ASSERT_TRUE(platform::loadInputScript("wait 300\nclick 320 240\n"));
            }
            int32_t at = findLinkTarget(b.index.text(), b.index.size(), texts[i].c_str());
            uint8_t targetLetter = 0;
            int targetPage = 0;
            if (at >= 0 && b.index.linkTarget(at, targetLetter, targetPage)) seen_.insert({targetLetter, targetPage});
            choose(b, uint8_t(b.hotSpotCount + b.listColumns + i));
            ASSERT_TRUE(notices().empty()) << notices().front();
            if (!media) {
                ASSERT_NE(b.pageOffset, NoPage);
                // The page shown is the one whose keyword the link names.
                if (at >= 0) {
                    const IndexRecord* named = recordEndingAt(b.index, at - 1);
                    ASSERT_NE(named, nullptr);
                    EXPECT_EQ(recordOfPage(b.index, b.sectionLetter, b.pageNumber), named)
                        << "opened page " << b.pageNumber << " of '" << char(b.sectionLetter) << "'";
                }
                if (targetLetter == 'D') {
                    EXPECT_EQ(b.pageType, pagetype::Song);
                }
                EXPECT_TRUE(hasInk(b));
                choose(b, choice::Back);
            }
            ASSERT_EQ(b.sectionLetter, letter);
            ASSERT_EQ(b.pageNumber, page);
            ASSERT_EQ(b.displayIndex, display);
            ASSERT_EQ(b.drawFrom, from);
        }
    }

    void walkList(EncyclopediaBrowser& b, uint8_t contentsChoice) {
        choose(b, contentsChoice);
        ASSERT_TRUE(b.list);
        const uint8_t letter = b.sectionLetter;
        const int entries = b.list->entryCount;
        EXPECT_EQ(entries, b.index.listEntries(letter));
        for (int column = 1; column <= b.listColumns; ++column)
            for (int row = 0; row < b.list->rows(column); ++row) {
                SCOPED_TRACE("row " + std::to_string(row) + " of column " + std::to_string(column));
                int page = b.list->pageOf(column, row);
                EXPECT_FALSE(b.list->entries[size_t(page)].title.empty());
                if (letter == 'L') {
                    // A picture fills the screen until a press, then the list comes back.
                    ASSERT_TRUE(platform::loadInputScript("wait 300\nclick 320 240\n"));
                    chooseRow(b, column, row);
                    ASSERT_TRUE(b.list);
                    seen_.insert({letter, page});
                    continue;
                }
                chooseRow(b, column, row);
                ASSERT_TRUE(notices().empty()) << notices().front();
                ASSERT_EQ(b.pageNumber, page);
                walkPage(b);
                if (HasFatalFailure()) return;
                choose(b, choice::Contents);
                choose(b, contentsChoice);
                ASSERT_TRUE(b.list);
            }
        choose(b, choice::Contents);
    }

    std::set<std::pair<uint8_t, int>> seen_;
    int links_ = 0;
};

TEST_F(BuiltBookWalk, EveryPageEveryDisplayAndEveryLinkOfTheBookIsShown) {
    EncyclopediaBrowser b;
    open(b);
    constexpr uint8_t P = choice::FirstPicture;
    // The contents' lists: biographies, battles, features, pictures, songs.
    for (uint8_t c : {P, uint8_t(P + 4), uint8_t(P + 5), uint8_t(P + 6), uint8_t(P + 7)}) {
        walkList(b, c);
        if (HasFatalFailure()) return;
    }
    // The three menus, each with four pages; the chronology goes on page by page.
    for (uint8_t menu : {uint8_t(P + 1), uint8_t(P + 2), uint8_t(P + 3)})
        for (uint8_t k = 0; k < 4; ++k) {
            choose(b, menu);
            openAndWalk(b, uint8_t(P + k), true);
            if (HasFatalFailure()) return;
            choose(b, choice::Contents);
        }
    EXPECT_TRUE(notices().empty());
    // Every page of the index was shown, as a page, a picture, a map or an animation.
    const PageIndex& index = b.index;
    for (const IndexRecord& r : index.records()) {
        if (!r.header) continue;
        for (int page = 0; page < index.listEntries(r.letter); ++page)
            EXPECT_TRUE(seen_.count({r.letter, page})) << "section " << char(r.letter) << " page " << page;
    }
    EXPECT_GT(links_, 500);
}

} // namespace
