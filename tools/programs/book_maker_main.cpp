// book_maker SOURCE_DIR DATA_DIR [PREVIEW_DIR]: compiles the encyclopedia's sources (data/encyclopedia) into
// the index "dbdata\ptr" and the page files of the data tree, then reads them back and checks
// them with the game's own code and the fonts of DATA_DIR. A problem names the source file and
// line; with any problem the files written are removed again and the exit status is 1. With
// PREVIEW_DIR every display page is also written there as a PNG to look at.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "encyclopedia/browser/encyclopedia_browser.h"
#include "framework/core/error.h"
#include "framework/files/language.h"
#include "framework/graphics/font.h"
#include "tools/kit/encyclopedia/book/book_checks.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/theatre/source_table.h"

namespace {

// The game's fonts, read from the data tree, as the global font set while it lives.
struct FontsInUse {
    FontSet fonts;
    FontsInUse() { fontSet = &fonts; }
    ~FontsInUse() { fontSet = nullptr; }
};

int report(const std::vector<kit::book::Problem>& problems) {
    for (const kit::book::Problem& p : problems) fprintf(stderr, "%s\n", p.text().c_str());
    fprintf(stderr, "book_maker: %zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: %s source-dir data-dir [preview-dir]\n", argv[0]);
        return 2;
    }
    auto started = std::chrono::steady_clock::now();
    const std::string sources = std::filesystem::absolute(argv[1]).string();
    const std::string previews = argc == 4 ? std::filesystem::absolute(argv[3]).string() : "";
    if (!previews.empty()) std::filesystem::create_directories(previews);
    kit::book::BookSource source;
    try {
        source = kit::book::readBookSource(sources);
    } catch (const kit::theatre_text::SourceError& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::vector<kit::book::Problem> problems;
    kit::book::CompiledBook compiled = kit::book::compileBook(source, problems);
    if (!problems.empty()) return report(problems);

    if (chdir(argv[2]) != 0) {
        fprintf(stderr, "book_maker: cannot enter %s\n", argv[2]);
        return 1;
    }
    setDataFileRetryHook([](const char*, const char*) { return 1; });
    std::vector<std::string> written;
    auto write = [&](const std::string& gameName, const std::vector<uint8_t>& bytes) {
        std::string path = kit::book::hostPathOf(gameName);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        written.push_back(path);
        return writeHostFile(path, bytes);
    };
    kit::book::BookFigures figures;
    try {
        bool ok = write(IndexFileName, compiled.book.index);
        for (const auto& [name, bytes] : compiled.book.files) ok = write(name, bytes) && ok;
        if (!ok) {
            fprintf(stderr, "book_maker: cannot write the encyclopedia into %s\n", argv[2]);
            for (const std::string& w : written) std::filesystem::remove(w);
            return 1;
        }
        FontsInUse fonts;
        problems = kit::book::checkBook(source, compiled, &figures, previews);
    } catch (const Error& e) {
        problems.push_back({sources + "/sections.txt:1", std::string("the game's code failed: ") + (e.message() ? e.message() : "")});
    }
    if (!problems.empty()) {
        for (const std::string& w : written) std::filesystem::remove(w);
        return report(problems);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    printf("book_maker: %d pages, %d display pages (at most %d on one), %d links, %zu bytes in %zu files, %.2f s\n",
           figures.pages, figures.displays, figures.mostDisplays, figures.links, figures.bytes, written.size(), seconds);
    return 0;
}
