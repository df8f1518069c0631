#include "tools/kit/art/encyclopedia/scenes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "tools/kit/art/encyclopedia/scene_kit.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/painter/shapes.h"
#include "tools/kit/art/primitives/lettering.h"
#include "tools/kit/theatre/source_table.h"

namespace kit::encyclopedia_art {

using namespace painter;

namespace {

using Composition = void (*)(Stage&, const SceneRecipe&);

const std::map<std::string, Composition>& compositions() {
    static const std::map<std::string, Composition> table = {
        {"battle", scene::battle},       {"cavalry", scene::cavalry},   {"crossing", scene::crossing}, {"naval", scene::naval},
        {"fort", scene::fort},           {"camp", scene::camp},         {"march", scene::march},       {"gathering", scene::gathering},
        {"station", scene::station},     {"railroad", scene::railroad}, {"siege", scene::siege},       {"interior", scene::interior},
        {"city", scene::city},           {"hospital", scene::hospital}, {"prison", scene::prison},     {"telegraph", scene::telegraph},
    };
    return table;
}

// The words every composition understands, and the values they take.
const std::map<std::string, std::vector<std::string>>& settingWords() {
    static const std::map<std::string, std::vector<std::string>> words = {
        {"time", {"dawn", "morning", "noon", "evening", "dusk", "night"}},
        {"season", {"spring", "summer", "autumn", "winter"}},
        {"weather", {"fair", "clouded", "overcast", "storm"}},
        {"water", {"none", "river", "sea", "harbour"}},
    };
    return words;
}

} // namespace

double SceneRecipe::number01(const std::string& key, double otherwise) const {
    auto it = settings.find(key);
    if (it == settings.end()) return otherwise;
    try {
        return std::stod(it->second);
    } catch (const std::exception&) {
        return otherwise;
    }
}

std::vector<std::string> sceneKinds() {
    std::vector<std::string> out;
    for (const auto& [name, f] : compositions()) out.push_back(name);
    return out;
}

std::vector<SceneRecipe> readScenes(const std::string& path, const std::vector<PictureTitle>& titles, std::string& error) {
    std::vector<SceneRecipe> out;
    try {
        for (const theatre_text::SourceLine& line : theatre_text::readSourceLines(path)) {
            line.expectFields(2, 3, "NUMBER | KIND | key=value ...");
            SceneRecipe r;
            r.number = int(theatre_text::parseInteger(line, line.fields[0], 0, 66, "picture number"));
            if (r.number != int(out.size())) line.fail("recipes must be numbered 0 to 66 in order");
            r.kind = line.fields[1];
            if (!compositions().count(r.kind)) line.fail("unknown composition \"" + r.kind + "\"");
            std::istringstream words(line.fields.size() > 2 ? line.fields[2] : "");
            for (std::string word; words >> word;) {
                size_t eq = word.find('=');
                if (eq == std::string::npos || eq == 0 || eq + 1 == word.size()) line.fail("\"" + word + "\" is no key=value");
                std::string key = word.substr(0, eq), value = word.substr(eq + 1);
                if (r.settings.count(key)) line.fail("\"" + key + "\" given twice");
                auto known = settingWords().find(key);
                if (known != settingWords().end() && std::find(known->second.begin(), known->second.end(), value) == known->second.end())
                    line.fail("\"" + value + "\" is no " + key);
                r.settings[key] = value;
            }
            if (size_t(r.number) < titles.size()) r.title = titles[size_t(r.number)].title;
            r.seed = 1000u + unsigned(r.number) * 7919u;
            out.push_back(r);
        }
        if (out.size() != titles.size())
            throw theatre_text::SourceError(path + ": " + std::to_string(out.size()) + " recipes for " + std::to_string(titles.size()) + " pictures");
    } catch (const theatre_text::SourceError& e) {
        error = e.what();
        out.clear();
    }
    return out;
}

void paintComposition(Stage& s, const SceneRecipe& recipe) { compositions().at(recipe.kind)(s, recipe); }

void paintScene(Image& image, const Palette& palette, const SceneRecipe& recipe) {
    image.resize(SceneWidth, SceneHeight);
    Canvas all(image, palette);
    // The painting inside a narrow gilt frame, its title on a plate at the foot.
    Canvas c = all.part(6, 6, SceneWidth - 12, SceneHeight - 12);
    Stage s = scene::stageOf(c, recipe);
    compositions().at(recipe.kind)(s, recipe);
    giltFrame(all, Frame{0, 0, SceneWidth, SceneHeight}, 6);
    scene::titlePlate(image, all, recipe.title);
    for (int i = 0; i < SceneWidth * SceneHeight; ++i)
        if (image.pixels[i] == KeyColour) image.pixels[i] = Ink;
}

namespace scene {

double num(const SceneRecipe& r, const std::string& key, double otherwise) { return r.number01(key, otherwise); }
bool flagged(const SceneRecipe& r, const std::string& key) { return r.settings.count(key) && r.get(key) != "0"; }
int side(const SceneRecipe& r, const std::string& key, int otherwise) {
    std::string v = r.get(key);
    return v == "usa" ? 1 : v == "csa" ? 2 : otherwise;
}
double rand01(int k, double salt, unsigned seed) { return valueNoise(k * 1.618 + salt, salt * 2.3 + k * 0.37, seed); }

Stage stageOf(Canvas& c, const SceneRecipe& r, double unit) {
    auto pick = [&](const char* key, int otherwise) {
        const auto& values = settingWords().at(key);
        auto it = std::find(values.begin(), values.end(), r.get(key));
        return it == values.end() ? otherwise : int(it - values.begin());
    };
    Landscape l;
    l.horizon = num(r, "horizon", 0.45);
    l.hills = num(r, "hills", 0.5);
    l.ridge = num(r, "ridge", 0.5);
    l.woods = num(r, "woods", 0.4);
    l.fields = num(r, "fields", 0.5);
    l.water = Water(pick("water", 0));
    l.shore = num(r, "shore", 0.6);
    l.waterTop = num(r, "waterTop", 0.55);
    l.snow = flagged(r, "snow");
    l.town = flagged(r, "town");
    return Stage(c, Time(pick("time", 2)), Season(pick("season", 1)), Weather(pick("weather", 1)), l, r.seed, unit);
}

void hill(Stage& s, const std::function<double(double)>& top, unsigned seed, double rocks) {
    const bool snow = s.land.snow || s.season == Season::Winter;
    const double sx = s.sunX();
    diffuseField(s.c, Box(0, 0, s.W, s.H), pictureRamps(),
                 [&](double x, double y) {
                     double t = top(x), slope = (top(x + 2) - top(x - 2)) / 4;
                     // The crest's facets light only the brow: carried down the face they stripe it
                     // in pale columns. Below, broad swells of the ground take the light.
                     double brow = std::exp(-(y - t) / (s.H * 0.05));
                     double swell = fractalNoise(x / (s.W * 0.18), y / (s.H * 0.07), seed + 2, 3) - 0.5;
                     double lit = std::clamp(0.5 + (sx < s.W / 2 ? slope : -slope) * 1.5 * brow + (y - t) / s.H * 0.4 + swell * 0.5, 0.0, 1.0);
                     double grain = fractalNoise(x / 7, y / 4, seed, 3) - 0.5;
                     Rgb c = snow ? mix(Rgb{150, 154, 166}, Rgb{236, 236, 238}, lit + grain * 0.4)
                                  : s.season == Season::Autumn ? mix(Rgb{90, 80, 40}, Rgb{180, 160, 90}, lit + grain * 0.6)
                                                               : mix(Rgb{50, 72, 32}, Rgb{140, 164, 84}, lit + grain * 0.6);
                     if (rocks > 0 && fractalNoise(x / 18, y / 10, seed + 1, 3) > 1 - rocks * 0.4)
                         c = mix(Rgb{90, 88, 84}, Rgb{190, 186, 176}, lit + grain);
                     double depth = std::clamp((y - s.horizonY()) / (s.H - s.horizonY()), 0.0, 1.0);
                     Rgb l = s.light();
                     double k = s.time == Time::Night ? 0.35 : s.time == Time::Dusk ? 0.65 : 1.0;
                     c = {c.r * k * l.r / 250, c.g * k * l.g / 250, c.b * k * l.b / 250};
                     return mix(c, s.air(), s.hazeAt(y) * 0.5 * (1 - depth));
                 },
                 [&](int x, int y) { return y + 0.5 >= top(x + 0.5); });
}

void woods(Stage& s, double thickness, unsigned seed, bool burning) {
    // The far woods as a wall of foliage, then trunks from far to near, the canopy over all.
    const double hy = s.horizonY();
    const bool autumn = s.season == Season::Autumn, bare = s.season == Season::Winter;
    glaze(s.c, Box(0, 0, s.W, int(hy + s.H * 0.08)), pictureRamps(),
          [&](double x, double y) {
              double n = fractalNoise(x / 30, y / 24, seed, 4);
              return std::clamp((0.35 + thickness * 0.6) * (1.2 - std::abs(y - hy) / (hy + 1) * 0.4) + (n - 0.5) * 0.8, 0.0, 1.0) * (bare ? 0.5 : 0.95);
          },
          [&](double x, double y) {
              double n = fractalNoise(x / 9, y / 7, seed + 1, 3);
              Rgb dark = autumn ? Rgb{60, 34, 18} : Rgb{18, 30, 16}, light = autumn ? Rgb{190, 120, 50} : Rgb{90, 120, 56};
              if (bare) dark = Rgb{50, 44, 40}, light = Rgb{120, 110, 100};
              Rgb c = mix(dark, light, std::clamp(n * 1.1 - 0.15 + (s.sunY() - y) / s.H * 0.3, 0.0, 1.0));
              if (burning) c = mix(c, Rgb{120, 80, 60}, 0.4);
              return mix(c, s.air(), s.hazeAt(y + s.H * 0.05) * 0.6);
          });
    Material bark{ramps::Earth, 0.22, 0.45}, barkFar{ramps::Earth, 0.35, 0.3};
    int trunks = int(12 + thickness * 22);
    for (int k = 0; k < trunks; ++k) {
        double d = std::pow(double(k) / trunks, 1.6);   // from far (0) to near (1)
        double y = hy + d * (s.H - hy) * 1.05 + rand01(k, 0.5, seed) * 8;
        double x = rand01(k, 1.5, seed) * s.W;
        double w = 1.5 + d * s.W * 0.03 * (0.6 + rand01(k, 2.5, seed));
        double lean = (rand01(k, 3.5, seed) - 0.5) * w;
        Ring trunk{{x - w / 2, y}, {x + w / 2, y}, {x + w * 0.35 + lean, -10}, {x - w * 0.35 + lean, -10}};
        fill(s.c, trunk, rampBrush(d > 0.5 ? bark.ramp : barkFar.ramp, [&, x, w](double px, double py) {
                 double t = (px - x) / w;
                 return (d > 0.5 ? 0.08 : 0.25) + 0.35 * std::clamp(0.5 - t, 0.0, 1.0) + 0.08 * std::sin(py * 0.3 + px);
             }));
        if (d > 0.4) {
            // A limb or two.
            for (int b = 0; b < 2; ++b) {
                double by = y - (0.4 + 0.3 * b + 0.1 * rand01(k, b + 4.5, seed)) * (y + 10);
                double dir = rand01(k, b + 5.5, seed) < 0.5 ? -1 : 1;
                stroke(s.c, {{x + lean * 0.5, by}, {x + dir * w * 3, by - w * 2}}, w * 0.3, rampBrush(bark.ramp, 0.15));
            }
        }
    }
    if (!bare) {
        // The canopy: a fringe of leaves along the top edge.
        glaze(s.c, Box(0, 0, s.W, int(s.H * 0.22)), pictureRamps(),
              [&](double x, double y) {
                  double n = fractalNoise(x / 16, y / 12, seed + 3, 4);
                  return std::clamp((1 - y / (s.H * 0.22)) * 1.3 + (n - 0.5) * 1.2, 0.0, 1.0) * 0.95;
              },
              [&](double x, double y) {
                  double n = fractalNoise(x / 6, y / 5, seed + 4, 3);
                  Rgb dark = autumn ? Rgb{70, 30, 14} : Rgb{14, 26, 12}, light = autumn ? Rgb{220, 150, 60} : Rgb{110, 150, 64};
                  return mix(dark, light, std::clamp(n * 1.2 - 0.2, 0.0, 1.0));
              });
    }
    // Patches of sun on the floor of the woods.
    glaze(s.c, Box(0, int(hy), s.W, s.H - int(hy)), pictureRamps(),
          [&](double x, double y) { return 0.3 * std::clamp((fractalNoise(x / 40, y / 14, seed + 5, 3) - 0.55) * 5, 0.0, 1.0); },
          [&](double, double) { return s.time == Time::Dusk ? Rgb{220, 140, 80} : Rgb{200, 190, 110}; });
    if (burning) {
        for (int k = 0; k < 6; ++k) {
            double x = rand01(k, 7.5, seed) * s.W, y = hy + (0.15 + 0.6 * rand01(k, 8.5, seed)) * (s.H - hy);
            fire(s, x, y, 4 + 10 * (y - hy) / (s.H - hy), seed + unsigned(k) * 5, k % 2 == 0);
        }
    }
}

void works(Stage& s, Pt from, Pt to, double height, bool gabions, unsigned seed) {
    const double len = std::hypot(to.x - from.x, to.y - from.y);
    const int n = std::max(2, int(len / 6));
    Ring crest, foot;
    for (int k = 0; k <= n; ++k) {
        double t = double(k) / n;
        Pt p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        double h = height * (0.85 + 0.3 * fractalNoise(k * 0.4, 0.5, seed, 2));
        crest.push_back({p.x, p.y - h});
        foot.push_back({p.x, p.y + height * 0.15});
    }
    Ring shape = crest;
    for (auto it = foot.rbegin(); it != foot.rend(); ++it) shape.push_back(*it);
    fill(s.c, shape, rampBrush(ramps::Earth, [&](double x, double y) {
             return 0.35 + 0.25 * fractalNoise(x / 6, y / 3, seed + 1, 2) + 0.15 * ((y - from.y) / height);
         }));
    stroke(s.c, crest, std::max(1.0, height * 0.12), rampBrush(ramps::Earth, 0.6));
    if (gabions)
        for (int k = 0; k < n; k += 2) {
            Pt p = crest[size_t(k)];
            double w = height * 0.35;
            fill(s.c, Ring{{p.x - w / 2, p.y + 1}, {p.x + w / 2, p.y + 1}, {p.x + w / 2, p.y - w * 0.9}, {p.x - w / 2, p.y - w * 0.9}},
                 rampBrush(ramps::Wheat, [&](double, double y) { return 0.3 + 0.15 * std::sin(y * 2); }));
        }
}

void logWorks(Stage& s, Pt from, Pt to, double height) {
    for (int r = 0; r < 3; ++r) {
        double off = -r * height / 3;
        stroke(s.c, {{from.x, from.y + off}, {to.x, to.y + off}}, height / 3 + 0.5,
               rampBrush(ramps::Earth, [&](double x, double y) { return 0.3 + 0.25 * std::sin((y - from.y - off) / (height / 3) * 3) + 0.05 * std::sin(x); }));
    }
    works(s, {from.x - 2, from.y + height * 0.4}, {to.x + 2, to.y + height * 0.4}, height * 0.5, false, 17);
}

void lane(Stage& s, Pt from, Pt to, double depth, bool fences) {
    Ring trench{{from.x, from.y - depth * 0.3}, {to.x, to.y - depth * 0.3}, {to.x, to.y + depth * 0.7}, {from.x, from.y + depth * 0.7}};
    fill(s.c, trench, rampBrush(ramps::Earth, [&](double, double y) { return 0.2 + 0.35 * std::clamp((y - from.y) / depth, 0.0, 1.0); }));
    stroke(s.c, {{from.x, from.y - depth * 0.3}, {to.x, to.y - depth * 0.3}}, std::max(1.0, depth * 0.1), rampBrush(ramps::Earth, 0.55));
    if (fences) {
        railFence(s, {from.x, from.y - depth * 0.3}, {to.x, to.y - depth * 0.3}, depth * 0.9);
        railFence(s, {from.x, from.y + depth * 0.7}, {to.x, to.y + depth * 0.7}, depth);
    }
}

void road(Stage& s, Pt far, Pt near, double nearWidth, bool mud) {
    Ring shape;
    const int n = 24;
    for (int k = 0; k <= n; ++k) {
        double t = double(k) / n;
        double x = far.x + (near.x - far.x) * t + std::sin(t * 3 + far.x) * nearWidth * 0.3 * t;
        shape.push_back({x - nearWidth * (0.06 + 0.44 * t * t), far.y + (near.y - far.y) * t});
    }
    for (int k = n; k >= 0; --k) {
        double t = double(k) / n;
        double x = far.x + (near.x - far.x) * t + std::sin(t * 3 + far.x) * nearWidth * 0.3 * t;
        shape.push_back({x + nearWidth * (0.06 + 0.44 * t * t), far.y + (near.y - far.y) * t});
    }
    fill(s.c, shape, rampBrush(mud ? ramps::Earth : ramps::Wheat, [&](double x, double y) {
             return (mud ? 0.25 : 0.35) + 0.25 * fractalNoise(x / 5, y / 2, 61, 2) + 0.2 * (y - far.y) / (near.y - far.y + 1) - s.hazeAt(y) * 0.2;
         }));
}

void bridge(Stage& s, double x0, double x1, double y, int arches) {
    const double h = (x1 - x0) / arches * 0.7, span = (x1 - x0) / arches;
    Ring deck{{x0 - span * 0.3, y - h}, {x1 + span * 0.3, y - h}, {x1 + span * 0.3, y - h * 0.75}, {x0 - span * 0.3, y - h * 0.75}};
    Ring body{{x0, y + 2}, {x1, y + 2}, {x1, y - h}, {x0, y - h}};
    std::vector<Ring> rings{body};
    for (int k = 0; k < arches; ++k) {
        Ring arch;
        double cx = x0 + span * (k + 0.5), r = span * 0.36;
        for (int a = 0; a <= 12; ++a) arch.push_back({cx + r * std::cos(M_PI * a / 12), y + 2 - r * 1.3 * std::sin(M_PI * a / 12)});
        rings.push_back(arch);
    }
    fill(s.c, rings, rampBrush(ramps::Stone, [&](double x, double yy) { return 0.4 + 0.25 * fractalNoise(x / 4, yy / 3, 71, 2) - (yy - (y - h)) / h * 0.15; }));
    fill(s.c, deck, rampBrush(ramps::Stone, 0.62));
    stroke(s.c, {{x0 - span * 0.3, y - h * 1.15}, {x1 + span * 0.3, y - h * 1.15}}, std::max(1.0, h * 0.12), rampBrush(ramps::Stone, 0.7));
}

void copse(Stage& s, Pt at, double width, double height, unsigned seed) {
    treeLine(s, at.x - width / 2, at.x + width / 2, at.y, height, 2.2, seed);
}

void cornfield(Stage& s, double x0, double x1, double y0, double y1, unsigned seed) {
    const int rows = 14;
    for (int r = 0; r < rows; ++r) {
        double y = y0 + (y1 - y0) * r / (rows - 1.0);
        double man = s.manAt(y);
        for (double x = x0; x < x1; x += std::max(2.0, man * 0.3)) {
            double jitter = (rand01(int(x), r + 0.5, seed) - 0.5) * man * 0.2;
            double h = man * (0.9 + 0.3 * rand01(int(x), r + 1.5, seed));
            Ring stalk{{x + jitter, y}, {x + jitter + man * 0.05, y - h}};
            Ramp ramp = s.season == Season::Autumn ? ramps::Wheat : ramps::Grass;
            stroke(s.c, stalk, std::max(0.7, man * 0.04), rampBrush(ramp, 0.35 + 0.3 * rand01(int(x), r + 2.5, seed)));
            for (int l = 0; l < 3; ++l) {
                double ly = y - h * (0.3 + l * 0.22), dir = (l % 2) ? 1 : -1;
                stroke(s.c, {{x + jitter, ly}, {x + jitter + dir * man * 0.2, ly + man * 0.06}}, std::max(0.6, man * 0.03), rampBrush(ramp, 0.55));
            }
        }
    }
}

void boulders(Stage& s, double x0, double x1, double y0, double y1, int count, unsigned seed) {
    std::vector<std::pair<double, int>> order;
    for (int k = 0; k < count; ++k) order.push_back({y0 + (y1 - y0) * rand01(k, 0.5, seed), k});
    std::sort(order.begin(), order.end());
    for (auto [top, k] : order) {
        double y = top, x = x0 + (x1 - x0) * rand01(k, 1.5, seed), r = s.manAt(y) * (0.4 + 0.7 * rand01(k, 2.5, seed));
        Ring rock;
        for (int a = 0; a < 9; ++a) {
            double ang = M_PI + a * M_PI / 8, rr = r * (0.8 + 0.35 * rand01(k, a + 3.5, seed));
            rock.push_back({x + rr * std::cos(ang) * 1.3, y + rr * std::sin(ang) * 0.9});
        }
        fill(s.c, rock, rampBrush(ramps::Stone, [&](double px, double py) { return 0.62 - (px - x) / (r * 3) - (py - y) / (r * 2.5) + 0.1 * fractalNoise(px / 3, py / 3, seed, 2); }));
    }
}

void titlePlate(Image& image, Canvas& c, const std::string& title) {
    int w = std::min(420, kit::art::textWidth(7, title.c_str()) + 36);
    Box plate((SceneWidth - w) / 2, SceneHeight - 22, w, 19);
    for (int y = plate.y; y < plate.y + plate.h; ++y)
        for (int x = plate.x; x < plate.x + plate.w; ++x) {
            int d = std::min({x - plate.x, y - plate.y, plate.x + plate.w - 1 - x, plate.y + plate.h - 1 - y});
            double tone = d == 0 ? -1 : d == 1 ? ((y - plate.y) > plate.h / 2 ? 0.35 : 0.95) : 0.72 - (y - plate.y) / double(plate.h) * 0.25;
            c.set(x, y, tone < 0 ? Ink : ramps::Wheat.at(tone + (bayer(x, y) - 0.5) / 14));
        }
    letter(image, Box(plate.x, plate.y + 1, plate.w, plate.h - 1), 7, Ink, title);
}

} // namespace scene
} // namespace kit::encyclopedia_art
