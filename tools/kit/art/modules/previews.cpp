#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "data/art/game.h"
#include "framework/graphics/font.h"
#include "platform/headless/png_writer.h"
#include "tools/kit/art/modules/board.h"
#include "tools/kit/art/modules/game_art.h"

namespace kit::art {

namespace {

void statusLine(Image& screen, const char* text) {
    Viewport status(&screen, Box(10, 1, 497, 8));
    TextStyle style(&status, 0);
    style.flags = TextTransparent | TextCentreLines | TextCentreBlock;
    style.drawText(text);
}

// All sprites on sheets, in number order.
bool saveSheets(const std::string& dir, const std::vector<SpriteSource>& sprites, const std::vector<uint8_t>& palette) {
    int sheetNo = 0;
    size_t n = 0;
    while (n < sprites.size()) {
        Image sheet(640, 480);
        Viewport all(&sheet, Box());
        all.clear(8);
        int x = 2, y = 2, rowH = 0;
        for (; n < sprites.size(); ++n) {
            const SpriteSource& s = sprites[n];
            if (x + s.width + 2 > 640) x = 2, y += rowH + 10, rowH = 0;
            if (y + s.height + 10 > 480) break;
            for (int yy = 0; yy < s.height; ++yy)
                for (int xx = 0; xx < s.width; ++xx) {
                    uint8_t p = s.pixels[size_t(yy) * s.width + xx];
                    sheet.row(y + yy)[x + xx] = p ? p : 13;
                }
            Viewport label(&sheet, Box(x, y + s.height, 40, 8));
            TextStyle st(&label, 0);
            st.colour = 255;
            st.print("%zu", n);
            x += std::max<int>(s.width, 16) + 4;
            rowH = std::max<int>(rowH, s.height);
        }
        if (!savePng(dir + "/game_sheet" + std::to_string(sheetNo++) + ".png", sheet.pixels, 640, 480, 1, palette))
            return false;
    }
    return true;
}

// The small map and panel marks, enlarged four times.
bool saveMarks(const std::string& dir, const std::vector<SpriteSource>& sprites, const std::vector<uint8_t>& palette) {
    using namespace gamesprite;
    Image sheet(160, 64);
    Viewport(&sheet, Box()).clear(29);
    Board board(sprites, sheet);
    std::vector<int> marks = {AddSlot, PreviousUnit, NextUnit, UnionVictoryFlag, ConfederateVictoryFlag};
    for (auto [first, count] : {std::pair{StoreKind, StoreKindCount}, {FormationMarker, FormationMarkerCount}, {WaterPlace, WaterPlaceCount}})
        for (int n = first; n < first + count; ++n) marks.push_back(n);
    std::sort(marks.begin(), marks.end());
    int x = 2, y = 2;
    for (int n : marks) {
        if (x + board.sprite(n).width > 158) x = 2, y += 19;
        board.blit(n, x, y);
        x += board.sprite(n).width + 2;
    }
    return savePng(dir + "/marks.png", sheet.pixels, sheet.width, sheet.height, 4, palette);
}

// The clock as the game draws it, at four hours, enlarged, to judge the face and the skies.
bool saveClock(const std::string& dir, const std::vector<SpriteSource>& sprites, const std::vector<uint8_t>& palette) {
    Image sheet(4 * 129, 107);
    Board board(sprites, sheet);
    int hours[4][2] = {{10, 10}, {15, 0}, {0, 0}, {8, 59}};
    for (int k = 0; k < 4; ++k) {
        int ox = k * 129, hour = hours[k][0], minute = hours[k][1];
        board.blit(gamesprite::ClockFace, ox, 0);
        board.atHotSpot(gamesprite::ClockSky + ((hour + 15) % 24) / 6, ox + 65, 60);
        Viewport date(&sheet, Box(ox + 43, 66, 45, 6));
        TextStyle st(&date, 0);
        st.flags = TextTransparent | TextCentreLines | TextCentreBlock;
        st.print("%d %s %02d", 12, "Apr", 61);
        Viewport v(&sheet, Box(ox, 0, 129, 107));
        auto hand = [&](double turn, int len, int tail, uint8_t c) {
            double a = turn * 2 * M_PI;
            Point t(65 + int(len * std::sin(a)), 63 - int(len * std::cos(a))), e(65 - int(tail * std::sin(a)), 63 + int(tail * std::cos(a)));
            for (auto [dx, dy, cc] : {std::tuple{0, 1, c + 1}, {0, -1, c - 1}, {1, 0, c + 1}, {-1, 0, c - 1}}) {
                v.line(Point(65 + dx, 63 + dy), t, uint8_t(cc));
                v.line(Point(65 + dx, 63 + dy), e, uint8_t(cc));
            }
            v.line(Point(65, 63), t, c);
            v.line(Point(65, 63), e, c);
        };
        hand(((hour % 12) * 60 + minute) / 720.0, 26, 6, 254);
        hand(minute / 60.0, 31, 8, 252);
        v.putPixel(Point(65, 63), 240);
    }
    return savePng(dir + "/clock.png", sheet.pixels, sheet.width, sheet.height, 2, palette);
}

// The two screens with their buttons in place, as the game shows them.
bool saveScreens(const std::string& dir, const std::vector<SpriteSource>& sprites, const std::vector<uint8_t>& palette) {
    using namespace gamesprite;
    struct Placed {
        int n;
        Box b;
    };
    const painter::Palette paints(palette);
    Image menu(640, 480);
    drawMainMenu(menu, paints);
    Board menuBoard(sprites, menu);
    for (Placed k : {Placed{Quit, {0, 372, 129, 107}}, {Encyclopedia, {129, 372, 129, 107}}, {Options, {258, 372, 129, 107}},
                     {LoadGame, {387, 372, 129, 107}}, {Info, {518, 2, 120, 48}}, {OnePlayer, {518, 51, 120, 105}},
                     {UnionSide, {518, 158, 120, 105}}, {NewCampaign, {518, 265, 120, 105}}, {NewBattle, {518, 372, 120, 105}}})
        menuBoard.centred(k.n, k.b);
    Viewport line(&menu, Box(10, 363, 497, 8));
    TextStyle st(&line, 0);
    st.flags = TextTransparent | TextCentreBlock;
    st.print("%s %s", "Version", "1.0.33, May 28 1995");
    statusLine(menu, "Start a new campaign");

    Image realism(640, 480);
    drawRealism(realism, paints);
    Board realismBoard(sprites, realism);
    for (Placed k : {Placed{ExitButton, {0, 372, 129, 107}}, {ClockFace, {129, 372, 129, 107}}, {Options, {258, 372, 129, 107}},
                     {Encyclopedia, {387, 372, 129, 107}}, {Start, {516, 372, 123, 107}}})
        realismBoard.centred(k.n, k.b);
    for (int l = 0; l < PresetCount; ++l) realismBoard.blit(Preset + l, 517, 1 + 74 * l);
    const int xs[3] = {18, 206, 386}, ys[3] = {13, 133, 253};
    for (int k : {1, 2, 4, 5, 6, 7}) {   // the battle form
        realismBoard.blit(SettingLevel + (k % 5), xs[k % 3], ys[k / 3] + 53);
        realismBoard.blit(Setting + k, xs[k % 3], ys[k / 3]);
    }
    realismBoard.atHotSpot(ClockSky, 129 + 65, 372 + 60);
    statusLine(realism, "Choose the realism options, then begin");
    return savePng(dir + "/mn_menu_full.png", menu.pixels, 640, 480, 1, palette) &&
           savePng(dir + "/realism_full.png", realism.pixels, 640, 480, 1, palette);
}

} // namespace

bool savePng(const std::string& path, const uint8_t* pixels, int w, int h, int scale, const std::vector<uint8_t>& palette,
             int key) {
    std::vector<uint8_t> rgb(size_t(w * scale) * h * scale * 3);
    for (int y = 0; y < h * scale; ++y)
        for (int x = 0; x < w * scale; ++x) {
            uint8_t p = pixels[(y / scale) * w + x / scale];
            uint8_t* out = &rgb[(size_t(y) * w * scale + x) * 3];
            if (p == key) out[0] = 255, out[1] = 0, out[2] = 255;
            else memcpy(out, &palette[p * 3], 3);
        }
    return platform::writePng(path, w * scale, h * scale, rgb.data());
}

bool savePreviews(const std::string& dir, const std::vector<SpriteSource>& sprites, const std::vector<uint8_t>& palette) {
    return saveSheets(dir, sprites, palette) && saveScreens(dir, sprites, palette) && saveClock(dir, sprites, palette) &&
           saveMarks(dir, sprites, palette);
}

} // namespace kit::art
