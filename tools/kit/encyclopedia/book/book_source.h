// The encyclopedia's sources in data/encyclopedia: sections.txt names the sections in the
// order of the index, each with the file that holds its pages; portraits.txt the people of the
// biographies; pictures.txt the titles of the pictures (the pictures list is made from it).
//
// A section file holds its pages one after another. A page starts with a header line
//
//     == KEYWORD | KEYWORD2 | MEDIA | YEARS
//
// (all but the keyword may be left out, "-" leaves one empty): the keyword a link finds it by
// (the first page's is the section's own title), a second keyword, the media number (the
// portrait of a biography), and the years its dates must lie in ("1863" or "1861-1865").
// The lines up to the next header are the page's text in the page mark-up, kept as written;
// lines starting with '#' are comments. Every failure names the file and the line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/encyclopedia/page_file_writer.h"

namespace kit::book {

struct SourcePlace {
    std::string file;
    int line = 0;
    std::string text() const { return file + ":" + std::to_string(line); }
};

struct SourcePage {
    std::string keyword;
    std::string keyword2;
    int media = 0;
    int firstYear = 0;   // 0: any year
    int lastYear = 0;
    SourcePlace header;
    std::string text;                // the lines joined by '\n'
    std::vector<int> lines;          // the source line of each text line
};

struct SourceSection {
    char letter = '0';
    std::string file;                // the source file's name
    SourcePlace place;               // its line in sections.txt
    std::vector<SourcePage> pages;   // page 0 first
};

struct Portrait {
    int number = 0;
    std::string name;
    std::string side;
    std::string rank;
    int born = 0;
    int died = 0;
    SourcePlace place;
};

struct Picture {
    int number = 0;
    std::string title;
    std::string scene;
    SourcePlace place;
};

struct BookSource {
    std::vector<SourceSection> sections;  // in the order of the index
    std::vector<Portrait> portraits;      // by number, 1 first
    std::vector<Picture> pictures;        // by number, 0 first
};

// Reads the whole source folder; throws kit::theatre_text::SourceError naming the file and line.
BookSource readBookSource(const std::string& folder);
// One section file (for tests).
SourceSection readSectionFile(char letter, const std::string& path);
// The pictures list made from pictures.txt: a page a picture, its title after "~h".
SourceSection picturesSection(const std::vector<Picture>& pictures, const SourcePlace& place);

// The sections as the book writer takes them; `pageFile(letter)` names each section's file
// ("" for the media section).
template <typename PageFileOf>
std::vector<BookSection> bookSections(const BookSource& source, PageFileOf pageFile) {
    std::vector<BookSection> out;
    for (const SourceSection& s : source.sections) {
        BookSection b;
        b.letter = s.letter;
        b.file = pageFile(s.letter);
        b.title = s.pages.front().keyword;
        b.title2 = s.pages.front().keyword2;
        b.media = uint16_t(s.pages.front().media);
        b.page0 = b.file.empty() ? "" : s.pages.front().text;
        for (size_t i = 1; i < s.pages.size(); ++i) {
            BookPage p;
            p.keyword = s.pages[i].keyword;
            p.keyword2 = s.pages[i].keyword2;
            p.media = uint16_t(s.pages[i].media);
            p.text = s.pages[i].text;
            b.pages.push_back(p);
        }
        out.push_back(b);
    }
    return out;
}

} // namespace kit::book
