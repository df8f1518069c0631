// Reads a sprite list: what a sprite library holds (data/art/game.txt), one line a sprite in
// number order:
//     NUMBER [NAME] WIDTHxHEIGHT [@X,Y] what it shows
// NAME is the sprite's name in the code; a line without one continues the run named above it.
// @X,Y is the hot spot. Text after '#' is a comment. The build reads the same file for the
// constants of "data/art/game.h".
#pragma once
#include <string>
#include <vector>

namespace kit {

struct ListedSprite {
    int number = 0;
    std::string run;   // the name of the run it belongs to
    int first = 0;     // the run's first number
    int index = 0;     // its place in the run
    int width = 0;
    int height = 0;
    int hotSpotX = 0;
    int hotSpotY = 0;
    std::string purpose;
};

// Empty error on success; otherwise "file:line: what".
std::vector<ListedSprite> readSpriteList(const std::string& path, std::string& error);
// The listed sprite of a number, or null.
const ListedSprite* findListed(const std::vector<ListedSprite>& list, int number);

} // namespace kit
