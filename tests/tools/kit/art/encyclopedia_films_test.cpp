// The encyclopedia's animations: the rifle-musket's and the carbine's ranks fire forward, each
// man clear of the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/kit/art/encyclopedia/encyclopedia_art.h"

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

} // namespace
