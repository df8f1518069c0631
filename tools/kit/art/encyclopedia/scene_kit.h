// What the compositions of the scenes share: the recipe's words read as numbers and sides, the
// stage a recipe sets, and the pieces of ground the armies fight over (hills, woods, works,
// walls, lanes, roads, bridges).
#pragma once
#include <functional>
#include <string>

#include "tools/kit/art/encyclopedia/actors.h"
#include "tools/kit/art/encyclopedia/scenes.h"

namespace kit::encyclopedia_art::scene {

double num(const SceneRecipe& r, const std::string& key, double otherwise);
bool flagged(const SceneRecipe& r, const std::string& key);
int side(const SceneRecipe& r, const std::string& key, int otherwise);
// The stage the recipe's setting words describe, with a man's foreground height of unit.
Stage stageOf(Canvas& c, const SceneRecipe& r, double unit = 0.2);
double rand01(int k, double salt, unsigned seed);

// A hill standing on the plain: its top edge at top(x); everything below it to the bottom edge
// is its face, grassed or snowed by the season, lit from the sun's side.
void hill(Stage& s, const std::function<double(double)>& top, unsigned seed, double rocks = 0);
// Woods: trunks at every depth from the far edge to the near, a canopy along the top, light
// falling through in patches. thickness from 0 (open woods) to 1.
void woods(Stage& s, double thickness, unsigned seed, bool burning = false);
// Earthworks along a line: a parapet of raw earth with its crest, and a ditch before it.
void works(Stage& s, Pt from, Pt to, double height, bool gabions, unsigned seed);
// A breastwork of logs along a line.
void logWorks(Stage& s, Pt from, Pt to, double height);
// A sunken lane or a railway cut: a trench along the line, its far bank lit.
void lane(Stage& s, Pt from, Pt to, double depth, bool fences);
// A road from far to near, widening toward the viewer.
void road(Stage& s, Pt far, Pt near, double nearWidth, bool mud = false);
// A stone bridge of arches over a stream from x0 to x1 at y.
void bridge(Stage& s, double x0, double x1, double y, int arches);
// A small wood of trees on the ground at a point (a copse, an orchard).
void copse(Stage& s, Pt at, double width, double height, unsigned seed);
// Cornstalks standing in rows over a region.
void cornfield(Stage& s, double x0, double x1, double y0, double y1, unsigned seed);
// Boulders strewn over a region.
void boulders(Stage& s, double x0, double x1, double y0, double y1, int count, unsigned seed);
// The title of the picture on a small plate along the bottom edge.
void titlePlate(Image& image, Canvas& c, const std::string& title);

// The compositions.
void battle(Stage& s, const SceneRecipe& r);
void cavalry(Stage& s, const SceneRecipe& r);
void crossing(Stage& s, const SceneRecipe& r);
void naval(Stage& s, const SceneRecipe& r);
void fort(Stage& s, const SceneRecipe& r);
void camp(Stage& s, const SceneRecipe& r);
void march(Stage& s, const SceneRecipe& r);
void gathering(Stage& s, const SceneRecipe& r);
void station(Stage& s, const SceneRecipe& r);
void railroad(Stage& s, const SceneRecipe& r);
void siege(Stage& s, const SceneRecipe& r);
void interior(Stage& s, const SceneRecipe& r);
void city(Stage& s, const SceneRecipe& r);
void hospital(Stage& s, const SceneRecipe& r);
void prison(Stage& s, const SceneRecipe& r);
void telegraph(Stage& s, const SceneRecipe& r);

} // namespace kit::encyclopedia_art::scene
