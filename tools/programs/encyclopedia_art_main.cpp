// encyclopedia_art PALETTE.TXT SOURCES DATA_DIR PREVIEW_DIR [KIND...]: paints the encyclopedia's
// pictures on the common palette into the data tree DATA_DIR (whose fonts it letters with):
// the backgrounds "dbdata\*.LBM", the icons "dbdata\icons_1.spr", the portraits
// "dbdata\biosprs.SPR", the pictures "anim\pics.SPR", the maps "dbdata\map_0?.LBM" and the
// animations "anim\*.fli", from the sources in SOURCES (the data folder: encyclopedia/, geo/,
// campaign/). PNGs of everything go to PREVIEW_DIR. KINDs (backgrounds, icons, portraits,
// pictures, maps, films) paint only those. The pictures are painted side by side, one a core.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/error.h"
#include "framework/files/language.h"
#include "framework/graphics/font.h"
#include "tools/kit/art/encyclopedia/encyclopedia_art.h"
#include "tools/kit/art/encyclopedia/maps.h"
#include "tools/kit/art/encyclopedia/scenes.h"
#include "tools/kit/art/encyclopedia/sources.h"
#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/images/flic_writer.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/sources/palette_source.h"

namespace {

namespace art = kit::encyclopedia_art;

struct FontsInUse {
    FontSet fonts;
    FontsInUse() { fontSet = &fonts; }
    ~FontsInUse() { fontSet = nullptr; }
};

// Runs the jobs on every core; the first failure is kept.
class Workshop {
public:
    void add(std::function<void()> job) { jobs_.push_back(std::move(job)); }
    std::string run() {
        std::atomic<size_t> next{0};
        auto worker = [&] {
            for (size_t i; (i = next++) < jobs_.size();) {
                try {
                    jobs_[i]();
                } catch (const Error& e) {
                    fail(e.message() ? e.message() : "error");
                } catch (const std::exception& e) {
                    fail(e.what());
                }
            }
        };
        unsigned n = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), unsigned(jobs_.size())));
        std::vector<std::thread> threads;
        for (unsigned k = 1; k < n; ++k) threads.emplace_back(worker);
        worker();
        for (std::thread& t : threads) t.join();
        return error_;
    }
    void fail(const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (error_.empty()) error_ = what;
    }

private:
    std::vector<std::function<void()>> jobs_;
    std::mutex mutex_;
    std::string error_;
};

kit::SpriteSource spriteOf(const Image& image) {
    kit::SpriteSource s;
    s.width = image.width;
    s.height = image.height;
    s.pixels.assign(image.pixels, image.pixels + size_t(image.width) * image.height);
    s.compress = true;
    return s;
}

void saveLbm(const std::string& path, const Image& image, const std::vector<uint8_t>& palette) {
    kit::LbmPicture lbm;
    lbm.width = image.width;
    lbm.height = image.height;
    lbm.palette = palette;
    lbm.pixels.assign(image.pixels, image.pixels + size_t(image.width) * image.height);
    if (!kit::saveFile(path, kit::writeLbm(lbm))) throw Error::format("cannot write %s", path.c_str());
}

void savePreview(const std::string& path, const uint8_t* pixels, int w, int h, const std::vector<uint8_t>& palette, int scale = 1) {
    if (!kit::art::savePng(path, pixels, w, h, scale, palette, -1)) throw Error::format("cannot write %s", path.c_str());
}

// Sprites side by side on sheets, to look at.
void saveSheet(const std::string& path, const std::vector<kit::SpriteSource>& sprites, size_t first, size_t count, int columns,
               const std::vector<uint8_t>& palette) {
    int cellW = 0, cellH = 0;
    for (size_t i = first; i < first + count && i < sprites.size(); ++i)
        cellW = std::max(cellW, sprites[i].width), cellH = std::max(cellH, sprites[i].height);
    int rows = int((count + size_t(columns) - 1) / size_t(columns));
    Image sheet((cellW + 4) * columns + 4, (cellH + 4) * rows + 4);
    std::fill(sheet.pixels, sheet.pixels + size_t(sheet.width) * sheet.height, uint8_t(8));
    for (size_t i = first; i < first + count && i < sprites.size(); ++i) {
        const kit::SpriteSource& s = sprites[i];
        int k = int(i - first), x = 4 + (k % columns) * (cellW + 4), y = 4 + (k / columns) * (cellH + 4);
        for (int yy = 0; yy < s.height; ++yy)
            for (int xx = 0; xx < s.width; ++xx) {
                uint8_t p = s.pixels[size_t(yy) * s.width + xx];
                sheet.row(y + yy)[x + xx] = p ? p : uint8_t(30);
            }
    }
    savePreview(path, sheet.pixels, sheet.width, sheet.height, palette);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: %s palette.txt sources-dir data-dir preview-dir [kind...]\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    auto absolute = [](std::string p) { return std::filesystem::absolute(p).string(); };
    const std::string sources = absolute(argv[2]), data = absolute(argv[3]), previews = absolute(argv[4]);
    std::set<std::string> kinds;
    for (int i = 5; i < argc; ++i) kinds.insert(argv[i]);
    auto wanted = [&](const char* kind) { return kinds.empty() || kinds.count(kind); };

    std::string error;
    const std::vector<uint8_t> palette = kit::readPaletteSource(argv[1], error);
    std::vector<art::PortraitRecipe> sitters;
    std::vector<art::PictureTitle> titles;
    std::vector<art::SceneRecipe> scenes;
    art::MapSources maps;
    if (error.empty() && wanted("portraits")) sitters = art::readPortraits(sources + "/encyclopedia/portraits.txt", error);
    if (error.empty() && wanted("pictures")) titles = art::readPictureTitles(sources + "/encyclopedia/pictures.txt", error);
    if (error.empty() && wanted("pictures")) scenes = art::readScenes(sources + "/encyclopedia/scenes.txt", titles, error);
    if (error.empty() && wanted("maps")) art::readMapSources(sources, maps, error);
    if (!error.empty()) {
        fprintf(stderr, "encyclopedia_art: %s\n", error.c_str());
        return 1;
    }
    if (chdir(data.c_str()) != 0) {
        fprintf(stderr, "encyclopedia_art: cannot enter %s\n", data.c_str());
        return 1;
    }
    setDataFileRetryHook([](const char*, const char*) { return 1; });
    try {
        FontsInUse fonts;
        const kit::painter::Palette paints(palette);
        for (const char* dir : {"/dbdata", "/anim"}) std::filesystem::create_directories(data + dir);
        std::filesystem::create_directories(previews);
        Workshop shop;

        if (wanted("backgrounds"))
            for (const art::BackgroundArt& b : art::backgrounds())
                shop.add([&, b] {
                    Image image(640, 480);
                    b.paint(image, paints);
                    saveLbm(data + "/dbdata/" + b.name + ".LBM", image, palette);
                    savePreview(previews + "/background-" + b.name + ".png", image.pixels, 640, 480, palette);
                });
        if (wanted("icons"))
            shop.add([&] {
                std::vector<kit::SpriteSource> icons = art::drawIcons(paints);
                if (!kit::saveSpriteLibrary(data + "/dbdata/icons_1.spr", icons)) throw Error::format("%s", "cannot write dbdata/icons_1.spr");
                saveSheet(previews + "/icons.png", icons, 0, icons.size(), 5, palette);
            });
        std::vector<kit::SpriteSource> portraits(sitters.size()), pictures(scenes.size());
        for (size_t i = 0; i < sitters.size(); ++i)
            shop.add([&, i] {
                Image image;
                art::paintPortrait(image, paints, sitters[i]);
                portraits[i] = spriteOf(image);
            });
        for (size_t i = 0; i < scenes.size(); ++i)
            shop.add([&, i] {
                Image image(art::SceneWidth, art::SceneHeight);
                art::paintScene(image, paints, scenes[i]);
                pictures[i] = spriteOf(image);
                pictures[i].compress = false;
                char name[64];
                snprintf(name, sizeof name, "/picture-%02zu.png", i);
                savePreview(previews + name, image.pixels, image.width, image.height, palette);
            });
        if (wanted("maps"))
            for (int n = 0; n < art::MapCount; ++n)
                shop.add([&, n] {
                    Image image(640, 480);
                    art::paintMap(image, paints, maps, n);
                    std::string file = art::mapFile(n);
                    saveLbm(data + "/dbdata/" + file + ".LBM", image, palette);
                    savePreview(previews + "/" + file + ".png", image.pixels, 640, 480, palette);
                });
        if (wanted("films"))
            for (size_t n = 0; n < art::films().size(); ++n)
                shop.add([&, n] {
                    const art::FilmArt& film = art::films()[n];
                    std::vector<std::vector<uint8_t>> frames = art::paintFilm(int(n), paints);
                    kit::FlicOptions options;
                    options.speed = uint32_t(film.speed);
                    std::vector<uint8_t> bytes = kit::makeAnimation(frames, art::FilmWidth, art::FilmHeight, palette.data(), options);
                    std::string path = data + "/anim/" + film.file;
                    if (!kit::saveFile(path, bytes)) throw Error::format("cannot write %s", path.c_str());
                    std::string name = film.file;
                    name = name.substr(0, name.find('.'));
                    for (size_t k : {size_t(0), frames.size() / 2})
                        savePreview(previews + "/film-" + name + "-" + std::to_string(k) + ".png", frames[k].data(), art::FilmWidth,
                                    art::FilmHeight, palette, 2);
                });
        std::string failed = shop.run();
        if (!failed.empty()) {
            fprintf(stderr, "encyclopedia_art: %s\n", failed.c_str());
            return 1;
        }
        if (!portraits.empty()) {
            if (!kit::saveSpriteLibrary(data + "/dbdata/biosprs.SPR", portraits)) throw Error::format("%s", "cannot write dbdata/biosprs.SPR");
            saveSheet(previews + "/portraits-1.png", portraits, 0, 27, 9, palette);
            saveSheet(previews + "/portraits-2.png", portraits, 27, 26, 9, palette);
        }
        if (!pictures.empty() && !kit::saveSpriteLibrary(data + "/anim/pics.SPR", pictures)) throw Error::format("%s", "cannot write anim/pics.SPR");
    } catch (const Error& e) {
        fprintf(stderr, "encyclopedia_art: %s\n", e.message() ? e.message() : "error");
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("encyclopedia_art: painted in %.2f s\n", seconds);
    return 0;
}
