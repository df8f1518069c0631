#include <map>

#include "framework/core/error.h"
#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/art/primitives/colours.h"

namespace kit::art {

namespace {

constexpr size_t PaletteSize = 768;
constexpr int EmptyMarkSide = 8;

// The battle view loads its terrain shades into entries 112-239, and the shared buttons, side
// panels and clock are drawn there too: every sprite keeps to the fixed entries, each ramp
// colour replaced by the nearest of them.
void keepOffBattleRamps(std::vector<SpriteSource>& sprites, const std::vector<uint8_t>& palette) {
    uint8_t map[256];
    for (int c = 0; c < 256; ++c) {
        map[c] = uint8_t(c);
        if (c < 112 || c > 239) continue;
        int best = -1, bestDistance = 1 << 30;
        for (int j = 1; j < 256; ++j) {
            if (j >= 112 && j <= 239) continue;
            int d = 0;
            for (int k = 0; k < 3; ++k) d += (palette[3 * c + k] - palette[3 * j + k]) * (palette[3 * c + k] - palette[3 * j + k]);
            if (d < bestDistance) bestDistance = d, best = j;
        }
        map[c] = uint8_t(best);
    }
    for (SpriteSource& s : sprites)
        for (uint8_t& p : s.pixels) p = map[p];
}

SpriteSource drawn(int width, int height, const std::function<void(Image&, Viewport&)>& draw) {
    Image image(width, height);
    Viewport v(&image, Box());
    v.clear(0);
    draw(image, v);
    SpriteSource s;
    s.width = width;
    s.height = height;
    s.pixels.assign(image.pixels, image.pixels + width * height);
    s.compress = true;
    return s;
}

// Each listed run has a drawing of its length, and each drawing a run.
std::map<int, RunArt> matchedDrawings(const std::vector<ListedSprite>& list) {
    std::map<int, RunArt> art;
    for (auto module : {frontEndArt, campaignArt, panelArt, campaignIconArt})
        for (RunArt& r : module())
            if (!art.emplace(r.first, r).second) throw Error::format("art\\game: sprite %d is drawn twice", r.first);
    std::map<int, int> lengths;
    for (const ListedSprite& s : list) ++lengths[s.first];
    for (auto [first, length] : lengths) {
        const char* name = findListed(list, first)->run.c_str();
        auto found = art.find(first);
        if (found == art.end()) throw Error::format("art\\game: no module draws %.60s (%d)", name, first);
        if (found->second.count != length)
            throw Error::format("art\\game: %.60s (%d) is listed %d long but drawn %d long", name, first, length,
                                found->second.count);
    }
    for (const auto& [first, r] : art)
        if (!lengths.count(first)) throw Error::format("art\\game: sprite %d is drawn but not listed", first);
    return art;
}

} // namespace

std::vector<SpriteSource> drawGameSprites(const std::vector<ListedSprite>& list, const std::vector<uint8_t>& palette) {
    if (palette.size() != PaletteSize) throw Error::format("art\\game: the palette has %zu bytes, not 768", palette.size());
    std::map<int, RunArt> art = matchedDrawings(list);
    std::vector<SpriteSource> sprites(list.empty() ? 0 : size_t(list.back().number) + 1);
    for (const ListedSprite& s : list) {
        SpriteSource& out = sprites[size_t(s.number)];
        out = drawn(s.width, s.height, [&](Image& image, Viewport& v) { art.at(s.first).draw(Canvas{image, v, s, list}); });
        out.hotSpotX = int16_t(s.hotSpotX);
        out.hotSpotY = int16_t(s.hotSpotY);
    }
    // Numbers nobody draws yet still exist, as a small empty mark.
    for (SpriteSource& s : sprites)
        if (s.width == 0)
            s = drawn(EmptyMarkSide, EmptyMarkSide, [](Image&, Viewport& v) { v.rectangle(0, 0, v.w, v.h, BevelDark); });
    keepOffBattleRamps(sprites, palette);
    return sprites;
}

} // namespace kit::art
