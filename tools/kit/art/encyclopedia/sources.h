// The encyclopedia's picture sources in data/encyclopedia: the sitters of the portraits
// (portraits.txt), the titles and scenes of the pictures (pictures.txt), the paintings' recipes
// (scenes.txt) and the maps' sites and routes (maps.txt). Each reader checks every line; a
// failure names the file and the line.
#pragma once
#include <string>
#include <vector>

namespace kit::encyclopedia_art {

enum class HairColour { Black, DarkBrown, Brown, Auburn, Red, Sandy, Fair, Grey, DarkGrey, White };
enum class HairStyle { Short, Wavy, Long, Receding, BaldCrown, Bald };
enum class Beard { None, Moustache, Imperial, ChinCurtain, SideWhiskers, SideWhiskersMoustache, FullShort, FullLong };
enum class Headgear { None, Kepi, Slouch, PlumedSlouch, NavalCap, TopHat };
enum class Attire { Army, Navy, Civilian };

struct PortraitRecipe {
    int number = 0;              // 1 to 53: the sprite is number - 1
    std::string name;
    int side = 1;                // 1 the Union, 2 the Confederacy
    std::string rank;            // as the file says it
    int stars = 0;               // on the collar or the shoulder straps: 0 to 3
    bool wreath = false;         // a Confederate general's wreath round the stars
    bool eagle = false;          // a Union colonel's
    Attire dress = Attire::Army;
    int age = 40;
    HairColour hair = HairColour::Brown;
    HairStyle style = HairStyle::Short;
    Beard beard = Beard::None;
    HairColour beardColour = HairColour::Brown;
    Headgear hat = Headgear::None;
    std::string note;            // marks of the sitter, in words
    bool has(const char* words) const { return note.find(words) != std::string::npos; }
};

// portraits.txt: exactly 53 sitters, numbered 1 to 53 in order.
std::vector<PortraitRecipe> readPortraits(const std::string& path, std::string& error);

struct PictureTitle {
    int number = 0;
    std::string title, scene;
};
// pictures.txt: exactly 67 pictures, numbered 0 to 66 in order.
std::vector<PictureTitle> readPictureTitles(const std::string& path, std::string& error);

} // namespace kit::encyclopedia_art
