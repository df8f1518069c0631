#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "data/art/battle.h"
#include "framework/display/screen.h"
#include "tools/kit/art/battle/battle_art.h"
#include "tools/kit/art/modules/game_art.h"

namespace kit::art {

namespace {

// Hue and saturation of the terrain ramps the game builds at run time.
constexpr uint8_t rampColours[8][2] = {{58, 255}, {79, 255}, {65, 97}, {0, 30}, {40, 100}, {30, 76}, {40, 200}, {138, 215}};

// Rows of sprites on a grass-coloured ground, each sprite's hot spot marked by a pixel of
// white below it.
bool saveSheet(const std::string& path, const std::vector<std::vector<int>>& rows, const std::vector<SpriteSource>& sprites,
               const std::vector<uint8_t>& palette) {
    constexpr int gap = 4;
    int width = 0, height = gap;
    std::vector<int> rowHeights;
    for (const std::vector<int>& row : rows) {
        int w = gap, h = 0;
        for (int n : row) {
            w += sprites[size_t(n)].width + gap;
            h = std::max(h, sprites[size_t(n)].height);
        }
        width = std::max(width, w);
        rowHeights.push_back(h + 2);
        height += h + 2 + gap;
    }
    constexpr uint8_t ground = 69, mark = 255;
    std::vector<uint8_t> sheet(size_t(width) * size_t(height), ground);
    int top = gap;
    for (size_t r = 0; r < rows.size(); ++r) {
        int left = gap;
        for (int n : rows[r]) {
            const SpriteSource& s = sprites[size_t(n)];
            const int y0 = top + rowHeights[r] - 2 - s.height;
            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x)
                    if (const uint8_t p = s.pixels[size_t(y * s.width + x)]) sheet[size_t((y0 + y) * width + left + x)] = p;
            sheet[size_t((y0 + s.hotSpotY + 1) * width + left + s.hotSpotX)] = mark;
            left += s.width + gap;
        }
        top += rowHeights[r] + gap;
    }
    return savePng(path, sheet.data(), width, height, 2, palette);
}

// The trees, the field objects and the scrub: one row per run of five sizes (a field object's
// row holds its eight turns at each size).
bool saveScenerySheet(const std::string& path, const std::vector<SpriteSource>& sprites, const std::vector<uint8_t>& palette) {
    std::vector<std::vector<int>> rows;
    for (int base : {33, 38, 43, 48, 53, 58}) rows.push_back({base, base + 1, base + 2, base + 3, base + 4});
    for (int base : {63, 143, 175, 255, 295, 375}) {
        std::vector<int> row;
        for (int zoom = 0; zoom < 5; ++zoom)
            for (int frame = 0; frame < 8 && !(base == 143 && zoom == 4); ++frame) row.push_back(base + 8 * zoom + frame);
        rows.push_back(row);
    }
    rows.push_back({415, 416, 417, 418});
    return saveSheet(path, rows, sprites, palette);
}

// The armies: the standards in one row, then a row for each pose, side and zoom step (as the
// list names them), its sprites by direction 0-7 (or view 0-3) and frame within a direction.
bool saveFigureSheet(const std::string& path, const std::vector<ListedSprite>& list, const std::vector<SpriteSource>& sprites,
                     const std::vector<uint8_t>& palette) {
    std::vector<std::string> keys;
    std::map<std::string, std::vector<std::pair<std::pair<int, int>, int>>> byKey;
    for (const ListedSprite& s : list) {
        if ((s.number >= battlesprite::FrontFace && s.number < 419) || s.purpose.find("never selected") != std::string::npos) continue;
        std::string key = s.number < battlesprite::FrontFace ? "flags" : s.purpose;
        int direction = 0, frame = 0;
        for (auto [word, into] : {std::pair{"direction ", &direction}, {"view ", &direction}, {"frame ", &frame}}) {
            const size_t at = key.rfind(word);
            if (at == std::string::npos) continue;
            size_t end = at + std::strlen(word);
            *into = std::atoi(key.c_str() + end);
            while (end < key.size() && std::isdigit(static_cast<unsigned char>(key[end]))) ++end;
            key.erase(at, end - at);
        }
        if (!byKey.count(key)) keys.push_back(key);
        byKey[key].push_back({{direction, frame}, s.number});
    }
    // Four sheets: standards and men on foot, horses, guns and the fallen, smoke; a row longer
    // than a screen goes on below.
    constexpr int wrap = 900;
    const char* names[4] = {"foot", "horses", "guns", "smoke"};
    std::vector<std::vector<int>> rows[4];
    for (const std::string& key : keys) {
        auto& entries = byKey[key];
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const int first = entries.front().second;
        const int sheet = first < 1187 ? 0 : first < 2275 ? 1 : (first >= 2403 && first < 2739) ? 3 : 2;
        std::vector<int> row;
        int width = 0;
        for (const auto& e : entries) {
            const int w = sprites[size_t(e.second)].width + 4;
            if (width + w > wrap && !row.empty()) rows[sheet].push_back(row), row.clear(), width = 0;
            row.push_back(e.second), width += w;
        }
        rows[sheet].push_back(row);
    }
    for (int k = 0; k < 4; ++k)
        if (!saveSheet(path + "-" + names[k] + ".png", rows[k], sprites, palette)) return false;
    return true;
}

} // namespace

bool saveBattlePreviews(const std::string& dir, const std::vector<ListedSprite>& list, const std::vector<SpriteSource>& sprites,
                        const std::vector<SpriteSource>& textures, const std::vector<uint8_t>& palette) {
    const SpriteSource& sky = sprites[size_t(battlesprite::Sky)];
    const SpriteSource& face = sprites[size_t(battlesprite::FrontFace)];
    if (!savePng(dir + "/sky.png", sky.pixels.data(), sky.width, sky.height, 1, palette)) return false;
    if (!savePng(dir + "/front_face.png", face.pixels.data(), face.width, face.height, 4, palette)) return false;
    if (!saveScenerySheet(dir + "/scenery.png", sprites, palette)) return false;
    if (!saveFigureSheet(dir + "/armies", list, sprites, palette)) return false;
    // The camera panel's buttons, then the zoom marks plain and current.
    std::vector<int> marks;
    for (int n = battlesprite::ZoomLevel; n <= battlesprite::ZoomLevel + 10; ++n) marks.push_back(n);
    if (!saveSheet(dir + "/camera.png",
                   {{battlesprite::TurnLeft, battlesprite::TurnRight, battlesprite::ZoomIn, battlesprite::ZoomOut}, marks},
                   sprites, palette))
        return false;
    // Each texture on the ramp it serves, at a middle shade, tiled twice each way.
    std::vector<uint8_t> shaded = palette;
    for (int k = 0; k < 8; ++k)
        for (int i = 0; i < 16; ++i) {
            const TrueColour c = TrueColour::fromHSV(rampColours[k][0], rampColours[k][1], int16_t(i * 0x400));
            shaded[size_t(3 * (112 + 16 * k + i))] = c.red;
            shaded[size_t(3 * (112 + 16 * k + i)) + 1] = c.green;
            shaded[size_t(3 * (112 + 16 * k + i)) + 2] = c.blue;
        }
    const int ramps[4] = {1, 4, 1, 5};
    std::vector<uint8_t> sheet(size_t(4 * 128 + 3 * 8) * 128, 0);
    const int width = 4 * 128 + 3 * 8;
    for (int t = 0; t < 4 && t < int(textures.size()); ++t)
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const SpriteSource& s = textures[size_t(t)];
                const uint8_t texel = s.pixels[size_t((y % s.height) * s.width + x % s.width)];
                sheet[size_t(y * width + t * 136 + x)] = uint8_t(112 + 16 * ramps[t] + 8 + texel);
            }
    return savePng(dir + "/textures.png", sheet.data(), width, 128, 2, shaded);
}

} // namespace kit::art
