/*
 * Reads a sprite recipe and draws each sprite onto one reused OwnedViewport canvas with the
 * framework's drawing calls; "end" copies the canvas pixels into a SpriteSource and appends it.
 * Image lines load small pixel maps through readPixelMap and draw them keyed. buildSpriteLibrary
 * reads a recipe, then saves the sprites. Each reader stops at the first fault with a "file:line:
 * what" error and an empty result.
 */
#include "tools/kit/sources/sprite_builder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "framework/graphics/draw.h"

namespace kit {

namespace {

struct PixelMap {
    int width = 0;
    int height = 0;
    // Row-major, width*height entries once complete, each 0..255 or -1.
    std::vector<int> pixels;   // -1 transparent
};

// Keeps the trailing slash so that directory + file joins directly; with no slash the result is
// empty and the file is taken as given.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool readPixelMap(const std::string& path, PixelMap& map, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    // Character to colour; '.' starts as -1 for transparent.
    std::map<char, int> colours;
    colours['.'] = -1;
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& what) {
        error = path + ":" + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        if (word == "pixmap") {
            if (!(words >> map.width >> map.height) || map.width <= 0 || map.height <= 0 || map.width > 4096 ||
                map.height > 4096)
                return fail("bad pixmap size");
        } else if (word == "map") {
            std::string symbol;
            int colour;
            if (!(words >> symbol >> colour) || symbol.size() != 1 || colour < 0 || colour > 255)
                return fail("bad map line");
            colours[symbol[0]] = colour;
        } else if (word == "row") {
            std::string row;
            words >> row;
            // Rows are checked against the width in force, so the pixmap line must come first, or
            // every non-empty row fails.
            if (int(row.size()) != map.width) return fail("row length differs from the pixmap width");
            for (char c : row) {
                auto it = colours.find(c);
                if (it == colours.end()) return fail(std::string("unmapped character '") + c + "'");
                map.pixels.push_back(it->second);
            }
        } else {
            return fail("unknown word " + word);
        }
    }
    if (map.width == 0) return fail("no pixmap line");
    // Catches too few or too many rows.
    if (int(map.pixels.size()) != map.width * map.height) return fail("wrong number of rows");
    return true;
}

} // namespace

std::vector<SpriteSource> readSpriteRecipe(const std::string& recipePath, std::string& error) {
    std::vector<SpriteSource> sprites;
    error.clear();
    std::ifstream in(recipePath);
    if (!in) {
        error = recipePath + ": cannot open";
        return {};
    }
    const std::string directory = directoryOf(recipePath);
    std::string line;
    int lineNumber = 0;
    // True between "sprite" and "end".
    bool open = false;
    SpriteSource current;
    // One canvas serves every sprite; "size" resizes and clears it to 0, so each sprite starts in
    // colour 0.
    OwnedViewport canvas;
    auto fail = [&](const std::string& what) {
        error = recipePath + ":" + std::to_string(lineNumber) + ": " + what;
        return std::vector<SpriteSource>();
    };
    auto colourOk = [](int c) { return c >= 0 && c <= 255; };
    while (std::getline(in, line)) {
        ++lineNumber;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        if (word == "sprite") {
            int number;
            if (open) return fail("sprite inside a sprite");
            // The number must equal the count so far: 0, then 1, and so on. Any further words here
            // are not read.
            if (!(words >> number) || number != int(sprites.size())) return fail("sprites must be numbered 0, 1, 2, ... in order");
            current = SpriteSource();
            open = true;
            continue;
        }
        if (!open) return fail("'" + word + "' outside a sprite");
        if (word == "size") {
            int w, h;
            if (!(words >> w >> h) || w <= 0 || h <= 0 || w > 4096 || h > 4096) return fail("bad size");
            current.width = w;
            current.height = h;
            canvas.resize(Point(w, h));
            canvas.clear(0);
            continue;
        }
        if (word == "end") {
            if (current.width == 0) return fail("sprite without a size");
            // Copies the first width*height canvas bytes, row after row, into the sprite.
            current.pixels.assign(canvas.image->pixels, canvas.image->pixels + size_t(current.width) * current.height);
            sprites.push_back(current);
            open = false;
            continue;
        }
        if (word == "compress") {
            current.compress = true;
            continue;
        }
        std::vector<int> n;
        std::string file;
        if (word == "image" && !(words >> file)) return fail("image needs a file");
        // Integers are taken until the first non-number; a stray word leaves the count short and
        // the line fails as bad.
        for (int v; words >> v;) n.push_back(v);
        // An exact count: one number too many or too few sends the line to "bad line".
        auto need = [&](size_t count) { return n.size() == count; };
        // Only these commands need a size; key, frame, offset and the like may come first.
        bool drawing = word == "fill" || word == "pixel" || word == "line" || word == "hline" || word == "vline" ||
                       word == "rect" || word == "box" || word == "bevel" || word == "stipple" || word == "image";
        if (drawing && current.width == 0) return fail("draw before size");
        // Only colours are range-checked; coordinates go to the canvas as given.
        if (word == "fill" && need(1) && colourOk(n[0])) {
            canvas.clear(uint8_t(n[0]));
        } else if (word == "key" && need(1) && colourOk(n[0])) {
            current.transparent = uint8_t(n[0]);
        } else if (word == "frame" && need(2)) {
            current.frameWidth = uint16_t(n[0]);
            current.frameHeight = uint16_t(n[1]);
        } else if (word == "offset" && need(2)) {
            current.xOffset = int16_t(n[0]);
            current.yOffset = int16_t(n[1]);
        } else if (word == "hotspot" && need(2)) {
            current.hotSpotX = int16_t(n[0]);
            current.hotSpotY = int16_t(n[1]);
        } else if (word == "extra" && need(1) && colourOk(n[0])) {
            current.extra = uint8_t(n[0]);
        } else if (word == "flags" && need(1) && n[0] >= 0 && n[0] <= 31) {
            current.flags = uint8_t(n[0]);
        } else if (word == "pixel" && need(3) && colourOk(n[2])) {
            canvas.putPixel(Point(n[0], n[1]), uint8_t(n[2]));
        } else if (word == "line" && need(5) && colourOk(n[4])) {
            canvas.line(Point(n[0], n[1]), Point(n[2], n[3]), uint8_t(n[4]));
        } else if (word == "hline" && need(4) && colourOk(n[3])) {
            canvas.hline(n[0], n[1], n[2], uint8_t(n[3]));
        } else if (word == "vline" && need(4) && colourOk(n[3])) {
            canvas.vline(n[0], n[1], n[2], uint8_t(n[3]));
        } else if (word == "rect" && need(5) && colourOk(n[4])) {
            canvas.rectangle(n[0], n[1], n[2], n[3], uint8_t(n[4]));
        } else if (word == "box" && need(5) && colourOk(n[4])) {
            canvas.fillRect(n[0], n[1], n[2], n[3], uint8_t(n[4]));
        } else if (word == "bevel" && need(6) && colourOk(n[4]) && colourOk(n[5])) {
            canvas.bevel(n[0], n[1], n[2], n[3], uint8_t(n[4]), uint8_t(n[5]));
        } else if (word == "stipple" && need(5) && colourOk(n[4])) {
            canvas.stipple(Box(n[0], n[1], n[2], n[3]), uint8_t(n[4]));
        } else if (word == "image" && need(2)) {
            PixelMap map;
            std::string mapError;
            if (!readPixelMap(directory + file, map, mapError)) return fail(mapError);
            // Drawn as a keyed image whose key is a colour the map does not use.
            int key = 0;
            while (key < 256 && std::find(map.pixels.begin(), map.pixels.end(), key) != map.pixels.end()) ++key;
            if (key == 256) return fail("pixmap uses all 256 colours and a transparent one");
            KeyedImage picture(map.width, map.height, uint8_t(key));
            for (size_t i = 0; i < map.pixels.size(); ++i)
                picture.pixels[i] = uint8_t(map.pixels[i] < 0 ? key : map.pixels[i]);
            canvas.drawKeyed(picture, Point(n[0], n[1]));
        } else {
            return fail("bad line '" + word + "'");
        }
    }
    // The last sprite also needs its "end".
    if (open) return fail("sprite not closed with end");
    return sprites;
}

// Success is judged by an empty error, not by the list, so a recipe with no sprites writes an
// empty library.
bool buildSpriteLibrary(const std::string& recipePath, const std::string& outputPath, std::string& error) {
    std::vector<SpriteSource> sprites = readSpriteRecipe(recipePath, error);
    if (!error.empty()) return false;
    if (!saveSpriteLibrary(outputPath, sprites)) {
        error = outputPath + ": cannot write";
        return false;
    }
    return true;
}

} // namespace kit
