// A small encyclopedia of our own, written by the data kit's writers: an index with a section
// for every page type, page files, a background picture for every kind of page (each in a
// colour of its own, with the control icons painted in), the icons, portraits, pictures,
// maps, two animations and the songs. Shared by the tests and the benchmark.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/texts/names.h"
#include "encyclopedia/browser/encyclopedia_browser.h"
#include "tools/kit/encyclopedia/page_file_writer.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/files/module_writer.h"
#include "tools/kit/images/flic_writer.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/images/spr_writer.h"

namespace encyclopedia_test {

inline kit::SpriteSource plainSprite(int w, int h, uint8_t colour) {
    kit::SpriteSource s;
    s.width = w;
    s.height = h;
    s.pixels.assign(size_t(w * h), colour);
    return s;
}

// Colours of the fixture's pictures.
constexpr uint8_t IconInk = 200;          // icon n is 200 + n
constexpr uint8_t OrnamentInk = 209;
constexpr uint8_t PortraitInk = 180;      // portrait n (media n + 1) is 180 + n
constexpr uint8_t PictureInk = 170;       // picture n is 170 + n
constexpr uint8_t MapInk = 150;           // map n of the table is 150 + n
constexpr uint8_t AnimationInk = 140;     // every frame of the animations

// The background pictures, each a colour of its own.
struct Background {
    const char* name;
    uint8_t colour;
};
inline const std::vector<Background>& backgrounds() {
    static const std::vector<Background> list = {
        {"datamain", 30}, {"biogslct", 31}, {"biogtext", 32}, {"weapslct", 33}, {"tacttext", 34}, {"battslct", 35},
        {"history", 36},  {"features", 37}, {"histslct", 38}, {"tcatslct", 39}, {"flictext", 41},
    };
    return list;
}
inline uint8_t backgroundColour(const char* name) {
    std::string n = name;
    n = n.substr(n.find('\\') + 1);
    for (const Background& b : backgrounds())
        if (n == b.name) return b.colour;
    return 0;
}

// A palette to look at: every entry a colour of its own, text white, links blue.
inline std::vector<uint8_t> fixturePalette() {
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 256; ++i) {
        p[size_t(i * 3)] = uint8_t(40 + (i * 37) % 180);
        p[size_t(i * 3 + 1)] = uint8_t(40 + (i * 91) % 180);
        p[size_t(i * 3 + 2)] = uint8_t(40 + (i * 53) % 180);
    }
    auto set = [&](int i, int r, int g, int b) {
        p[size_t(i * 3)] = uint8_t(r);
        p[size_t(i * 3 + 1)] = uint8_t(g);
        p[size_t(i * 3 + 2)] = uint8_t(b);
    };
    set(0, 0, 0, 0);
    set(240, 250, 250, 240);
    set(23, 80, 140, 255);
    set(16, 60, 60, 60);
    set(248, 255, 230, 0);
    set(60, 255, 60, 60);
    for (const Background& b : backgrounds()) set(b.colour, 30 + b.colour, 40, 60 + b.colour);
    return p;
}

// Words to fill pages with, the same every run.
inline std::string filler(int words, int seed) {
    static const char* const list[] = {"the",   "army",   "marched", "north",  "along", "river",  "at",    "dawn",
                                       "and",   "fought", "through", "fields", "of",    "wheat",  "until", "evening",
                                       "when",  "rain",   "fell",    "on",     "both",  "lines",  "guns",  "roared"};
    std::string out;
    for (int i = 0; i < words; ++i) {
        if (i) out += (i % 17 == 0) ? "\n" : " ";
        out += list[(i * 7 + seed * 5) % 24];
    }
    return out;
}

// A page entry and a section of the book, every field named.
inline kit::BookPage entry(const std::string& keyword, const std::string& text = "", uint16_t media = 0,
                           const std::string& keyword2 = "") {
    kit::BookPage p;
    p.keyword = keyword;
    p.text = text;
    p.media = media;
    p.keyword2 = keyword2;
    return p;
}
inline kit::BookSection section(char letter, const std::string& file, const std::string& title,
                                const std::string& page0, std::vector<kit::BookPage> pages = {}) {
    kit::BookSection s;
    s.letter = letter;
    s.file = file;
    s.title = title;
    s.page0 = page0;
    s.pages = std::move(pages);
    return s;
}

// The links of the first biography, in their order on the page.
constexpr const char* BiographyLinks[] = {"Beauregard", "Nowhere Land", "Sharps", "Map of Virginia", "Ordnance Table"};

inline std::vector<kit::BookSection> fixtureSections() {
    std::vector<kit::BookSection> s;
    auto page = [](const char* title, const std::string& body) { return "~h" + std::string(title) + "~\n" + body; };
    // The biographies come first: page 0 takes the media number of the first entry.
    s.push_back(section('2', "biotxt", "Anderson",
                 page("Robert Anderson", "~jMajor of artillery~\nHe held the fort in April 1861. See @Beauregard@, @Nowhere Land@, "
                                         "@Sharps@, @Map of Virginia@ and @Ordnance Table@.\n\n" + filler(40, 1)),
                 {entry("Beauregard", page("Pierre Beauregard", "Fought at @Bull Run@. See @Anderson@.\n\n" + filler(60, 2)), 2),
                  entry("Chamberlain", page("Joshua Chamberlain~^of Maine", filler(30, 3)), 0),
                  entry("Davis", page("Jefferson Davis", filler(30, 4)), 3),
                  entry("Ewell", page("Richard Ewell (1817-1872)", filler(30, 5)), 1)}));
    s.push_back(section('4', "battles", "Battles", page("The Battles", filler(50, 6)),
                 {entry("Bull Run", page("First Bull Run", filler(700, 7)), 0, "Manassas"),
                  entry("Shiloh", page("Shiloh", filler(40, 8)), 0)}));
    s.push_back(section('5', "chrono", "Chronology", page("Chronology", filler(50, 9)),
                 {entry("1861", page("The Year 1861", filler(60, 10)), 0)}));
    s.push_back(section('6', "testtabl.txt", "Ordnance Table",
                 "~HOrdnance~\nGuns of the field batteries.\n~x3Gun\nWeight of shot\nRange~\n"
                 "~c1 Napoleon ~c2 12 lb ~c3 1600 yds\n~c1 Parrott ~c2 10 lb ~c3 1900 yds\n~sRifled~\n"
                 "~c1 Ordnance rifle ~c2 9 lb ~c3 1800 yds\n~x\nThe end of the table. See @Anderson@ and @Farragut@.",
                 {}));
    s.push_back(section('8', "hist1863", "Year 1863", "~HThe Year 1863~\n" + filler(400, 11)));
    s.push_back(section('9', "features", "Features", page("Features", filler(80, 12)),
                 {entry("Camp Life", page("Camp Life", filler(1000, 13)), 0),
                  entry("Medicine", page("Medicine", filler(40, 14)), 0)}));
    s.push_back(section(':', "briefhis", "Brief History", "~HA Brief History~\n" + filler(500, 15)));
    s.push_back(section('?', "artill", "Artillery Weapons", "~HArtillery~\n" + filler(60, 16)));
    s.push_back(section('@', "cavtact", "Cavalry Tactics Page", "~HCavalry Tactics~\n" + filler(60, 17)));
    s.push_back(section('A', "infweap", "Infantry Weapons", "~HInfantry Weapons~\n" + filler(60, 18)));
    s.push_back(section('B', "hist1861", "Year 1861", "~HThe Year 1861~\n" + filler(100, 19)));
    s.push_back(section('D', "songs", "Bonnie Blue Flag", page("The Bonnie Blue Flag", filler(40, 20)),
                 {entry("Tramp", page("Tramp Tramp Tramp", "Sung in camp. See @Anderson@.\n" + filler(40, 21)), 0),
                  entry("Richmond", page("Richmond Is a Hard Road", filler(40, 22)), 0)}));
    s.push_back(section('E', "navtact", "Naval Tactics Page", "~HNaval Tactics~\n" + filler(60, 23)));
    s.push_back(section('F', "cavweap", "Cavalry Weapons", "~HCavalry Weapons~\n" + filler(60, 24)));
    s.push_back(section('G', "inftact", "Infantry Tactics",
                 "~HInfantry Tactics~\nSee @Cavalry Tactics@ and @Naval Tactics@.\n" + filler(60, 25)));
    s.push_back(section('H', "arttact", "Artillery Tactics", "~HArtillery Tactics~\n" + filler(60, 26)));
    s.push_back(section('J', "navweap", "Naval Weapons", "~HNaval Weapons~\n" + filler(60, 27)));
    s.push_back(section('L', "pictures", "Sumter", page("Fort Sumter", ""),
                 {entry("Harbor", page("Charleston Harbor", ""), 0), entry("Camp", page("A Camp", ""), 0)}));
    s.push_back(section('K', "biotxt", "More Lives", "",
                 {entry("Farragut", page("David Farragut", "See @Anderson@.\n" + filler(30, 28)), 4)}));
    s.push_back(section('0', "", "Rifle Drill", "",
                 {entry("Six Pounder"), entry("Napoleon Gun"), entry("Sharps"), entry("Cannon"),
                  entry("Gunboat"), entry("Ironclad"), entry("Map of Maryland"), entry("Map of Tennessee"),
                  entry("Map of Virginia")}));
    return s;
}

// A 640 x 480 picture of one colour with the six control icons painted in their boxes.
inline kit::LbmPicture backgroundPicture(uint8_t colour) {
    kit::LbmPicture p;
    p.width = 640;
    p.height = 480;
    p.pixels.assign(640 * 480, colour);
    for (int c = 0; c < control::Count; ++c) {
        const Box& b = controlBox(c);
        int sprite = c == control::Exit ? icon::Exit : 5 - c;
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) p.pixels[size_t(y * 640 + x)] = uint8_t(IconInk + sprite);
    }
    p.palette = fixturePalette();
    return p;
}

inline std::vector<uint8_t> songModule(const std::string& title) {
    kit::Module m;
    m.title = title;
    kit::ModuleInstrument in;
    for (int i = 0; i < 100; ++i) in.samples.push_back(uint8_t(i % 20 < 10 ? 220 : 30));
    in.loopLength = 100;
    m.instruments.push_back(in);
    kit::ModuleChannel c;
    c.instrument(0);
    c.note(60);
    c.at(400);
    c.end();
    m.channels.push_back(c);
    return kit::writeModule(m);
}

// Writes the whole fixture tree under root (the current directory by default).
inline bool writeFixtureTree(const std::vector<kit::BookSection>& sections = fixtureSections(),
                             const std::string& rootDirectory = ".") {
    namespace fs = std::filesystem;
    fs::path previous = fs::current_path();
    fs::current_path(rootDirectory);
    struct Back {
        fs::path to;
        ~Back() { fs::current_path(to); }
    } back{previous};
    fs::create_directories("dbdata");
    fs::create_directories("anim");
    kit::Book book = kit::buildBook(sections);
    if (!writeHostFile("dbdata/ptr.ENG", book.index)) return false;
    for (const auto& [name, bytes] : book.files) {
        std::string path = "dbdata/" + name + (name.find('.') == std::string::npos ? ".ENG" : "");
        if (!writeHostFile(path, bytes)) return false;
    }
    for (const Background& b : backgrounds()) {
        std::string path = std::string("dbdata/") + b.name + ".LBM";
        if (!writeHostFile(path, kit::writeLbm(backgroundPicture(b.colour)))) return false;
    }
    std::vector<kit::SpriteSource> icons;
    // Next (1 and 6) fills a box one pixel taller than the others.
    for (int i = 0; i < 8; ++i) icons.push_back(plainSprite(57, i == 1 || i == 6 ? 53 : 52, uint8_t(IconInk + i)));
    icons.push_back(plainSprite(20, 20, OrnamentInk));
    if (!kit::saveSpriteLibrary("dbdata/icons_1.spr", icons)) return false;
    std::vector<kit::SpriteSource> portraits;
    for (int i = 0; i < 4; ++i) portraits.push_back(plainSprite(120, 160, uint8_t(PortraitInk + i)));
    if (!kit::saveSpriteLibrary("dbdata/biosprs.SPR", portraits)) return false;
    std::vector<kit::SpriteSource> pictures;
    for (int i = 0; i < 3; ++i) pictures.push_back(plainSprite(400, 300, uint8_t(PictureInk + i)));
    if (!kit::saveSpriteLibrary("anim/pics.SPR", pictures)) return false;
    for (int m = 0; m < MapCount; ++m) {
        kit::LbmPicture map = backgroundPicture(uint8_t(MapInk + m));
        std::string name = pageMaps[m];
        if (!writeHostFile("dbdata/" + name.substr(name.find('\\') + 1) + ".LBM", kit::writeLbm(map))) return false;
    }
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < 3; ++f) {
        std::vector<uint8_t> frame(64 * 48, AnimationInk);
        for (int x = 0; x < 64; ++x) frame[size_t((f * 10) * 64 + x)] = uint8_t(AnimationInk + 1);
        frames.push_back(frame);
    }
    std::vector<uint8_t> palette = fixturePalette();
    kit::FlicOptions options;
    options.speed = 50;
    for (const char* name : {"rifle1", "Sharps"}) {
        std::vector<uint8_t> film = kit::makeAnimation(frames, 64, 48, palette.data(), options);
        if (!writeHostFile(std::string("anim/") + name + ".fli", film)) return false;
    }
    for (const char* song : pageSongs)
        if (!writeHostFile(std::string("dbdata/") + song + ".amf", songModule(song))) return false;
    return true;
}

inline std::map<int, std::string> fixtureTexts() {
    return {{texts::Ok, "OK"},
            {texts::MissingFile, "Unable to find the file %s"},
            {texts::MissingFileButtons, "Retry|Cancel"},
            {texts::Cancel, "Cancel"},
            {texts::NoMouseDriver, "No mouse driver was found."},
            {texts::CavalryTacticsLink, "Cavalry Tactics"},
            {texts::NavalTacticsLink, "Naval Tactics"},
            {texts::ListCaption, "Battles of the War"},
            {texts::ListCaption + 1, "Features"},
            {texts::ListCaption + 2, "Songs of the War"}};
}

} // namespace encyclopedia_test
