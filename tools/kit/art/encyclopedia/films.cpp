// The animations: short loops of a weapon at work, painted frame by frame on the same stage so
// that only the men, the flashes and the smoke change between frames. The rifle-musket's is the
// loading drill, a step a frame, slower than the others.
#include <algorithm>
#include <cmath>

#include "tools/kit/art/encyclopedia/actors.h"
#include "tools/kit/art/encyclopedia/craft.h"
#include "tools/kit/art/encyclopedia/encyclopedia_art.h"
#include "tools/kit/art/encyclopedia/stage.h"

namespace kit::encyclopedia_art {

namespace {

enum class Subject { Drill, Rifles, Guns, Boat };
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
constexpr double DrillHorizon = 0.42;   // every film's, the drill's rank stands on it

const FilmRecipe Recipes[] = {
    {Subject::Drill, 3, 1, Ship::Gunboat, Time::Morning, Season::Summer, 11},
    {Subject::Guns, 1, 1, Ship::Gunboat, Time::Noon, Season::Summer, 23},
    {Subject::Guns, 2, 2, Ship::Gunboat, Time::Evening, Season::Autumn, 37},
    {Subject::Rifles, 6, 2, Ship::Gunboat, Time::Noon, Season::Spring, 41},
    {Subject::Guns, 3, 1, Ship::Gunboat, Time::Morning, Season::Autumn, 53},
    {Subject::Boat, 1, 1, Ship::Monitor, Time::Noon, Season::Summer, 67},
    {Subject::Boat, 1, 2, Ship::RiverIronclad, Time::Evening, Season::Summer, 71},
};

// The loading drill, a step a frame: load in nine times, make ready, aim, fire, and the smoke.
constexpr DrillStep DrillFrames[Frames] = {DrillStep::Shoulder, DrillStep::Load,     DrillStep::TearCartridge, DrillStep::ChargeCartridge,
                                           DrillStep::DrawRammer, DrillStep::Ram,    DrillStep::ReturnRammer, DrillStep::Prime,
                                           DrillStep::Ready,    DrillStep::Aim,      DrillStep::Aim,           DrillStep::Aim};
constexpr int DrillFireFrame = 10;

// A rank close to, the men side by side, seen from its flank a little before it, the nearest
// on the right at nearX, his feet on the near ground, height pixels tall. Each man further off
// stands a little to the left, higher by rise of a height and smaller, so that every one fires
// clear of the others: his muzzle past the nearer men's bodies, his shot and its flash over
// their heads. (Seen across the line, as a line of battle is, each shot the man before him.)
struct RankMan {
    double x, feet, height;
};

std::vector<RankMan> flankRank(const Stage& s, int count, double nearX, double height, double rise) {
    const double feet = s.groundY(0.9);
    std::vector<RankMan> rank;
    for (int m = 0; m < count; ++m)
        rank.push_back({nearX - height * 0.14 * m, feet - height * rise * m, height * (1 - 0.06 * m)});
    return rank;
}

// The drill's three men; the carbines' six, a little smaller.
std::vector<RankMan> drillRank(const Stage& s, int count) { return flankRank(s, count, s.W * 0.44, s.H * 0.64, 0.175); }
std::vector<RankMan> carbineRank(const Stage& s, int count) { return flankRank(s, count, s.W * 0.42, s.H * 0.46, 0.2); }
Pose carbinePose(bool loading) { return loading ? Pose::Ramming : Pose::Firing; }

// A man's muzzle, the figure's at that place, in the film's pixels.
Pt muzzleOf(const RankMan& m, Pt muzzle) { return {m.x + muzzle.x * m.height, m.feet + muzzle.y * m.height}; }

// The flash of his shot, before the muzzle, and the smoke rolling out from it as far as `since`
// frames of the drill's take it, as thick as `thickness`. (The men stand far larger than the
// stage's own scale, so both are sized by them.)
Pt flashAt(const RankMan& m, Pt muzzle) { return {muzzle.x + m.height * 0.02, muzzle.y}; }
double flashSize(const RankMan& m) { return m.height * 0.09; }
Drift smokeOf(const RankMan& m, Pt muzzle, double since, double thickness, unsigned seed) {
    return {muzzle.x + m.height * 0.02, muzzle.y, muzzle.x + m.height * (0.25 + 0.2 * since), muzzle.y - m.height * 0.04 * since,
            m.height * (0.07 + 0.04 * since), thickness, seed};
}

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
    land.horizon = DrillHorizon;
    land.fields = r.subject == Subject::Boat || r.subject == Subject::Drill ? 0.0 : 0.5;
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
    case Subject::Drill: {
        // A few men of a front rank close to, in step: the tents of their camp far behind.
        tents(s, W * 0.02, W * 0.98, s.groundY(0.08), s.groundY(0.2), 9, Tent::Wedge, r.seed + 1);
        const DrillStep step = DrillFrames[k];
        const std::vector<RankMan> rank = drillRank(s, r.count);
        for (auto m = rank.rbegin(); m != rank.rend(); ++m) {
            groundShadow(s, m->x, m->feet, m->height * 0.35);
            draw(s.c, drillSoldier(dressOf(r.side), step), s.placement({m->x, m->feet}, m->height, false, 0.7));
        }
        // The volley: the flash at the muzzles, then the smoke rolling out before them.
        if (k >= DrillFireFrame) {
            const int since = k - DrillFireFrame;
            std::vector<Drift> drifts;
            for (const RankMan& m : rank) drifts.push_back(smokeOf(m, muzzleOf(m, drillMuzzle(step)), since, 0.8 - 0.15 * since, r.seed + 5));
            smoke(s, drifts, 0.25);
            if (since == 0)
                for (const RankMan& m : rank) {
                    const Pt f = flashAt(m, muzzleOf(m, drillMuzzle(step)));
                    flash(s, f.x, f.y, flashSize(m));
                }
        }
        break;
    }
    case Subject::Rifles: {
        // A few men of a skirmish line close to, in a rank seen from its flank: they aim, fire
        // (frame 1), load (3-8) and aim again. The smoke hangs where the shots left the
        // muzzles, no thicker than the drill's, and spreads slowly over the loop.
        const bool loading = drillAt(k) == Order::Loading;
        const std::vector<RankMan> rank = carbineRank(s, r.count);
        for (int m = int(rank.size()) - 1; m >= 0; --m) {
            const RankMan& man = rank[size_t(m)];
            groundShadow(s, man.x, man.feet, man.height * 0.35);
            draw(s.c, soldier(dressOf(r.side), carbinePose(loading)), s.placement({man.x, man.feet}, man.height, false, 0.7));
        }
        if (k >= 1) {
            std::vector<Drift> drifts;
            const Pt aim = soldierMuzzle(carbinePose(false));
            for (const RankMan& m : rank) drifts.push_back(smokeOf(m, muzzleOf(m, aim), 0.35 * (k - 1), 0.8 * smokeAt(k), r.seed + 5));
            smoke(s, drifts, 0.25);
            if (k == 1)
                for (const RankMan& m : rank) {
                    const Pt f = flashAt(m, muzzleOf(m, aim));
                    flash(s, f.x, f.y, flashSize(m));
                }
        }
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
    static const std::vector<FilmArt> list = {{"rifle1.fli", Frames, 300},  {"6lb_gun.fli", Frames, 120}, {"12lb_nap.fli", Frames, 120},
                                              {"Sharps.fli", Frames, 120},  {"canon2.fli", Frames, 120},  {"boat2.fli", Frames, 150},
                                              {"boat4.fli", Frames, 150}};
    return list;
}

std::vector<Firer> filmFirers(int n) {
    const FilmRecipe& r = Recipes[std::clamp(n, 0, int(std::size(Recipes)) - 1)];
    if (r.subject != Subject::Drill && r.subject != Subject::Rifles) return {};
    Image image(FilmWidth, FilmHeight);
    const Palette palette({});
    Canvas c(image, palette);
    Landscape land;
    land.horizon = DrillHorizon;
    const Stage s(c, r.time, r.season, Weather::Clouded, land, r.seed, 0.3);
    const bool drill = r.subject == Subject::Drill;
    const std::vector<RankMan> rank = drill ? drillRank(s, r.count) : carbineRank(s, r.count);
    // A man's own parts (in the figure's units, placed as the stage draws each man) and his aim.
    const Figure body = drill ? drillSoldier(dressOf(r.side), DrillFrames[DrillFireFrame], false)
                              : soldier(dressOf(r.side), carbinePose(false), 0, false);
    const Pt aim = drill ? drillMuzzle(DrillFrames[DrillFireFrame]) : soldierMuzzle(carbinePose(false));
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const painter::Part& part : body.parts) {
        const bool oval = part.kind == painter::Part::Oval;
        const double pad = oval ? 0 : part.width / 2;
        for (size_t j = 0; j < (oval ? 1 : part.points.size()); ++j) {
            const Pt p = part.points[j];
            const double rx = oval ? part.points[1].x : pad, ry = oval ? part.points[1].y : pad;
            left = std::min(left, p.x - rx), right = std::max(right, p.x + rx);
            top = std::min(top, p.y - ry), bottom = std::max(bottom, p.y + ry);
        }
    }
    std::vector<Firer> firers;
    for (const RankMan& m : rank) {
        const Pt muzzle = muzzleOf(m, aim);
        const Pt f = flashAt(m, muzzle);
        const Drift d = smokeOf(m, muzzle, 0, 0, 0);
        firers.push_back({m.x + left * m.height, m.feet + top * m.height, m.x + right * m.height, m.feet + bottom * m.height, muzzle.x,
                          muzzle.y, f.x, f.y, flashSize(m) * 1.1, d.x0, d.y0, d.x1, d.y1});
    }
    return firers;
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
