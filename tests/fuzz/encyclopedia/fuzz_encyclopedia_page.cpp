// Arbitrary files as an encyclopedia page file: opened as the page file of a page type (the
// input's last byte chooses which), rendered display by display forwards and backwards, shown
// again from the history, or built into a list page's titles. The index is our own; there is
// no screen.
//
// One browser for the run, as a reader keeps one open, and one type an input, opened afresh
// (its page file closed and read again): every type each time, each in a new browser, spent
// most of the time allocating and filling pictures of the screen's size, a few inputs a second
// under the sanitizers.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "encyclopedia/browser/encyclopedia_browser.h"
#include "encyclopedia/lists/selection_list.h"
#include "encyclopedia/text/notice.h"
#include "framework/core/error.h"
#include "framework/graphics/font.h"
#include "tests/fuzz/fuzz_input_dir.h"
#include "tools/kit/encyclopedia/page_index_writer.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/images/font_writer.h"

namespace {

const char* const fontNames[] = {"art/f0.FNT", "art/f1.FNT", "art/f2.FNT", "art/f3.FNT", "art/f4.FNT",
                                 "art/f5.FNT", "art/f6.FNT", "art/f7.FNT", "art/f8.FNT"};

// Glyphs of widths 1 to 8, so that lines break in many places.
kit::FontSource font(int height) {
    kit::FontSource f;
    f.height = height;
    for (int c = 32; c < 256; ++c) {
        kit::FontGlyph g;
        g.width = 1 + c % 8;
        g.pixels.assign(size_t(g.width * height), c == ' ' ? 0 : 1);
        f.glyphs.push_back(g);
    }
    return f;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterFuzzDirectory();
    setNoticeHook([](const char*, const char*) { return 0; });
    std::filesystem::create_directories("art");
    for (int i = 0; i < 9; ++i) kit::saveFont(fontNames[i], font(6 + i));
    fontSet = new FontSet(fontNames, 9);
    // Every section with a few pages at offsets the inputs reach.
    kit::PageIndexWriter index;
    for (char letter = '0'; letter <= 'P'; ++letter) {
        index.section(letter, std::string("Section ") + letter, 1);
        for (uint32_t offset : {5u, 40u, 300u, 2000u}) index.page("P" + std::to_string(offset), letter, offset, 1);
    }
    writeHostFile("dbdata/ptr.ENG", index.bytes());
    // One input file behind every page file's name.
    for (uint8_t type : allPageTypes) {
        const PageTypeInfo* info = pageTypeInfo(type);
        if (!info->pageFile) continue;
        std::string name = std::string(info->pageFile).substr(7) + (info->localized ? ".ENG" : "");
        std::string path = "dbdata/" + name;
        unlink(path.c_str());
        if (symlink("../input.txt", path.c_str()) != 0) abort();
    }
    return 0;
}

namespace {

// The page types that have a page file.
std::vector<uint8_t> typesWithFiles() {
    std::vector<uint8_t> types;
    for (uint8_t type : allPageTypes)
        if (pageTypeInfo(type)->pageFile) types.push_back(type);
    return types;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const std::vector<uint8_t> types = typesWithFiles();
    static EncyclopediaBrowser b;
    static const bool indexLoaded = (b.loadIndex(PageFont), !b.failed);
    if (!indexLoaded) abort();
    writeFuzzFile("input.txt", data, size - 1);
    b.closePageFile();
    {
        const uint8_t type = types[data[size - 1] % types.size()];
        try {
            b.failed = 0;
            b.pageType = type;
            if (isListType(type)) {
                b.openListPage();
                if (b.list)
                    for (int column = 1; column <= b.listColumns; ++column)
                        for (int y = -5; y < 400; y += 37) b.list->hover(Point(3, int16_t(y)), column, false);
                return 0;
            }
            b.openPageType(true, false);
            if (b.failed) return 0;
            {
                // The first page or the second, as the input's second-last byte says.
                b.setPage(size > 1 ? data[size - 2] & 1 : 0);
                b.render = b.renderPage(true);
                b.updateArrows();
                for (int k = 0; k < 3; ++k) b.nextPage();
                for (int k = 0; k < 4; ++k) b.previousPage();
                b.pushCurrentPage();
                b.goBack();
            }
        } catch (const Error&) {
        }
    }
    return 0;
}
