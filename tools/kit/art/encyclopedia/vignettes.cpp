#include "tools/kit/art/encyclopedia/vignettes.h"

#include <algorithm>
#include <sstream>

#include "tools/kit/art/encyclopedia/encyclopedia_art.h"
#include "tools/kit/art/encyclopedia/scene_kit.h"
#include "tools/kit/art/encyclopedia/scenes.h"
#include "tools/kit/art/encyclopedia/sources.h"
#include "tools/kit/art/encyclopedia/stage.h"
#include "tools/kit/art/painter/dither.h"

namespace kit::encyclopedia_art {

namespace {

// Each choice shows its subject: a scene of the pictures' own compositions, close up.
struct Subject {
    const char* kind;
    const char* words;
};
const Subject Subjects[] = {
    {"", ""},   // the biographies: a general's portrait
    {"siege", "time=noon season=summer horizon=0.5"},
    {"battle", "time=morning season=summer attack=usa from=front ground=open guns=defence smoke=0.6 horizon=0.4 woods=0.6"},
    {"camp", "time=morning season=spring side=usa balloon=1 tents=wedge horizon=0.5 woods=0.8 hills=0.2"},
    {"battle", "time=noon season=summer weather=clouded attack=csa from=front ground=hill house=white guns=defence smoke=0.9 horizon=0.36"},
    {"city", "time=noon season=spring horizon=0.5"},
    {"railroad", "time=morning season=summer horizon=0.5 hills=0.4"},
    {"camp", "time=evening season=summer side=csa tents=wall fires=3 horizon=0.45 hills=0.4 woods=0.5"},
    {"march", "time=morning season=summer side=usa horizon=0.42 hills=0.4"},
    {"cavalry", "time=noon season=summer horizon=0.45"},
    {"naval", "time=noon weather=clouded water=harbour horizon=0.45 ships=monitor,casemate duel=1 smoke=1"},
    {"fort", "time=noon water=sea horizon=0.5 fort=sand ships=2"},
    {"station", "time=morning season=spring horizon=0.5 hills=0.3"},
    {"gathering", "time=noon season=summer kind=enlist horizon=0.5 hills=0.3"},
    {"battle", "time=evening season=summer attack=csa from=front ground=hill house=brick guns=defence fields=0.9 smoke=1 horizon=0.36"},
    {"fort", "time=dawn weather=clouded water=harbour horizon=0.55 fort=masonry shells=5 battery=1"},
    {"battle", "time=noon season=summer attack=usa from=front ground=open defence=lane smoke=0.8 horizon=0.42 woods=0.6"},
    {"cavalry", "time=morning season=autumn horizon=0.45 hills=0.5"},
    {"naval", "time=noon weather=clouded water=harbour horizon=0.44 ships=frigate,sloop,gunboat fire=1 forts=1"},
    {"battle", "time=noon season=summer attack=csa from=right ground=open guns=defence smoke=0.8 horizon=0.42"},
};

SceneRecipe recipeOf(Vignette v) {
    const Subject& s = Subjects[size_t(v)];
    SceneRecipe r;
    r.kind = s.kind;
    r.seed = 500 + unsigned(v);
    std::istringstream in(s.words);
    for (std::string word; in >> word;) {
        size_t eq = word.find('=');
        r.settings[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return r;
}

// A general's head and shoulders from the portrait painter, brought down to the frame.
void portraitIn(Canvas& c, const Palette& palette) {
    PortraitRecipe sitter;
    sitter.number = 1;
    sitter.rank = "Major General";
    sitter.stars = 2;
    sitter.age = 46;
    sitter.hair = HairColour::DarkBrown;
    sitter.style = HairStyle::Receding;
    sitter.beard = Beard::FullShort;
    sitter.beardColour = HairColour::DarkBrown;
    Image full;
    paintPortrait(full, palette, sitter);
    // The sitter's upper part, scaled to cover the frame, each pixel the mean of what it covers.
    const double scale = std::max(double(c.width()) / full.width, double(c.height()) / (full.height * 0.7));
    const double x0 = (full.width - c.width() / scale) / 2;
    diffuseField(c, Box(0, 0, c.width(), c.height()), pictureRamps(), [&](double x, double y) {
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (double sy = y / scale; sy < (y + 1) / scale; sy += 1)
            for (double sx = x0 + x / scale; sx < x0 + (x + 1) / scale; sx += 1) {
                int px = std::clamp(int(sx), 0, full.width - 1), py = std::clamp(int(sy), 0, full.height - 1);
                Rgb p = palette.rgb(full.pixels[py * full.width + px]);
                r += p.r, g += p.g, b += p.b, ++n;
            }
        n = std::max(n, 1);
        return Rgb{r / n, g / n, b / n};
    });
}

} // namespace

void paintVignette(Image& image, const Palette& palette, Frame box, Vignette subject) {
    Canvas all(image, palette);
    Canvas c = all.part(box.x + VignetteFrame, box.y + VignetteFrame, box.w - 2 * VignetteFrame, box.h - 2 * VignetteFrame);
    if (subject == Vignette::Biographies) {
        portraitIn(c, palette);
    } else {
        const SceneRecipe r = recipeOf(subject);
        // Men stand larger than in a full picture: at this size the subject must read.
        Stage s = scene::stageOf(c, r, 0.42);
        paintComposition(s, r);
    }
    giltFrame(all, box, VignetteFrame);
}

} // namespace kit::encyclopedia_art
