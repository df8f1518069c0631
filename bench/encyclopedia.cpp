// The encyclopedia's page work on the tests' fixture encyclopedia, headless: a display-page
// turn of a three-column feature page, Previous (a redraw from a recorded start), a list of
// 67 titles built, and a link to another page type with its background picture (the fades
// pass on the virtual clock, so they cost nothing here).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "encyclopedia/lists/selection_list.h"
#include "encyclopedia/text/notice.h"
#include "framework/display/graphics_system.h"
#include "framework/files/language.h"
#include "platform/machine.h"
#include "tests/encyclopedia/fixture_tree.h"
#include "tools/kit/images/font_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int PictureTitles = 67;

// The fixture encyclopedia with a longer feature page and 67 pictures, and what the graphics
// need to start: fonts whose letters differ in width, plain pointers and tiles, a palette.
void makeDataSet() {
    using namespace encyclopedia_test;
    fs::create_directories("art");
    kit::FontSource font;
    font.height = 10;
    for (int c = 32; c < 127; ++c) {
        kit::FontGlyph g;
        g.width = 3 + c % 5;
        g.pixels.assign(size_t(g.width * 10), c == ' ' ? 0 : 1);
        font.glyphs.push_back(g);
    }
    for (const char* name : {"f_tosk_5", "f_tosk08", "f_tosk15", "f_tosk32", "f_urvi14", "f_urvo_8", "f_urvo10",
                             "f_urvo15", "f_urvo32"})
        kit::saveFont(std::string("art/") + name + ".FNT", font);
    std::vector<kit::SpriteSource> sprites(30, plainSprite(12, 12, 100));
    kit::saveSpriteLibrary("art/mice.SPR", sprites);
    kit::saveSpriteLibrary("art/system.SPR", sprites);
    writeHostFile("art/palette.lbm", kit::writeLbm(backgroundPicture(7)));
    writeHostFile("dbdata/language.ENG", buildLanguageFile(fixtureTexts()));
    std::vector<kit::BookSection> sections = fixtureSections();
    for (kit::BookSection& s : sections) {
        if (s.letter == '9') s.pages[0].text = "~hCamp Life~\n" + filler(6000, 13);
        if (s.letter == 'L')
            for (int i = int(s.pages.size()) + 1; i < PictureTitles; ++i)
                s.pages.push_back(entry("Picture " + std::to_string(i),
                                        "~hA picture of the war, number " + std::to_string(i) + "~\n"));
    }
    writeFixtureTree(sections);
}

class Session {
public:
    Session() {
        dir_ = fs::temp_directory_path().string() + "/mrk_bench_XXXXXX";
        if (!mkdtemp(dir_.data())) abort();
        previous_ = fs::current_path();
        fs::current_path(dir_);
        fs::create_directories("dbdata");
        makeDataSet();
        resetLanguageForTest();
        platform::resetHeadless();
        setNoticeHook([](const char*, const char*) { return 0; });
        graphicsSystem.start();
        browser.init();
    }
    ~Session() {
        browser.running = 0;
        browser.run();  // frees the pages
        graphicsSystem.shutDown();
        setNoticeHook(nullptr);
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Chooses a row of the list page on screen.
    void chooseRow(int column, int row) {
        browser.list->hover(Point(2, int16_t(browser.list->titleTop(column, row) + 2)), column, false);
        browser.act(uint8_t(browser.hotSpotCount + column - 1));
    }

    EncyclopediaBrowser browser;

private:
    std::string dir_;
    fs::path previous_;
};

void BM_FeatureDisplayTurn(benchmark::State& state) {
    Session s;
    s.browser.act(choice::FirstPicture + 5);  // the features list
    s.chooseRow(1, 1);                        // "Camp Life", three columns, many displays
    for (auto _ : state) {
        s.browser.act(choice::Next);
        s.browser.blitArea0();
    }
}
BENCHMARK(BM_FeatureDisplayTurn)->Unit(benchmark::kMicrosecond);

void BM_PreviousRedraw(benchmark::State& state) {
    Session s;
    s.browser.act(choice::FirstPicture + 5);
    s.chooseRow(1, 1);
    for (int k = 0; k < 3; ++k) s.browser.act(choice::Next);
    for (auto _ : state) {
        s.browser.act(choice::Previous);
        s.browser.blitArea0();
        state.PauseTiming();
        s.browser.act(choice::Next);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviousRedraw)->Unit(benchmark::kMicrosecond);

void BM_ListOf67TitlesBuilt(benchmark::State& state) {
    Session s;
    s.browser.act(choice::FirstPicture + 6);  // the pictures list
    if (!s.browser.list || s.browser.list->entryCount != PictureTitles) {
        state.SkipWithError("the pictures list does not hold 67 titles");
        return;
    }
    for (auto _ : state) {
        SelectionList list;
        list.build(s.browser, PageFont);
        benchmark::DoNotOptimize(list.entryCount);
    }
}
BENCHMARK(BM_ListOf67TitlesBuilt)->Unit(benchmark::kMicrosecond);

void BM_LinkToAnotherPageType(benchmark::State& state) {
    Session s;
    s.browser.act(choice::FirstPicture);  // biographies
    s.chooseRow(1, 0);                    // Anderson, with a link to the table page
    int link = -1;
    for (int i = 0; i < s.browser.links.count; ++i)
        if (std::string(s.browser.links.records[size_t(i)].text) == "Ordnance Table") link = i;
    if (link < 0) {
        state.SkipWithError("no link to the table page");
        return;
    }
    for (auto _ : state) {
        s.browser.act(uint8_t(s.browser.hotSpotCount + link));
        state.PauseTiming();
        s.browser.act(choice::Back);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LinkToAnotherPageType)->Unit(benchmark::kMillisecond);

} // namespace
