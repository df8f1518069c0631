// The animations: short loops of a weapon at work, painted frame by frame on the same stage so
// that only the men, the flashes and the smoke change between frames.
#include <algorithm>
#include <cmath>

#include "tools/kit/art/encyclopedia/actors.h"
#include "tools/kit/art/encyclopedia/craft.h"
#include "tools/kit/art/encyclopedia/encyclopedia_art.h"
#include "tools/kit/art/encyclopedia/stage.h"

namespace kit::encyclopedia_art {

namespace {

enum class Subject { Rifles, Guns, Boat };
struct FilmRecipe {
    Subject subject;
    int count;          // men in the line, guns in the battery
    int side;           // 1 the Union's, 2 the Confederacy's
    Ship ship;          // for a boat
    Time time;
    Season season;
    unsigned seed;
};

constexpr int Frames = 12;

const FilmRecipe Recipes[] = {
    {Subject::Rifles, 9, 1, Ship::Gunboat, Time::Morning, Season::Summer, 11},
    {Subject::Guns, 1, 1, Ship::Gunboat, Time::Noon, Season::Summer, 23},
    {Subject::Guns, 2, 2, Ship::Gunboat, Time::Evening, Season::Autumn, 37},
    {Subject::Rifles, 6, 2, Ship::Gunboat, Time::Noon, Season::Spring, 41},
    {Subject::Guns, 3, 1, Ship::Gunboat, Time::Morning, Season::Autumn, 53},
    {Subject::Boat, 1, 1, Ship::Monitor, Time::Noon, Season::Summer, 67},
    {Subject::Boat, 1, 2, Ship::RiverIronclad, Time::Evening, Season::Summer, 71},
};

// How thick the smoke of a shot fired on frame 1 hangs on frame k: it billows, then thins.
double smokeAt(int k) {
    if (k < 1) return 0;
    return std::min(1.0, k / 3.0) * std::max(0.25, 1.0 - (k - 3) * 0.08);
}

// The line's drill through the loop: aim, fire (frames 1-2), load (3-8), aim again.
Order drillAt(int k) { return k >= 3 && k <= 8 ? Order::Loading : Order::Firing; }
// How far a gun has rolled back from its place: the kick of the shot, then the crew running it
// forward again by frame 8.
double recoilAt(int k) {
    if (k < 1 || k >= 8) return 0;
    return k <= 2 ? 0.03 + 0.005 * (k - 1) : 0.035 * (8 - k) / 6.0;
}

void paintFrame(Image& image, const Palette& palette, const FilmRecipe& r, int k) {
    Canvas c(image, palette);
    Landscape land;
    land.horizon = 0.42;
    land.fields = r.subject == Subject::Boat ? 0.0 : 0.5;
    if (r.subject == Subject::Boat) {
        land.water = Water::Sea;
        land.waterTop = 0.5;
        land.shore = 0.45;
        land.hills = 0.3;
    }
    Stage s(c, r.time, r.season, Weather::Clouded, land, r.seed, 0.3);
    paintBackdrop(s);
    const double W = s.W;
    const bool firing = k == 1 || k == 2;
    switch (r.subject) {
    case Subject::Rifles: {
        LineOfBattle l;
        l.from = {W * 0.12, s.groundY(0.55)};
        l.to = {W * 0.55, s.groundY(0.8)};
        l.dress = dressOf(r.side);
        l.flag = flagOf(r.side);
        l.men = r.count;
        l.colours = 0;
        l.seed = r.seed;
        // The smoke hangs where the volley was fired: the muzzles of the aimed line, found on a
        // scratch stage when the men are loading.
        std::vector<Pt> muzzles;
        if (drillAt(k) != Order::Firing) {
            Image scratch(FilmWidth, FilmHeight);
            Canvas sc(scratch, palette);
            Stage dry(sc, r.time, r.season, Weather::Clouded, land, r.seed, 0.3);
            l.order = Order::Firing;
            muzzles = lineOfBattle(dry, l);
        }
        l.order = drillAt(k);
        std::vector<Pt> aimed = lineOfBattle(s, l);
        if (muzzles.empty()) muzzles = aimed;
        if (k >= 1) volley(s, muzzles, true, smokeAt(k), r.seed + 5, firing);
        break;
    }
    case Subject::Guns: {
        const double back = recoilAt(k) * W;
        std::vector<Pt> muzzles = battery(s, {W * 0.15 - back, s.groundY(0.5)}, {W * 0.5 - back, s.groundY(0.75)}, r.count, dressOf(r.side),
                                          true, firing, r.seed);
        for (Pt& m : muzzles) m.x += back;   // the smoke stays where the shot left the muzzle
        if (k >= 1) volley(s, muzzles, true, smokeAt(k), r.seed + 5, firing);
        break;
    }
    case Subject::Boat: {
        // The boat steams across the frame, firing on the second frame.
        // She rides the swell as she goes: a pixel or two up and down over the loop.
        double x = W * (0.2 + 0.04 * k), y = s.groundY(0.45) + 1.5 * std::sin(k * 6.2831853 / Frames), length = W * 0.36;
        Pt gun = ship(s, r.ship, {x, y}, length, true, 0, r.side == 2, false, r.seed);
        if (k >= 1) volley(s, {gun}, true, smokeAt(k), r.seed + 5, firing);
        break;
    }
    }
}

} // namespace

const std::vector<FilmArt>& films() {
    static const std::vector<FilmArt> list = {{"rifle1.fli", Frames, 120},  {"6lb_gun.fli", Frames, 120}, {"12lb_nap.fli", Frames, 120},
                                              {"Sharps.fli", Frames, 120},  {"canon2.fli", Frames, 120},  {"boat2.fli", Frames, 150},
                                              {"boat4.fli", Frames, 150}};
    return list;
}

std::vector<std::vector<uint8_t>> paintFilm(int n, const Palette& palette) {
    const FilmRecipe& r = Recipes[std::clamp(n, 0, int(std::size(Recipes)) - 1)];
    std::vector<std::vector<uint8_t>> frames;
    for (int k = 0; k < Frames; ++k) {
        Image image(FilmWidth, FilmHeight);
        paintFrame(image, palette, r, k);
        frames.emplace_back(image.pixels, image.pixels + FilmWidth * FilmHeight);
    }
    return frames;
}

} // namespace kit::encyclopedia_art
