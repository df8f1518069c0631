// The encyclopedia's animations: the rifle-musket's and the carbine's ranks fire forward, each
// man clear of the others, and their smoke is lit from the sun's side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tools/kit/art/encyclopedia/encyclopedia_art.h"
#include "tools/kit/art/encyclopedia/stage.h"
#include "tools/kit/sources/palette_source.h"

namespace {

namespace art = kit::encyclopedia_art;

// On the frame of the volley every man's flash and smoke lie before his own muzzle, his
// muzzle before his own body, and neither his muzzle, his flash nor his line of fire (on from
// the muzzle, level) touches another man.
TEST(RankFilms, EveryManFiresForwardClearOfTheOthers) {
    for (const char* file : {"rifle1.fli", "Sharps.fli"}) {
        SCOPED_TRACE(file);
        const auto& films = art::films();
        const auto film = std::find_if(films.begin(), films.end(), [file](const art::FilmArt& f) { return std::string(f.file) == file; });
        ASSERT_NE(film, films.end());
        const std::vector<art::Firer> rank = art::filmFirers(int(film - films.begin()));
        ASSERT_GE(rank.size(), 2u);
        for (size_t i = 0; i < rank.size(); ++i) {
            const art::Firer& a = rank[i];
            SCOPED_TRACE("man " + std::to_string(i));
            EXPECT_GT(a.muzzleX, a.right);
            EXPECT_GE(a.flashX, a.muzzleX);
            EXPECT_GE(a.smokeX0, a.muzzleX);
            EXPECT_GT(a.smokeX1, a.smokeX0);
            EXPECT_LT(a.muzzleX, art::FilmWidth);
            EXPECT_GT(a.muzzleY, 0);
            for (size_t j = 0; j < rank.size(); ++j) {
                if (j == i) continue;
                const art::Firer& b = rank[j];
                SCOPED_TRACE("and man " + std::to_string(j));
                // The flash's disc against the body's box: the distance from its centre to the box.
                const double dx = std::max({b.left - a.flashX, 0.0, a.flashX - b.right});
                const double dy = std::max({b.top - a.flashY, 0.0, a.flashY - b.bottom});
                EXPECT_GT(std::hypot(dx, dy), a.flashRadius);
                const bool level = a.muzzleY >= b.top && a.muzzleY <= b.bottom;
                EXPECT_FALSE(level && b.right >= a.muzzleX) << "in the line of fire";
            }
        }
    }
}

// The smoke rolling from the muzzles, lit from the sun's side: on a ground of the air's own
// colour (so that the ground lightens no edge more than another), a drift of the films' size is
// lighter along its rim toward the sun than along the rim away from it, where it lies in its own
// shade, and no rim is lighter than the body of the smoke.
TEST(FilmSmoke, BillowsAreLitFromTheSunsSide) {
    std::string error;
    const kit::painter::Palette palette(kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error));
    ASSERT_EQ(error, "");
    constexpr int W = 120, H = 80;
    for (art::Time time : {art::Time::Morning, art::Time::Noon, art::Time::Night}) {   // the sun left, right; the moon
        SCOPED_TRACE(int(time));
        // The same drift over the air and over a flame-coloured ground: a pixel is smoke where
        // either ground was touched, so that smoke of nearly the air's colour leaves no hole.
        auto paint = [&](Image& image, bool overAir) {
            kit::painter::Canvas canvas(image, palette);
            art::Stage s(canvas, time, art::Season::Summer, art::Weather::Clouded, art::Landscape{}, 1);
            const uint8_t ground = overAir ? palette.nearest(s.air(), kit::painter::IndexSet{kit::painter::ramps::Sky})
                                           : palette.nearest(kit::painter::Rgb{250, 170, 80}, kit::painter::IndexSet{kit::painter::ramps::Dusk});
            std::fill(image.pixels, image.pixels + W * H, ground);
            art::smoke(s, {{20, 45, 100, 35, 10, 0.8, 46}}, 0.25);
            return std::pair(ground, s.sunX() < W / 2.0 ? -1 : 1);
        };
        Image image(W, H), flame(W, H);
        const std::pair<uint8_t, int> overAir = paint(image, true);
        const uint8_t ground = overAir.first;
        const int sun = overAir.second;
        const uint8_t flameGround = paint(flame, false).first;
        auto inSmoke = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < W && y < H && (image.pixels[y * W + x] != ground || flame.pixels[y * W + x] != flameGround);
        };
        // A pixel of the smoke is on its rim toward the sun when the air lies two pixels sunward
        // of it (the sun stands high, to the side of the picture it lights), on the rim away
        // from it when the air lies two pixels the other way; in the body when smoke lies all
        // round it four pixels deep.
        double sum[3] = {}, count[3] = {};
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (!inSmoke(x, y)) continue;
                const bool airSunward = !inSmoke(x + 2 * sun, y - 2), airAway = !inSmoke(x - 2 * sun, y + 2);
                bool deep = true;
                for (int dy = -4; dy <= 4 && deep; ++dy)
                    for (int dx = -4; dx <= 4 && deep; ++dx) deep = inSmoke(x + dx, y + dy);
                const int part = deep ? 0 : airSunward && !airAway ? 1 : airAway && !airSunward ? 2 : -1;
                if (part < 0) continue;
                sum[part] += kit::painter::luminance(palette.rgb(image.pixels[y * W + x]));
                ++count[part];
            }
        ASSERT_GT(count[0], 100);
        ASSERT_GT(count[1], 100);
        ASSERT_GT(count[2], 100);
        const double body = sum[0] / count[0], sunRim = sum[1] / count[1], shadedRim = sum[2] / count[2];
        EXPECT_GT(sunRim, shadedRim + 20);
        EXPECT_LT(std::max(sunRim, shadedRim), body + 8);
    }
}

} // namespace
