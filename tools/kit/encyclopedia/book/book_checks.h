// The encyclopedia compiled and checked: the sources become the index "dbdata\ptr" and the
// page files, which are then read back and measured with the game's own code (the index
// reader, the link search, the layout, the headings, the tables, the selection lists and the
// page renderer), so that whatever passes here is drawn by the game as it was meant. Every
// problem names the source file and line it comes from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/encyclopedia/book/book_source.h"
#include "tools/kit/encyclopedia/page_file_writer.h"

namespace kit::book {

struct Problem {
    std::string where;  // "file:line"
    std::string what;
    std::string text() const { return where + ": " + what; }
};

struct CompiledBook {
    Book book;  // files keyed by the game's names ("dbdata\\biotxt")
    // Where each page's text begins in its page file, by section, page 0 first.
    std::vector<std::vector<uint32_t>> offsets;
};

// The page file of a section as the game names it ("dbdata\\biotxt"); "" for the media
// section '0' and for letters no page type reads.
std::string pageFileOf(char letter);
// The same, as a path in the data tree on this machine ("dbdata/biotxt.ENG"); the index is
// "dbdata\\ptr".
std::string hostPathOf(const std::string& gameName);

// Builds the index and the page files; what the writers would refuse comes back as problems
// (and an empty book).
CompiledBook compileBook(const BookSource& source, std::vector<Problem>& problems);

// What the check measured, for the compiler's report.
struct BookFigures {
    int pages = 0;
    int displays = 0;
    int links = 0;
    int mostDisplays = 0;
    size_t bytes = 0;
};

// Everything the game needs of the content, on a book whose files lie in the current
// directory's data tree (as hostPathOf names them), with the game's fonts loaded and its
// language file readable. No problems: the game shows every page as written. With a folder for
// previews, every display page is also written there as a picture to look at.
std::vector<Problem> checkBook(const BookSource& source, const CompiledBook& compiled, BookFigures* figures = nullptr,
                               const std::string& previews = "");

} // namespace kit::book
