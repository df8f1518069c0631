// The pictures of the pictures list: each a painted scene composed by its recipe in
// data/encyclopedia/scenes.txt from a setting (time, season, weather, landscape) and actors
// (lines of battle, batteries, cavalry, ships, ironclads, trains, camps, forts, crowds).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/kit/art/encyclopedia/encyclopedia_art.h"
#include "tools/kit/art/encyclopedia/sources.h"

namespace kit::encyclopedia_art {

struct SceneRecipe {
    int number = 0;
    std::string title;
    std::string kind;                               // the composition
    std::map<std::string, std::string> settings;    // key=value words of the recipe
    unsigned seed = 1;
    std::string get(const std::string& key, const std::string& otherwise = "") const {
        auto it = settings.find(key);
        return it == settings.end() ? otherwise : it->second;
    }
    double number01(const std::string& key, double otherwise) const;
};

// scenes.txt against the titles of pictures.txt: a recipe for every picture, in order.
std::vector<SceneRecipe> readScenes(const std::string& path, const std::vector<PictureTitle>& titles, std::string& error);
struct Stage;
// The recipe's composition on a stage already set (a smaller canvas, a larger unit).
void paintComposition(Stage& s, const SceneRecipe& recipe);
// The compositions a recipe may name.
std::vector<std::string> sceneKinds();

} // namespace kit::encyclopedia_art
