#include "shell/screens/gauges.h"

#include <algorithm>
#include <memory>

#include "framework/graphics/font.h"
#include "framework/media/sprite_library.h"
#include "framework/graphics/viewport.h"
#include "shell/options/game_options.h"
#include "data/art/game.h"

namespace {

constexpr uint8_t GaugeGround = 242;
constexpr uint8_t GaugeFill = 100;
constexpr uint8_t GaugeTick = 250;
constexpr uint8_t GaugeText = 255;
constexpr uint8_t StrengthAbsent = 95;
constexpr uint8_t StrengthThird = 20;

// A text style over box b of v's image, pen one pixel in from the left, centred vertically.
void writeOverBox(Viewport& v, Box b, const char* text, int64_t number, bool isNumber) {
    Viewport over(v.image, Box(v.x + b.x, v.y + b.y, b.w, b.h));
    TextStyle style(&over, 0);
    style.colour = GaugeText;
    style.flags = TextTransparent | TextCentreBlock;
    style.setPen(Point(1, 0));
    if (isNumber)
        style.print("%lld", static_cast<long long>(number));
    else
        style.drawText(text);
}

// The grey table, kept for the whole run once made.
std::unique_ptr<uint8_t[]>& greyTableHolder() {
    static std::unique_ptr<uint8_t[]> table;
    return table;
}

// The victory gauge's bar.
constexpr int VictoryBarX = 30;
constexpr int VictoryBarWidth = 458;

} // namespace

void drawStrengthBar(Viewport& v, const StrengthCounts& counts, Box b) {
    // Sums and products in 64 bits: a large count times the width must not wrap.
    const int64_t a = counts.present, bb = counts.absent, c = counts.third;
    const int64_t total = a + bb + c;
    if (total == 0) {
        v.fillRect(b.x, b.y, b.w, b.h, GaugeGround);
    } else {
        int x = b.x;
        const int wa = int(b.w * a / total);
        if (wa != 0) {
            v.fillRect(x, b.y, wa, b.h, GaugeFill);
            x += wa;
        }
        const int wb = int(b.w * bb / total);
        if (wb != 0) {
            v.fillRect(x, b.y, wb, b.h, StrengthAbsent);
            x += wb;
        }
        const int wc = int(b.w * c / total);
        if (wc != 0) v.fillRect(x, b.y, wc, b.h, StrengthThird);
    }
    writeOverBox(v, b, nullptr, total, true);
}

void drawProgressBar(Viewport& v, int32_t value, int32_t maximum, Box b, const char* caption) {
    v.fillRect(b.x, b.y, b.w, b.h, GaugeGround);
    v.vline(b.x + b.w / 4, b.y, b.h, GaugeTick);
    v.vline(b.x + b.w / 2, b.y, b.h, GaugeTick);
    v.vline(b.x + (b.w * 3) / 4, b.y, b.h, GaugeTick);
    if (maximum > 0) {
        const int w = int(int64_t(value) * (b.w - 1) / maximum);
        if (w != 0) v.fillRect(b.x, b.y + 1, w, b.h - 2, GaugeFill);
    }
    if (caption) writeOverBox(v, b, caption, 0, false);
}

int victoryGaugeShare(int32_t usaPoints, int32_t csaPoints) {
    // A side below 0 points counts as 0, so neither part of the bar is ever negative and a
    // total of 0 is never divided by.
    const int64_t usa = std::max<int64_t>(usaPoints, 0);
    const int64_t csa = std::max<int64_t>(csaPoints, 0);
    if (usa + csa == 0) return VictoryBarWidth / 2;
    return int(usa * VictoryBarWidth / (usa + csa));
}

void drawVictoryGauge(Viewport& v, int32_t usaPoints, int32_t csaPoints, int32_t lowerBound, int32_t upperBound,
                      int32_t balance) {
    v.rectangle(29, 5, 460, 12, 240);
    if (SpriteLibrary* sprites = gameOptions ? gameOptions->gameSprites : nullptr) {
        sprites->draw(v, Point(10, 5), gamesprite::UnionVictoryFlag);
        sprites->draw(v, Point(495, 5), gamesprite::ConfederateVictoryFlag);
    }
    const int a = victoryGaugeShare(usaPoints, csaPoints);
    v.fillRect(VictoryBarX, 6, a, 10, 58);
    v.fillRect(VictoryBarX + a, 6, VictoryBarWidth - a, 10, 22);
    for (int32_t bound : {lowerBound, upperBound}) {
        const int x = int(int64_t(bound) * VictoryBarWidth / 100 + VictoryBarX);
        v.vline(x, 3, 2, 20);
        v.vline(x, 17, 2, 20);
    }
    v.vline(int(int64_t(balance) * VictoryBarWidth / 256 + VictoryBarX), 7, 8, 255);
}

unsigned colourDistance(const TrueColour& a, const TrueColour& b) {
    const int dr = int(a.red) - int(b.red);
    const int dg = int(a.green) - int(b.green);
    const int db = int(a.blue) - int(b.blue);
    return unsigned(dr * dr + dg * dg + db * db);
}

const uint8_t* greyTable() {
    std::unique_ptr<uint8_t[]>& table = greyTableHolder();
    if (table) return table.get();
    Screen* screen = currentScreen;
    if (!screen || !screen->palette) return nullptr;
    const TrueColour* palette = screen->palette;
    table.reset(new uint8_t[PaletteEntries]);
    for (int i = 0; i < PaletteEntries; ++i) {
        const uint8_t level = std::max({palette[i].red, palette[i].green, palette[i].blue});
        const TrueColour grey{level, level, level};
        int best = 0;
        unsigned bestDistance = colourDistance(palette[0], grey);
        for (int j = 1; j < PaletteEntries && bestDistance != 0; ++j) {
            const unsigned d = colourDistance(palette[j], grey);
            if (d < bestDistance) {
                best = j;
                bestDistance = d;
            }
        }
        table[size_t(i)] = uint8_t(best);
    }
    return table.get();
}

void greyOut(Viewport& v, Box b) {
    if (const uint8_t* table = greyTable()) v.remap(b, table);
}

void resetGreyTableForTest() { greyTableHolder().reset(); }
