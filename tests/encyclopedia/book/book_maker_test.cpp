// The encyclopedia's compiler on a small book of its own sources: a good book passes, and each
// fault the game would show wrongly is refused with the source file and line it comes from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "encyclopedia/browser/encyclopedia_browser.h"
#include "framework/files/byte_order.h"
#include "tests/framework/toolkit_fixture.h"
#include "tools/kit/encyclopedia/book/book_checks.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/theatre/source_table.h"

namespace fs = std::filesystem;
using namespace kit::book;

namespace {

// Reads the whole file as bytes, with no newline conversion, into one string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file is written in binary mode, so each "\n" stays one byte and the line counts and byte
// sizes the tests compute match the file. The temporary stream is closed at the end of the
// statement, so the text is on disk before the next read.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Counts '\n' bytes, which is the number of whole lines. A line appended next is therefore line
// lineCount + 1.
int lineCount(const std::string& path) {
    std::string t = readText(path);
    return int(std::count(t.begin(), t.end(), '\n'));
}

// A small book with every section the contents and the menus open, every media page linked.
void writeGoodBook() {
    // Paths are relative to the current directory. make() also writes the built book there, under
    // its data-tree names.
    fs::create_directories("src");
    std::string portraits, pictures;
    // Portraits are numbered in order from 1. A file whose first line is numbered 2 is refused
    // with "portraits must be numbered".
    portraits += "1 | Anne Able | usa | Colonel | 1800-1870 | army | 40 | grey, short | none | none\n";
    portraits += "2 | Ben Baker | csa | Colonel | 1810-1880 | army | 40 | grey, short | none | none\n";
    // One picture line for each of PictureCount, numbered from 0.
    for (int i = 0; i < PictureCount; ++i) pictures += std::to_string(i) + " | Picture " + std::to_string(i) + " | a scene\n";
    writeText("src/portraits.txt", portraits);
    writeText("src/pictures.txt", pictures);
    writeText("src/sections.txt",
              "2 | bios.txt\n4 | battles.txt\n5 | chrono.txt\n9 | features.txt\nD | songs.txt\n"
              "? | artill.txt\nA | infweap.txt\nF | cavweap.txt\nJ | navweap.txt\n@ | cavtact.txt\nE | navtact.txt\n"
              "G | inftact.txt\nH | arttact.txt\n: | brief.txt\n8 | h1863.txt\nB | h1861.txt\nL | pictures.txt\n"
              "0 | media.txt\n");
    // Page 0, "Lives", links both lives. The third header field of each life is its portrait,
    // which the good-book test reads back as media 1 and 2. The heading "~h" and caption "~j"
    // areas are used here because these pages have them.
    writeText("src/bios.txt",
              "# the lives\n== Lives\n~hLives~\nSee @Anne Able@ and @Ben Baker@.\n"
              "== Anne Able | Able | 1\n~hAnne Able\n(1800-1870)~\n~jColonel~\nShe was born in 1800.\n"
              "== Ben Baker | - | 2\n~hBen Baker\n(1810-1880)~\nHe fought.\n");
    // Thirteen media pages and one link to each. The links go on battles page 0, so the good book
    // holds 2 + 13 links.
    std::string media, links;
    for (int i = 0; i < 13; ++i) {
        media += "== Film " + std::to_string(i) + "\n";
        links += " @Film " + std::to_string(i) + "@";
    }
    writeText("src/media.txt", media);
    writeText("src/battles.txt", "== Battles | - | - | 1861-1865\n~hBattles~\n~jThe war~\nThe films:" + links +
                                     ".\n== First Fight | - | - | 1861\n~hFirst Fight~\nIn 1861 they met.\n");
    writeText("src/chrono.txt", "== Year One\n~h1861~\nThe first year.\n== Year Two\n~h1862~\nThe second.\n");
    writeText("src/features.txt", "== Features\n~hFeatures~\nHow they lived.\n== Camps\n~hCamps~\nTents.\n");
    std::string songs;
    // One song page for each of SongCount, all with the same heading text.
    for (int i = 0; i < SongCount; ++i) songs += "== Song " + std::to_string(i) + "\n~hSong~^by someone~\nSung.\n";
    writeText("src/songs.txt", songs);
    // The eleven remaining section files each get one page with a "~H" heading. On these pages
    // "~h" and "~j" are refused as having no heading or caption area.
    const char* longPages[][2] = {{"artill", "Artillery"}, {"infweap", "Infantry"}, {"cavweap", "Cavalry"},
                                  {"navweap", "Naval"},    {"cavtact", "Riding"},   {"navtact", "Sailing"},
                                  {"inftact", "Marching"}, {"arttact", "Gunnery"},  {"brief", "History"},
                                  {"h1863", "The Year 1863"}, {"h1861", "The Year 1861"}};
    for (auto& p : longPages)
        writeText(std::string("src/") + p[0] + ".txt",
                  std::string("== ") + p[1] + "\n~H" + p[1] + "~\nA page of words about " + p[1] + ".\n");
}

// Opens in append mode, so the good book stays and the appended lines are numbered on from
// lineCount.
void append(const std::string& file, const std::string& text) {
    std::ofstream(std::string("src/") + file, std::ios::binary | std::ios::app) << text;
}

class BookMakerTest : public toolkit_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // Stops before writing any source if the base fixture failed fatally.
        if (HasFatalFailure()) return;
        writeGoodBook();
    }

    // Reads, compiles, writes into the data tree (this directory) and checks the book.
    std::vector<Problem> make(const std::function<void(CompiledBook&)>& spoil = nullptr) {
        // If compiling reports problems, they are returned at once, so nothing is written and
        // neither spoil nor checkBook runs.
        BookSource source = readBookSource("src");
        std::vector<Problem> problems;
        CompiledBook compiled = compileBook(source, problems);
        if (!problems.empty()) return problems;
        // Runs after compiling and before writing. A test can thus damage the built bytes in ways
        // the compiler itself never would, and see checkBook catch it.
        if (spoil) spoil(compiled);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(writeHostFile(hostPathOf(IndexFileName), compiled.book.index));
        for (const auto& [name, bytes] : compiled.book.files) EXPECT_TRUE(writeHostFile(hostPathOf(name), bytes));
        // checkBook gets the source as well, which is how each problem is tied to a source file
        // and line.
        return checkBook(source, compiled);
    }

    // One problem per indented line, appended to failure messages.
    static std::string listed(const std::vector<Problem>& problems) {
        std::string s;
        for (const Problem& p : problems) s += "\n  " + p.text();
        return s;
    }
    // The place must match exactly, while the message need only contain `what`. This lets a case
    // name just a fragment of the text.
    static bool has(const std::vector<Problem>& problems, const std::string& where, const std::string& what) {
        for (const Problem& p : problems)
            if (p.where == where && p.what.find(what) != std::string::npos) return true;
        return false;
    }
};

TEST_F(BookMakerTest, AGoodBookPassesAndIsReadBackAsWritten) {
    // Filled in by checkBook at the call below, which counts the pages and links it saw.
    BookFigures figures;
    BookSource source = readBookSource("src");
    std::vector<Problem> problems;
    CompiledBook compiled = compileBook(source, problems);
    ASSERT_TRUE(problems.empty()) << listed(problems);
    ASSERT_TRUE(writeHostFile(hostPathOf(IndexFileName), compiled.book.index));
    for (const auto& [name, bytes] : compiled.book.files) ASSERT_TRUE(writeHostFile(hostPathOf(name), bytes));
    problems = checkBook(source, compiled, &figures);
    EXPECT_TRUE(problems.empty()) << listed(problems);
    // Page 0 and two lives, two battles, two years, two features, the songs and eleven long pages.
    EXPECT_EQ(figures.pages, 3 + 2 + 2 + 2 + SongCount + 11);
    // The two life links on biographies page 0 and the thirteen film links on battles page 0.
    EXPECT_EQ(figures.links, 2 + 13);
    // hostPathOf turns the backslash into '/' and adds ".ENG" to a name without an extension. A
    // name that has one, like "testtabl.txt", is kept as it is.
    EXPECT_EQ(hostPathOf("dbdata\\biotxt"), "dbdata/biotxt.ENG");
    EXPECT_EQ(hostPathOf("dbdata\\testtabl.txt"), "dbdata/testtabl.txt");
    // The game reads page 0 of the biographies with the first life's portrait.
    PageIndex index;
    // Parses the compiled index bytes directly, the way the browser reads them.
    index.parse(compiled.book.index.data(), int32_t(compiled.book.index.size()));
    // Page 0 of section '2' carries media 1, the first life's portrait. Page 2, Ben Baker, carries
    // 2.
    EXPECT_EQ(index.pageHeader('2', 0).media, 1);
    EXPECT_EQ(index.pageHeader('2', 2).media, 2);
}

TEST_F(BookMakerTest, EachFaultIsRefusedWithItsFileAndLine) {
    struct Case {
        const char* name;
        std::function<std::string()> spoil;  // returns "file:line" of the fault
        const char* what;
    };
    // Appends a battle page; the place of its n-th text line.
    auto battle = [](const std::string& lines, int n = 1) {
        // A page appended to battles.txt puts "== Added" on line at+1 and "~hAdded~" on at+2. Text
        // line n therefore falls on at+2+n, and n = 0 names the heading line.
        int at = lineCount("src/battles.txt");
        append("battles.txt", "== Added\n~hAdded~\n" + lines + "\n");
        return "src/battles.txt:" + std::to_string(at + 2 + n);
    };
    // Adds lines to the one page of the infantry weapons.
    auto longPage = [](const std::string& lines) {
        // The lines join the file's single existing page, and the first of them is line at+1.
        int at = lineCount("src/infweap.txt");
        append("infweap.txt", lines + "\n");
        return "src/infweap.txt:" + std::to_string(at + 1);
    };
    std::string many;
    // 500 words, each followed by an empty line: 1000 lines for one page, meant to run past 60
    // displays.
    for (int i = 0; i < 500; ++i) many += "word\n\n";
    std::string thirtyLinks;
    // Thirty links on one line, two more than a display may hold.
    for (int i = 0; i < 30; ++i) thirtyLinks += "@Anne Able@ ";
    const Case cases[] = {
        {"bold left open", [&] { return battle("A ~bbold start."); }, "bold (\"~b\") is not closed"},
        {"unknown code", [&] { return battle("Text ~q here."); }, "unknown code \"~q\""},
        {"table without columns", [&] { return battle("~x0"); }, "needs a number of columns"},
        {"heading left open", [&] { return battle("~HNo end"); }, "is not closed by '~'"},
        {"heading where none goes", [&] { return longPage("~hHeading~"); }, "without a heading area"},
        {"caption where none goes", [&] { return longPage("~jCaption~"); }, "without a caption area"},
        {"link of 43 characters", [&] { return battle("@" + std::string(43, 'k') + "@"); }, "over 42 characters"},
        {"link to nothing", [&] { return battle("See @Nowhere@."); }, "names no page"},
        {"link caught by an earlier keyword's end",
         [&] {
             // "Baker" takes lines at+1 to at+3 and "Other" takes at+4 to at+6. The link on at+6
             // is expected to resolve to the earlier keyword "Ben Baker" instead of the page
             // "Baker".
             int at = lineCount("src/battles.txt");
             append("battles.txt", "== Baker\n~hBaker~\nThe place.\n== Other\n~hOther~\nSee @Baker@.\n");
             return "src/battles.txt:" + std::to_string(at + 6);
         },
         "lands on \"Ben Baker\""},
        {"link into the pictures", [&] { return battle("See @Picture 5@."); }, "leads into section 'L'"},
        {"title of 59 characters", [&] {
             // The fault is expected at the "==" line, at+1, and not at the heading line.
             int at = lineCount("src/battles.txt");
             append("battles.txt", "== Long\n~h" + std::string(60, 'T') + "~\nText.\n");
             return "src/battles.txt:" + std::to_string(at + 1);
         },
         "reaches 59 characters"},
        {"title wider than its column", [&] {
             int at = lineCount("src/battles.txt");
             // Five 8-letter words and one of 4, with five spaces: 49 characters. This is under
             // the 59-character limit, so only the width check can refuse it.
             append("battles.txt", "== Wide\n~hWWWWWWWW WWWWWWWW WWWWWWWW WWWWWWWW WWWWWWWW WWWW~\nText.\n");
             return "src/battles.txt:" + std::to_string(at + 1);
         },
         "wider than its list column"},
        {"word wider than its column", [&] { return longPage(std::string(100, 'w')); }, "a word wider than its column"},
        {"page of more than 60 displays",
         [&] {
             int at = lineCount("src/battles.txt");
             append("battles.txt", "== Endless\n~hEndless~\n" + many);
             return "src/battles.txt:" + std::to_string(at + 1);
         },
         "more than 60 display pages"},
        {"page file over 200000 bytes",
         [&] {
             std::string words;
             // 21000 words of 11 bytes each is 231000 bytes, past 200000. Every twelfth word ends
             // a line, which gives 1750 lines.
             for (int i = 0; i < 21000; ++i) words += i % 12 == 11 ? "wordsworth\n" : "wordsworth ";
             append("features.txt", "== Huge\n~hHuge~\n" + words);
             // An oversized page file is blamed on the sections.txt line that names features.txt.
             return std::string("src/sections.txt:4");
         },
         "over 200000"},
        {"character outside the fonts", [&] { return battle("A caf\xe9."); }, "outside fonts 1 and 8"},
        {"more than 28 links on a display", [&] { return battle(thirtyLinks, 0); }, "holds 30 links"},
        {"portrait outside 1 to 53",
         [&] {
             int at = lineCount("src/bios.txt");
             // Portrait 54 is one past the highest allowed. The fault is expected at the page's
             // "==" line.
             append("bios.txt", "== Cora Cole | - | 54\n~hCora Cole\n(1800-1870)~\nText.\n");
             return "src/bios.txt:" + std::to_string(at + 1);
         },
         "portrait is 1 to 53"},
        {"table too narrow for its columns",
         [&] {
             int at = lineCount("src/features.txt");
             // "~x9" opens a table of nine columns, a to i. The fault is expected at that line,
             // at+3.
             append("features.txt", "== Narrow\n~hNarrow~\n~x9a\nb\nc\nd\ne\nf\ng\nh\ni~\n~c1 x\n~x\n");
             return "src/features.txt:" + std::to_string(at + 3);
         },
         "too narrow"},
        {"more than 25 features",
         [&] {
             for (int i = 0; i < 24; ++i) append("features.txt", "== Extra " + std::to_string(i) + "\n~hExtra~\nText.\n");
             return "src/features.txt:" + std::to_string(7 + 3 * 23);
         },
         "more than 25 feature pages"},
        {"page no one reaches",
         [&] {
             // Section '6' is listed and compiled, but no hot spot, list row or link leads to it.
             append("sections.txt", "6 | table.txt\n");
             writeText("src/table.txt", "== Table\n~HTable~\nNumbers.\n");
             return std::string("src/table.txt:1");
         },
         "no hot spot, list row or link reaches"},
        {"page end inside a page", [&] { return battle("One @@ two."); }, "ends a page"},
        {"biographies not first",
         [&] {
             std::string s = readText("src/sections.txt");
             writeText("src/sections.txt", s.substr(s.find('\n') + 1) + "2 | bios.txt\n");
             return std::string("src/sections.txt:1");
         },
         "must be the first section"},
        {"first life beyond 121 bytes",
         [&] {
             std::string s = readText("src/bios.txt");
             // Replaces the 8 characters "== Lives" so the keyword becomes "Lives" plus 110 more
             // characters. The fault is blamed on the sections.txt line of the biographies.
             s.replace(s.find("== Lives"), 8, "== Lives " + std::string(110, 'x'));
             writeText("src/bios.txt", s);
             return std::string("src/sections.txt:1");
         },
         "first 121 bytes"},
        {"year outside the page's years",
         [&] {
             int at = lineCount("src/battles.txt");
             // The page covers only 1861, and the year 1870 in its text is on line at+3.
             append("battles.txt", "== Dated | - | - | 1861\n~hDated~\nIn 1870 it ended.\n");
             return "src/battles.txt:" + std::to_string(at + 3);
         },
         "the year 1870 lies outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a freshly written good book, so faults never pile up and each
        // line number is computed against a known file.
        fs::remove_all("src");
        writeGoodBook();
        std::string where = c.spoil();
        std::vector<Problem> problems = make();
        // The failure message names the expected place and text, then every problem that was
        // found.
        EXPECT_TRUE(has(problems, where, c.what)) << where << ": " << c.what << listed(problems);
    }
}

TEST(PageFileWriter, NoPageBeginsWhereItsOffsetWouldReadAsMarkUp) {
    // Pages of growing length: their offsets pass low bytes of '@' and '~' again and again, and
    // the windows 0x4000-0x40FF and 0x7E00-0x7EFF.
    kit::PageFileWriter w;
    std::vector<std::pair<uint32_t, std::string>> pages;
    for (int n = 1; n <= 600; ++n) {
        // Each page is one byte longer than the one before. The offsets step through every
        // low-byte value many times over.
        std::string text = "~hPage " + std::to_string(n) + "~\n" + std::string(size_t(n), 'x');
        pages.push_back({w.page(text), text});
    }
    w.endSection();
    const std::vector<uint8_t>& bytes = w.bytes();
    // The file must reach past 0x7F00, so both windows named above fall inside it.
    ASSERT_GT(bytes.size(), 0x7F00u);
    int padded = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        uint32_t at = pages[i].first;
        SCOPED_TRACE(at);
        // Every offset the writer returns must pass isIndexSafeNumber.
        EXPECT_TRUE(kit::isIndexSafeNumber(at));
        // The page follows the end mark of the one before at once (Previous steps back over it)
        // and is whole.
        if (i > 0) {
            // Keeps the check below from reading before the start of the file.
            ASSERT_GE(at, 4u);
            EXPECT_EQ(std::string(bytes.begin() + at - 4, bytes.begin() + at), "@@\r\n");
            // Counts the pages whose byte seven back, just before the previous end mark, is a
            // space. More than two such pages must occur.
            padded += bytes[at - 7] == ' ';
        }
        // Eight bytes because the shortest text, "~hPage 1", is exactly that long.
        EXPECT_EQ(std::string(bytes.begin() + at, bytes.begin() + at + 8), pages[i].second.substr(0, 8));
    }
    EXPECT_GT(padded, 2);
    // 0x40 is the byte of '@'. buildBook refuses such a number in a section, and just as well a
    // title that holds '@', with std::invalid_argument.
    EXPECT_THROW(kit::buildBook({kit::BookSection{'2', "x", "Lives", 0x40, "", {}, ""}}), std::invalid_argument);
    EXPECT_THROW(kit::buildBook({kit::BookSection{'2', "x", "Li@ves", 0, "", {}, ""}}), std::invalid_argument);
}

TEST_F(BookMakerTest, AnIndexNumberReadAsMarkUpIsRefused) {
    std::vector<Problem> problems = make([&](CompiledBook& c) {
        PageIndex index;
        index.parse(c.book.index.data(), int32_t(c.book.index.size()));
        for (const IndexRecord& r : index.records())
            if (!r.header && r.letter == '4') {
                bytes::putLe16(c.book.index.data() + r.letterAt + 5, 0x7E40);
                break;
            }
    });
    EXPECT_TRUE(has(problems, "src/battles.txt:5", "a number with a byte read as '@'")) << listed(problems);
}

TEST_F(BookMakerTest, EachPageEndsWithTheMarkThatSaysWhatNextDoes) {
    // Page 0 of the battles ended as if the section ended there: Next would go back to page 0.
    std::vector<Problem> problems = make([&](CompiledBook& c) {
        // Battles page 0 ends at the first "@@\r\n". Rewriting its last two bytes turns it into
        // "@@@\n".
        std::vector<uint8_t>& f = c.book.files.at("dbdata\\battles");
        const std::string text(f.begin(), f.end());
        size_t end = text.find("@@\r\n");
        ASSERT_NE(end, std::string::npos);
        f[end + 2] = '@';
        f[end + 3] = '\n';
    });
    // The fault is blamed on page 0's header line.
    EXPECT_TRUE(has(problems, "src/battles.txt:1", "does not end with \"@@\"")) << listed(problems);
}

TEST_F(BookMakerTest, PagesAtOffsetZeroOrTwoAreRefused) {
    for (uint32_t offset : {0u, 2u}) {
        std::vector<Problem> problems = make([&](CompiledBook& c) {
            // The first battle after the section's own page.
            PageIndex index;
            index.parse(c.book.index.data(), int32_t(c.book.index.size()));
            size_t first = 0;
            // Finds the battles header record; the record after it is page 1, "First Fight".
            while (first < index.records().size() && !(index.records()[first].header && index.records()[first].letter == '4'))
                ++first;
            const IndexRecord& r = index.records()[first + 1];
            // Writes the bad offset as 32 bits little-endian, one byte after the record's letter.
            bytes::putLe32(c.book.index.data() + r.letterAt + 1, offset);
        });
        EXPECT_TRUE(has(problems, "src/battles.txt:5", "0 and 2 are no page")) << offset << listed(problems);
    }
}

TEST_F(BookMakerTest, BadSourceLinesNameTheirFileAndLine) {
    struct Case {
        const char* file;
        std::string text;
        const char* expected;
    } cases[] = {
        {"battles.txt", "Words before any page.\n== Page\n~hPage~\n", "src/battles.txt:1: text before the first page header"},
        {"battles.txt", "== \n~hPage~\n", "src/battles.txt:1: a page needs a keyword"},
        {"battles.txt", "== Page | - | x\n~hPage~\n", "src/battles.txt:1: the media number"},
        {"battles.txt", "== Page | - | - | 1865-1861\n~hPage~\n", "src/battles.txt:1: years \"1865-1861\" run backwards"},
        {"portraits.txt", "2 | Anne Able | usa | Colonel | 1800-1870 | army | 40 | grey | none | none\n",
         "src/portraits.txt:1: portraits must be numbered"},
        {"portraits.txt", "1 | Anne Able | usa | Colonel | 1870-1800 | army | 40 | grey | none | none\n",
         "src/portraits.txt:1: death must come after birth"},
        {"sections.txt", "2 | bios.txt\n2 | bios.txt\n", "src/sections.txt:2: section '2' is named twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        fs::remove_all("src");
        writeGoodBook();
        // Replaces the whole file with the bad text, while every other file stays as the good book
        // has it.
        writeText(std::string("src/") + c.file, c.text);
        try {
            // Must throw SourceError, and its message must contain "file:line: " and the fault.
            // ADD_FAILURE marks a source that was accepted.
            readBookSource("src");
            ADD_FAILURE() << "accepted";
        } catch (const kit::theatre_text::SourceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

} // namespace
