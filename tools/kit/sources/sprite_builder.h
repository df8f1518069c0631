// Builds a sprite library from a drawing recipe: a text file that lists the sprites in order,
// each drawn with the game's own primitives and small pixel maps.
//
// Recipe lines (blank lines and text after '#' are ignored; numbers are decimal):
//   sprite N [NAME]        starts sprite N; sprites are numbered 0, 1, 2, ... in order. NAME
//                          is the sprite's name in the code (the build turns it into a
//                          header); a sprite without one belongs to the run named above it
//   size W H               picture size (required, first inside a sprite)
//   fill C                 the whole picture in colour C (pictures start in colour 0)
//   key C                  transparent colour
//   frame W H              frame size (default: the picture size)
//   offset X Y             x and y offsets
//   hotspot X Y
//   extra B                the extra byte
//   flags B                header flag bits 0-4
//   compress               store the pixels LZHUF-packed
//   pixel X Y C
//   line X0 Y0 X1 Y1 C
//   hline X Y N C / vline X Y N C
//   rect X Y W H C         outline
//   box X Y W H C          filled
//   bevel X Y W H LIGHT DARK
//   stipple X Y W H C
//   image FILE X Y         a pixel map (path relative to the recipe) drawn colour-keyed
//                          with its "." pixels transparent
//   end                    closes the sprite
//
// Pixel maps (".pix"), with comments as in recipes:
//   pixmap W H
//   map CHAR COLOUR        one line per character used; "." is always transparent
//   row CHARS              H rows of W characters
#pragma once
#include <string>
#include <vector>

#include "tools/kit/images/spr_writer.h"

namespace kit {

// Empty error on success; otherwise "file:line: what".
std::vector<SpriteSource> readSpriteRecipe(const std::string& recipePath, std::string& error);
bool buildSpriteLibrary(const std::string& recipePath, const std::string& outputPath, std::string& error);

} // namespace kit
