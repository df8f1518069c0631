// Bust portraits in the manner of the cabinet photographs and the studio oils of the 1860s: the
// sitter turned three-quarters, lit from the upper left before a plain backdrop, in an oval
// mount. Everything follows from the recipe: the side and the rank give the coat and its
// insignia, the age the skin and its lines, hair, beard and hat their shapes and colours, the
// notes the marks of the man (spectacles, a heavy build, a red shirt ...).
#include <algorithm>
#include <cmath>

#include "tools/kit/art/encyclopedia/look.h"
#include "tools/kit/art/encyclopedia/sources.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/painter/shapes.h"

namespace kit::encyclopedia_art {

using namespace painter;

namespace {

constexpr double W = PortraitWidth, H = PortraitHeight;
constexpr double OvalX = W / 2, OvalY = H / 2, OvalRx = W / 2 - 6, OvalRy = H / 2 - 7;

double sstep(double a, double b, double v) {
    double t = std::clamp((v - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Coverage of an ellipse with a soft rim a pixel wide.
double ellipseCover(double x, double y, double cx, double cy, double rx, double ry, double soft = 1.0) {
    double d = std::hypot((x - cx) / rx, (y - cy) / ry);
    return std::clamp((1 - d) * std::min(rx, ry) / soft + 0.5, 0.0, 1.0);
}

Rgb hairColour(HairColour h) {
    switch (h) {
    case HairColour::Black: return {34, 30, 30};
    case HairColour::DarkBrown: return {60, 42, 30};
    case HairColour::Brown: return {98, 70, 46};
    case HairColour::Auburn: return {126, 66, 38};
    case HairColour::Red: return {156, 78, 40};
    case HairColour::Sandy: return {168, 134, 88};
    case HairColour::Fair: return {196, 170, 120};
    case HairColour::Grey: return {148, 144, 138};
    case HairColour::DarkGrey: return {96, 92, 88};
    case HairColour::White: return {222, 220, 214};
    }
    return {};
}

struct Sitter {
    const PortraitRecipe& r;
    double f;                      // the way the face turns: -1 to the picture's left, 1 right
    double cx, cy, rx, ry;         // the head
    double mid;                    // the face's centre line
    double build;                  // 1 plain, above 1 heavy, below slight
    Rgb skinLit, skinShade, hair, beard, coat, coatShade, collar;
    unsigned seed;

    explicit Sitter(const PortraitRecipe& recipe) : r(recipe) {
        seed = unsigned(r.number) * 7919u + 13;
        f = (r.number % 2) ? -1 : 1;
        build = r.has("heavy build") || r.has("short and broad") ? 1.12 : r.has("slight") || r.has("very thin") ? 0.9 : 1.0;
        rx = 24.5 * (build > 1 ? 1.06 : build < 1 ? 0.95 : 1.0), ry = 32;
        cx = W / 2 - f * 3, cy = 86;
        if (r.hat != Headgear::None) cy += 6;
        mid = cx + f * 0.26 * rx;
        // Skin: weathered by age, ruddy or pale where the notes say.
        double age = std::clamp((r.age - 25) / 50.0, 0.0, 1.0);
        skinLit = mix(Rgb{232, 190, 156}, Rgb{220, 176, 146}, age);
        skinShade = mix(Rgb{150, 96, 72}, Rgb{132, 88, 70}, age);
        if (r.has("ruddy")) skinLit = mix(skinLit, Rgb{236, 160, 130}, 0.5), skinShade = mix(skinShade, Rgb{160, 80, 64}, 0.4);
        if (r.has("pale")) skinLit = mix(skinLit, Rgb{240, 222, 200}, 0.5);
        hair = hairColour(r.hair);
        beard = hairColour(r.beardColour);
        if (r.side == 2 && r.dress != Attire::Civilian) coat = {130, 132, 134}, coatShade = {62, 64, 70};
        else if (r.dress == Attire::Civilian) coat = {44, 42, 44}, coatShade = {12, 12, 16};
        else coat = {44, 62, 104}, coatShade = {14, 22, 44};
        // A Confederate general's collar is buff; a colonel's shows his arm; others the coat's.
        collar = coat;
        if (r.side == 2 && r.wreath) collar = {196, 170, 112};
        else if (r.side == 2 && r.dress == Attire::Army) collar = {150, 40, 34};
        else if (r.side == 1 && r.dress != Attire::Civilian) collar = {30, 40, 76};
    }

    // --- Shapes in the picture's pixels -----------------------------------------------------
    double shoulderY() const { return cy + ry * 1.55; }
    // The body: a broad rounded shape from the shoulders down, turned with the face.
    double body(double x, double y) const {
        double half = (66 + 10 * (y - shoulderY()) / 60) * build;
        double top = shoulderY() + std::pow(std::abs(x - cx + f * 6) / half, 2.2) * 26 - 6;
        return sstep(top - 1, top + 1, y) * (std::abs(x - cx + f * 6) < half + 1 ? 1 : 0);
    }
    double neck(double x, double y) const {
        double half = 12 * build;
        return (y > cy + ry * 0.4 && y < shoulderY() + 10) ? sstep(half + 1, half - 1, std::abs(x - (cx + f * 2))) : 0;
    }
    double head(double x, double y) const {
        double cover = ellipseCover(x, y, cx, cy, rx, ry);
        // The jaw narrows to the chin.
        if (y > cy + ry * 0.3) {
            double t = (y - cy - ry * 0.3) / (ry * 0.7);
            double half = rx * (1 - 0.32 * t * t) * (r.has("gaunt") ? 0.96 : 1);
            cover *= sstep(half + 1, half - 1, std::abs(x - (cx + f * 0.12 * rx * t)));
        }
        return cover;
    }
    // How far up the brow the hair begins (0 at the eyes, 1 the crown's top).
    double hairline() const {
        switch (r.style) {
        case HairStyle::Receding: return 0.62;
        case HairStyle::BaldCrown: return 0.7;
        case HairStyle::Bald: return 0.95;
        default: return 0.5;
        }
    }
    double hairCover(double x, double y) const {
        double wob = (fractalNoise(x / 5, y / 5, seed + 1, 2) - 0.5) * (r.style == HairStyle::Wavy || r.has("untidy") ? 5 : 2);
        double outer = ellipseCover(x + wob * 0.3, y + wob * 0.4, cx - f * 1.5, cy - ry * 0.1, rx * 1.09, ry * 1.02);
        double Y = (y - cy) / ry, X = (x - mid) / rx;
        double line = -(0.35 + hairline() * 0.65) - 0.25 * X * X + 0.05 * wob;   // the hairline
        bool side = std::abs(x - cx) > rx * 0.78;
        double top = sstep(line + 0.04, line - 0.04, Y);
        double sides = side ? sstep(0.28, 0.15, Y) * sstep(rx * 0.78, rx * 0.9, std::abs(x - cx)) : 0;
        if (r.style == HairStyle::BaldCrown || r.style == HairStyle::Bald) {
            top *= sstep(-0.75, -0.6, Y);   // the crown shows through
            if (r.style == HairStyle::Bald) top = 0;
        }
        double c = outer * std::max(top, sides);
        // The far side's hair behind the ear, the near side over it.
        if (r.style == HairStyle::Long) {
            double fall = sstep(cy + ry * 1.2, cy + ry * 0.9, y) * sstep(rx * 0.7, rx * 0.95, std::abs(x - cx)) *
                          sstep(rx * 1.5, rx * 1.3, std::abs(x - cx));
            c = std::max(c, fall * (y > cy - ry * 0.3 ? 1 : 0));
        }
        return c;
    }
    double beardCover(double x, double y) const {
        double X = (x - mid) / rx, Y = (y - cy) / ry;
        double wob = (fractalNoise(x / 4, y / 4, seed + 2, 2) - 0.5) * 0.12;
        double inFace = ellipseCover(x, y, cx, cy + ry * 0.05, rx * 1.04, ry * 1.08);
        auto moustache = [&](double width, double droop) {
            double mx = (x - (mid + f * 0.08 * rx)) / (rx * width), my = (y - (cy + ry * 0.47)) / ry;
            double curve = my - droop * mx * mx - 0.02;
            return sstep(0.075, 0.03, std::abs(curve)) * sstep(1.0, 0.85, std::abs(mx));
        };
        double c = 0;
        switch (r.beard) {
        case Beard::None: break;
        case Beard::Moustache: c = moustache(0.5, 0.2); break;
        case Beard::Imperial:
            c = std::max(moustache(r.has("waxed") ? 0.85 : 0.5, r.has("waxed") ? -0.08 : 0.18),
                         sstep(0.14, 0.08, std::abs(X - f * 0.1)) * sstep(0.7, 0.75, Y) * sstep(1.12, 1.02, Y));
            break;
        case Beard::ChinCurtain: {
            double rim = std::hypot((x - cx) / (rx * 1.02), (y - cy - ry * 0.08) / (ry * 1.05));
            c = sstep(0.78, 0.86, rim + wob) * sstep(0.05, 0.2, Y) * ellipseCover(x, y, cx, cy + ry * 0.12, rx * 1.1, ry * 1.14);
            break;
        }
        case Beard::SideWhiskers:
        case Beard::SideWhiskersMoustache: {
            double cheek = sstep(0.5, 0.62, std::abs(X - f * 0.2) + wob) * sstep(-0.05, 0.1, Y) * sstep(0.95, 0.8, Y);
            c = cheek * ellipseCover(x, y, cx, cy + ry * 0.1, rx * 1.1, ry * 1.05);
            if (r.beard == Beard::SideWhiskersMoustache) c = std::max(c, moustache(0.65, 0.1));
            if (r.has("goatee")) c = std::max(c, sstep(0.14, 0.08, std::abs(X - f * 0.1)) * sstep(0.78, 0.85, Y) * sstep(1.12, 1.02, Y));
            break;
        }
        case Beard::FullShort:
        case Beard::FullLong: {
            double reach = r.beard == Beard::FullShort ? 1.22 : 2.1;
            double below = y > cy + ry ? std::max(0.0, 1 - (y - cy - ry) / (ry * (reach - 1)) * (r.beard == Beard::FullLong ? 0.9 : 1)) : 1;
            double half = rx * (y > cy + ry * 0.6 ? 0.9 * std::max(0.0, below) + 0.1 : 1.05);
            double area = sstep(half + 1, half - 2, std::abs(x - (cx + f * 0.12 * rx)) + wob * rx) * sstep(0.12, 0.25, Y + wob) *
                          sstep(cy + ry * reach + 1, cy + ry * reach - 3, y + wob * ry);
            // The cheeks above the mouth stay bare, the beard fills round the mouth.
            double bare = sstep(0.55, 0.45, Y) * sstep(0.62, 0.5, std::abs(X - f * 0.15));
            c = std::max(area * (1 - bare), moustache(0.55, 0.15));
            c = std::max(c, sstep(0.56, 0.5, Y) * sstep(0.6, 0.5, std::abs(X - f * 0.1)) * sstep(0.4, 0.46, Y) * 0);
            (void)inFace;
            break;
        }
        }
        return std::clamp(c, 0.0, 1.0);
    }

    // --- Colours --------------------------------------------------------------------------------
    Rgb backdrop(double x, double y) const {
        double glow = std::exp(-(std::pow((x - cx + 30) / 80, 2) + std::pow((y - cy + 10) / 90, 2)));
        Rgb dark = r.side == 2 ? Rgb{54, 44, 36} : Rgb{40, 44, 52}, light = r.side == 2 ? Rgb{170, 150, 118} : Rgb{150, 150, 150};
        return mix(dark, light, 0.75 * glow + (fractalNoise(x / 30, y / 30, seed + 3, 3) - 0.5) * 0.15);
    }
    Rgb skin(double x, double y) const {
        // The head as an egg lit from the upper left.
        double nx = (x - cx) / rx, ny = (y - cy) / ry;
        double nz = std::sqrt(std::max(0.0, 1 - nx * nx * 0.8 - ny * ny * 0.6));
        double lambert = std::clamp(-0.55 * nx - 0.45 * ny + 0.7 * nz, 0.0, 1.0);
        Rgb c = mix(skinShade, skinLit, 0.25 + 0.75 * lambert);
        double X = (x - mid) / rx, Y = (y - cy) / ry;
        // Cheeks warm, eye sockets and the nose's shadow side deeper.
        c = mix(c, Rgb{210, 120, 100}, 0.18 * std::exp(-(std::pow((std::abs(X) - 0.45) / 0.25, 2) + std::pow((Y - 0.25) / 0.2, 2))));
        double deep = r.has("deep-set") ? 0.5 : 0.35;
        for (double ex : {-0.42, 0.42}) {
            double ex2 = ex * (ex * f > 0 ? 0.8 : 1.05);
            c = mix(c, skinShade, deep * std::exp(-(std::pow((X - ex2) / 0.24, 2) + std::pow((Y + 0.08) / 0.13, 2))));
        }
        double noseSide = -f;   // the nose's far side from the light is in shade
        c = mix(c, skinShade, 0.4 * std::exp(-(std::pow((X - f * 0.1 - noseSide * 0.09) / 0.06, 2) + std::pow((Y - 0.18) / 0.2, 2))));
        c = mix(c, skinLit, 0.3 * std::exp(-(std::pow((X - f * 0.12) / 0.05, 2) + std::pow((Y - 0.25) / 0.12, 2))));   // the nose's ridge
        c = mix(c, skinShade, 0.6 * std::exp(-(std::pow((X - f * 0.12) / 0.12, 2) + std::pow((Y - 0.38) / 0.04, 2))));   // under the nose
        // The mouth.
        double mouth = std::exp(-(std::pow((X - f * 0.08) / 0.28, 2) + std::pow((Y - 0.57) / 0.035, 2)));
        c = mix(c, Rgb{110, 50, 44}, 0.75 * mouth);
        c = mix(c, Rgb{180, 100, 86}, 0.3 * std::exp(-(std::pow((X - f * 0.08) / 0.22, 2) + std::pow((Y - 0.64) / 0.04, 2))));
        // Lines of age and care.
        double lined = std::clamp((r.age - 35) / 30.0, 0.0, 1.0) + (r.has("lines") || r.has("lined") ? 0.5 : 0);
        if (lined > 0) {
            double furrow = std::exp(-std::pow((std::abs(X - f * 0.1) - 0.3 - (Y - 0.35) * 0.3) / 0.03, 2)) * sstep(0.25, 0.35, Y) * sstep(0.7, 0.55, Y);
            double brow = std::pow(std::abs(std::sin(Y * 38)), 8) * sstep(-0.75, -0.6, Y) * sstep(-0.38, -0.48, Y) * sstep(0.6, 0.3, std::abs(X));
            c = mix(c, skinShade, std::min(0.5, lined * (0.45 * furrow + 0.25 * brow)));
        }
        if (r.has("gaunt")) c = mix(c, skinShade, 0.35 * std::exp(-(std::pow((std::abs(X) - 0.55) / 0.18, 2) + std::pow((Y - 0.35) / 0.18, 2))));
        return c;
    }
    Rgb hairAt(Rgb base, double x, double y, double sweep) const {
        // Strands combed along the head; lit on the upper left.
        double strands = fractalNoise(x / 6 + y / 30 * sweep, y / 1.6, seed + 4, 3);
        double lit = std::clamp(0.55 - (x - cx) / (rx * 3) - (y - cy) / (ry * 3), 0.0, 1.0);
        Rgb dark = Rgb{base.r * 0.45, base.g * 0.45, base.b * 0.45}, light = mix(base, Rgb{250, 246, 236}, 0.25);
        Rgb c = mix(dark, light, std::clamp(lit * 0.8 + (strands - 0.5) * 0.9, 0.0, 1.0));
        if (r.has("greying")) c = mix(c, Rgb{170, 168, 164}, 0.55 * sstep(rx * 0.6, rx * 0.9, std::abs(x - cx)));
        return c;
    }
    Rgb coatAt(double x, double y) const {
        double lit = std::clamp(0.55 - (x - cx) / 140 - (y - shoulderY()) / 200, 0.0, 1.0);
        double folds = std::sin((x - cx) / 9 + (y - shoulderY()) / 14) * 0.08 * sstep(shoulderY() + 20, shoulderY() + 60, y);
        Rgb c = mix(coatShade, coat, std::clamp(lit + folds, 0.0, 1.0));
        // The lapels of a double-breasted coat: a seam and a shaded fold down the front.
        double front = x - (mid + f * 4) - (y - shoulderY()) * -f * 0.08;
        c = mix(c, coatShade, 0.45 * std::exp(-std::pow(front / 3.0, 2)) * sstep(shoulderY(), shoulderY() + 20, y));
        if (r.has("red flannel")) {
            double open = sstep(14, 8, std::abs(front + f * 2)) * sstep(shoulderY() - 8, shoulderY() + 2, y) * sstep(shoulderY() + 45, shoulderY() + 30, y);
            c = mix(c, Rgb{168, 36, 30}, open);
        }
        return c;
    }

    Rgb at(double x, double y) const {
        Rgb c = backdrop(x, y);
        if (r.style == HairStyle::Long) {
            double fall = hairCover(x, y) * (y > cy ? 1 : 0);
            c = mix(c, hairAt(hair, x, y, 2), fall);
        }
        // The neck and the white shirt collar, the cravat.
        double n = neck(x, y);
        if (n > 0) {
            Rgb skinN = mix(skinShade, skinLit, 0.35 - (x - cx) / 80);
            c = mix(c, skinN, n);
            double shirt = sstep(cy + ry * 1.05, cy + ry * 1.15, y) * sstep(15 * build, 11 * build, std::abs(x - (cx + f * 2)));
            Rgb white = r.has("red flannel") ? Rgb{170, 40, 34} : mix(Rgb{160, 160, 170}, Rgb{246, 244, 236}, 0.6 - (x - cx) / 60);
            c = mix(c, white, shirt);
            double cravat = sstep(cy + ry * 1.28, cy + ry * 1.34, y) * sstep(9, 6, std::abs(x - (cx + f * 3)));
            c = mix(c, Rgb{20, 18, 22}, cravat * (r.has("red flannel") ? 0 : 1));
        }
        double b = body(x, y);
        if (b > 0) {
            c = mix(c, coatAt(x, y), b);
            // The standing collar round the neck (a civilian's turned-down coat collar).
            double collarTop = shoulderY() - 12, collarBottom = shoulderY() + (r.dress == Attire::Civilian ? 14 : 4);
            double band = sstep(collarTop - 1, collarTop + 1, y) * sstep(collarBottom + 1, collarBottom - 1, y) *
                          sstep(22 * build, 18 * build, std::abs(x - (cx + f * 2))) * sstep(8, 12, std::abs(x - (cx + f * 5)));
            if (r.dress != Attire::Civilian) c = mix(c, mix(collar, Rgb{0, 0, 0}, 0.25 * sstep(cx - 30, cx + 30, x)), band);
        }
        double h = head(x, y);
        if (h > 0) c = mix(c, skin(x, y), h);
        // The near ear.
        double earX = cx - f * rx * 0.97, earY = cy + ry * 0.1;
        double ear = ellipseCover(x, y, earX, earY, 4.5, 9);
        if (ear > 0) c = mix(c, mix(skinShade, skinLit, 0.55 - f * 0.15 + (y - earY) / 40), ear * (1 - hairCover(x, y) * (r.style == HairStyle::Long ? 1 : 0.3)));
        double hc = hairCover(x, y);
        if (hc > 0) c = mix(c, hairAt(hair, x, y, 1), hc);
        // Eyebrows.
        double browW = r.has("heavy") && r.has("brows") ? 0.09 : 0.06;
        for (double ex : {-0.42, 0.42}) {
            double ex2 = ex * (ex * f > 0 ? 0.8 : 1.05);
            double X = (x - mid) / rx - ex2, Y = (y - cy) / ry + 0.27 + 0.08 * X * X * 10;
            double brow = sstep(0.24, 0.18, std::abs(X)) * sstep(browW, browW * 0.5, std::abs(Y));
            Rgb bc = r.hair == HairColour::White || r.hair == HairColour::Grey ? mix(hair, Rgb{60, 56, 52}, 0.3) : mix(hair, Rgb{20, 16, 14}, 0.4);
            c = mix(c, bc, brow * 0.9 * h);
        }
        double bc = beardCover(x, y);
        if (bc > 0) c = mix(c, hairAt(beard, x, y, 0.2), bc);
        return c;
    }
};

// The hat's own painting over the head, in flat shapes shaded with the painter's brushes.
void hat(Canvas& c, const Sitter& s) {
    const PortraitRecipe& r = s.r;
    const double top = s.cy - s.ry * 1.02, f = s.f;
    const bool grey = r.side == 2;
    if (r.hat == Headgear::Kepi || r.hat == Headgear::NavalCap) {
        bool naval = r.hat == Headgear::NavalCap;
        double band = s.cy - s.ry * 0.62;
        Ring crown{{s.cx - s.rx * 1.02, band + 2}, {s.cx + s.rx * 1.02, band + 2}, {s.cx + s.rx * 1.0 + f * 6, band - s.ry * (naval ? 0.5 : 0.72)},
                   {s.cx - s.rx * 1.0 + f * 8, band - s.ry * (naval ? 0.55 : 0.8)}};
        if (naval) crown = {{s.cx - s.rx * 1.05, band + 2}, {s.cx + s.rx * 1.05, band + 2}, {s.cx + s.rx * 1.25, band - s.ry * 0.42},
                            {s.cx - s.rx * 1.2, band - s.ry * 0.48}};
        Ramp ramp = grey && !naval ? ramps::Stone : grey ? ramps::Stone : Ramp{96, 8};
        double tone = grey ? 0.45 : 0.5;
        fill(c, crown, rampBrush(ramp, [&](double x, double y) { return tone + 0.3 - (x - s.cx) / 120 - (y - band) / 80; }));
        // The band, gold braid for officers, the visor in black leather.
        fill(c, Ring{{s.cx - s.rx * 1.03, band + 3}, {s.cx + s.rx * 1.03, band + 3}, {s.cx + s.rx * 1.02, band - 3}, {s.cx - s.rx * 1.02, band - 3}},
             naval ? rampBrush(ramps::Wheat, 0.7) : rampBrush(ramp, tone - 0.25));
        if (!naval && r.stars > 0)
            for (int k = 0; k < 3; ++k) stroke(c, {{s.cx - s.rx + f * 4 + k * 2, band - 4}, {s.cx - s.rx * 0.2 + f * 6, band - s.ry * 0.55 + k * 3}}, 0.8, rampBrush(ramps::Wheat, 0.85));
        Ring visor{{s.cx + f * s.rx * 0.1, band + 3}, {s.cx + f * s.rx * 1.25, band + 6}, {s.cx + f * s.rx * 1.3, band + 9}, {s.cx + f * s.rx * 0.2, band + 8}};
        fill(c, visor, rampBrush(ramps::Grey, [&](double, double y) { return 0.05 + (band + 9 - y) / 40; }));
        if (naval) {
            Pt b{s.cx + f * s.rx * 0.25, band - 8};
            fill(c, Ring{{b.x - 6, b.y}, {b.x, b.y - 5}, {b.x + 6, b.y}, {b.x, b.y + 4}}, rampBrush(ramps::Wheat, 0.85));
            softDisc(c, b.x, b.y, 2, 0.6, rampBrush(ramps::Stone, 0.9));
        }
        return;
    }
    if (r.hat == Headgear::Slouch || r.hat == Headgear::PlumedSlouch) {
        double brim = s.cy - s.ry * 0.58;
        Ramp felt = grey ? Ramp{208, 8} : Ramp{1, 5};
        Brush crownBrush = rampBrush(felt, [&](double x, double y) { return 0.7 - (x - s.cx) / 90 - (y - brim) / 60; });
        Ring crown{{s.cx - s.rx * 0.92, brim}, {s.cx - s.rx * 0.85, top - 10}, {s.cx, top - 16}, {s.cx + s.rx * 0.85, top - 10}, {s.cx + s.rx * 0.92, brim}};
        fill(c, smooth(crown, 4), crownBrush);
        stroke(c, {{s.cx - s.rx * 0.9, brim - 4}, {s.cx + s.rx * 0.9, brim - 4}}, 2.2, rampBrush(ramps::Wheat, 0.75));   // the hat cord
        Ring brimRing;
        for (int k = 0; k < 32; ++k) {
            double a = k * M_PI / 16, rxB = s.rx * 1.75, ryB = 8;
            double lift = std::sin(a) < 0 ? 0 : 3 * std::sin(a);
            brimRing.push_back({s.cx + f * 3 + rxB * std::cos(a), brim + ryB * std::sin(a) - lift + (std::cos(a) * f > 0.6 ? -3 : 0)});
        }
        fill(c, brimRing, rampBrush(felt, [&](double x, double y) { return 0.55 - (x - s.cx) / 90 + (y - brim) / 30; }));
        fill(c, smooth(crown, 4), crownBrush);
        stroke(c, {{s.cx - s.rx * 0.9, brim - 4}, {s.cx + s.rx * 0.9, brim - 4}}, 2.2, rampBrush(ramps::Wheat, 0.75));
        if (r.hat == Headgear::PlumedSlouch) {
            Ring plume;
            for (int k = 0; k <= 14; ++k) {
                double t = k / 14.0;
                plume.push_back({s.cx - f * (s.rx * 0.5 + t * s.rx * 1.3), brim - 6 - std::sin(t * 2.6) * 16 + t * 14});
            }
            stroke(c, plume, 7, rampBrush(ramps::Grey, 0.15));
            stroke(c, transformed(plume, 1, {0, -1.5}), 3, rampBrush(ramps::Grey, 0.45));
        }
        return;
    }
    if (r.hat == Headgear::TopHat) {
        double brim = s.cy - s.ry * 0.6;
        fill(c, Ring{{s.cx - s.rx * 0.9, brim}, {s.cx - s.rx * 0.95, brim - 46}, {s.cx + s.rx * 0.95, brim - 46}, {s.cx + s.rx * 0.9, brim}},
             rampBrush(Ramp{1, 5}, [&](double x, double) { return 0.6 - (x - s.cx) / 40; }));
        ellipse(c, s.cx, brim, s.rx * 1.4, 5, rampBrush(Ramp{1, 4}, 0.3));
    }
}

// The small hard things: buttons, insignia, the eyes' catch-lights, spectacles.
void details(Canvas& c, const Sitter& s) {
    const PortraitRecipe& r = s.r;
    const double f = s.f;
    // Eyes: the iris and the light in it.
    for (double ex : {-0.42, 0.42}) {
        double ex2 = ex * (ex * f > 0 ? 0.8 : 1.05);
        double x = s.mid + ex2 * s.rx + f * 1.2, y = s.cy - 0.06 * s.ry;
        double size = r.has("prominent eyes") ? 1.25 : 1.0;
        ellipse(c, x, y, 3.2 * size * (ex * f > 0 ? 0.8 : 1), 1.5 * size, rampBrush(ramps::Stone, 0.75));
        softDisc(c, x + f * 0.6, y, 1.6 * size, 0.5, solid(Ink));
        c.set(int(x + f * 0.6 - 0.5), int(y - 0.8), 255);
        stroke(c, {{x - 3.4 * size, y - 1.6}, {x + 3.4 * size, y - 1.6}}, 0.7, rampBrush(ramps::Earth, 0.1));   // the lid
        if (r.has("spectacles"))
            stroke(c, smooth(Ring{{x - 5, y}, {x, y - 3.5}, {x + 5, y}, {x, y + 3.5}}, 3, true), 0.7, rampBrush(ramps::Wheat, 0.7), true);
    }
    if (r.has("spectacles")) {
        double y = s.cy - 0.06 * s.ry;
        double a = s.mid - 0.42 * s.rx * (f < 0 ? 0.8 : 1.05) + f * 1.2, b = s.mid + 0.42 * s.rx * (f > 0 ? 0.8 : 1.05) + f * 1.2;
        stroke(c, {{std::min(a, b) + 5, y - 1}, {std::max(a, b) - 5, y - 1}}, 0.7, rampBrush(ramps::Wheat, 0.7));
    }
    const double sy = s.shoulderY();
    if (r.dress == Attire::Civilian) return;
    // Two rows of buttons down the front, in the groups of the rank.
    int group = r.stars >= 2 ? 3 : 2;
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 5; ++k) {
            double y = sy + 12 + k * 11 + (k / group) * 5;
            if (y > H - 8) break;
            double x = s.mid + f * 4 + (row ? 1 : -1) * (10 + k * 0.8) - (y - sy) * -f * 0.08;
            softDisc(c, x, y, 2.1, 0.6, rampBrush(ramps::Wheat, 0.95));
            c.set(int(x - 0.5), int(y - 0.7), 255);
        }
    // The insignia: stars on the collar (a Confederate's, with the wreath for a general) or on
    // the shoulder straps (the Union's), an eagle for a Union colonel, epaulettes for the old
    // general.
    auto star = [&](double x, double y, double r0, uint8_t tone) {
        Ring pts;
        for (int p = 0; p < 10; ++p) {
            double a = -M_PI / 2 + p * M_PI / 5, rr = p % 2 ? r0 * 0.42 : r0;
            pts.push_back({x + rr * std::cos(a), y + rr * std::sin(a)});
        }
        fill(c, pts, solid(tone));
    };
    if (r.has("epaulettes")) {
        for (int side : {-1, 1}) {
            double x = s.cx + side * 52 * s.build, y = sy + 2;
            ellipse(c, x, y, 16, 7, rampBrush(ramps::Wheat, [&](double px, double py) { return 0.9 - (px - x) / 40 - (py - y) / 20; }));
            for (int k = -5; k <= 5; ++k) stroke(c, {{x + k * 2.8, y + 5}, {x + k * 3.0, y + 16}}, 1.4, rampBrush(ramps::Wheat, 0.75 - std::abs(k) * 0.04));
        }
    }
    if (r.side == 2 || r.dress == Attire::Navy) {
        // Stars on the near side of the collar.
        double x0 = s.cx - f * 14 * s.build, y0 = sy - 5;
        if (r.wreath) {
            Ring wr;
            for (int k = 0; k <= 10; ++k) {
                double a = M_PI * 0.15 + k * M_PI * 0.07;
                wr.push_back({x0 + 9 * std::cos(a) * -f, y0 + 5 * std::sin(a)});
            }
            stroke(c, wr, 1.1, rampBrush(ramps::Wheat, 0.85));
        }
        for (int k = 0; k < r.stars; ++k) star(x0 - f * (k - 1) * 5.5, y0 - (k == 1 ? 0.5 : 0), k == 1 ? 2.8 : 2.1, ramps::Wheat.at(15));
    }
    if (r.side == 1 || r.dress == Attire::Navy) {
        // The shoulder strap on the near shoulder, seen a little foreshortened.
        double x = s.cx - f * 48 * s.build, y = sy + 4;
        Ring strap{{x - 13, y - 3}, {x + 13, y - 6}, {x + 13, y + 2}, {x - 13, y + 5}};
        fill(c, strap, rampBrush(ramps::Wheat, 0.8));
        Ring field{{x - 11, y - 1.5}, {x + 11, y - 4.5}, {x + 11, y + 0.5}, {x - 11, y + 3.5}};
        fill(c, field, solid(r.dress == Attire::Navy ? uint8_t(59) : uint8_t(1)));
        if (r.eagle) {
            fill(c, Ring{{x - 5, y - 2}, {x, y}, {x + 5, y - 3}, {x + 1, y + 2}}, solid(ramps::Stone.at(15)));
        } else {
            for (int k = 0; k < r.stars; ++k) star(x + (k - (r.stars - 1) / 2.0) * 6.5, y - 1 - (k - (r.stars - 1) / 2.0) * 0.5, 2.3, ramps::Stone.at(15));
        }
    }
}

} // namespace

void paintPortrait(Image& image, const Palette& palette, const PortraitRecipe& recipe) {
    image.resize(PortraitWidth, PortraitHeight);
    Canvas c(image, palette);
    const Sitter s(recipe);
    IndexSet set(pictureRamps());
    set.add(Ramp{40, 8}).add(ramps::Parchment).add(ramps::Brown).add(Ramp{96, 16}).add(Ramp{57, 7}).add(ramps::Grey).add(Ramp{17, 5});
    set.add(Ramp{81, 14}).add(240).add(241).add(246).add(247).add(249).add(251).add(252).add(254).add(255);
    // The mount: dark velvet round an oval window.
    const bool warm = recipe.side == 2;
    diffuseField(c, Box(0, 0, PortraitWidth, PortraitHeight), set, [&](double x, double y) {
        double inside = ellipseCover(x, y, OvalX, OvalY, OvalRx, OvalRy);
        Rgb mat = warm ? mix(Rgb{62, 20, 22}, Rgb{30, 8, 12}, std::hypot(x - W / 2, y - H / 2) / 140)
                       : mix(Rgb{22, 42, 30}, Rgb{8, 18, 12}, std::hypot(x - W / 2, y - H / 2) / 140);
        return inside > 0 ? mix(mat, s.at(x, y), inside) : mat;
    });
    // The sitter's hat and the small things, then the oval's gilt rim over the edges.
    Canvas inside = c;
    hat(inside, s);
    details(inside, s);
    for (int y = 0; y < PortraitHeight; ++y)
        for (int x = 0; x < PortraitWidth; ++x) {
            double d = std::hypot((x + 0.5 - OvalX) / OvalRx, (y + 0.5 - OvalY) / OvalRy);
            double rimPx = (d - 1) * std::min(OvalRx, OvalRy);
            if (rimPx > -0.5 && rimPx < 3.5) {
                double a = std::atan2(y + 0.5 - OvalY, x + 0.5 - OvalX);
                double tone = 0.6 - 0.35 * std::sin(a + M_PI / 4) + (rimPx < 1.0 ? 0.15 : rimPx > 2.5 ? -0.35 : 0);
                c.set(x, y, ramps::Wheat.at(tone + (bayer(x, y) - 0.5) / 12));
            } else if (rimPx >= 3.5 && rimPx < 4.5) {
                c.set(x, y, Ink);
            }
        }
    // The mount's own rim, so the portrait sits cleanly in the page's frame.
    for (int x = 0; x < PortraitWidth; ++x) c.set(x, 0, Ink), c.set(x, PortraitHeight - 1, Ink);
    for (int y = 0; y < PortraitHeight; ++y) c.set(0, y, Ink), c.set(PortraitWidth - 1, y, Ink);
    for (int i = 0; i < PortraitWidth * PortraitHeight; ++i)
        if (image.pixels[i] == KeyColour) image.pixels[i] = Ink;
}

} // namespace kit::encyclopedia_art
