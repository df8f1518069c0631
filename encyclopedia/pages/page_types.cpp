#include "encyclopedia/pages/page_types.h"

#include <iterator>

namespace {

using namespace pagetype;

constexpr uint16_t ExitAndContents = 0x3;  // lists and the table page
constexpr uint16_t MenuMask = 0x3C3;
constexpr uint16_t TextMask = 0x3B;
constexpr uint16_t ContentsMask = 0x3FC1;

const Box biographiesListAreas[] = {{100, 77, 188, 321}, {340, 77, 245, 320}};
const Box biographyAreas[] = {{40, 275, 565, 120}, {1, 45, 210, 167}, {40, 255, 565, 20}, PortraitBox};
const Box battleAreas[] = {{40, 220, 565, 150}, {40, 45, 565, 120}, {40, 200, 565, 20}};
const Box chronologyAreas[] = {{40, 120, 565, 250}, {40, 60, 565, 40}, {40, 25, 565, 30}};
const Box plainTextAreas[] = {{40, 75, 565, 320}};
// The lists' columns reach 4 pixels lower than a height of 375: the rows begin half a row down
// their column, and with the text font's rows the last row of a long list (the pictures, the
// songs, the features) needs them, else its foot is cut off. The paper behind reaches there.
const Box oneListAreas[] = {{324, 21, 261, 379}};
const Box historyAreas[] = {{100, 13, 188, 384}, {350, 14, 188, 382}};
const Box featureAreas[] = {{6, 124, 200, 276}, {220, 200, 200, 200}, {434, 124, 200, 276}, {220, 124, 200, 70},
                            {4, 98, 632, 16}};
const Box picturesListAreas[] = {{44, 21, 246, 379}, {324, 21, 261, 379}};
const Box songAreas[] = {{40, 120, 565, 260}, {40, 30, 565, 60}};

const Box contentsPictures[] = {{125, 7, 113, 105},   {125, 114, 113, 105}, {125, 221, 113, 105},
                                {383, 112, 113, 105}, {383, 5, 113, 105},   {383, 219, 113, 105},
                                {125, 328, 113, 105}, {383, 326, 113, 105}};
const Box weaponsPictures[] = {{125, 13, 113, 105}, {126, 262, 113, 105}, {382, 260, 113, 105}, {383, 13, 113, 105}};
const Box historyPictures[] = {{125, 13, 113, 105}, {126, 262, 113, 105}, {383, 260, 113, 105}, {382, 13, 113, 105}};

#define a a
#define PICTURES(p) p, uint8_t(std::size(p))

const PageTypeInfo types[] = {
    {Contents, 0, nullptr, true, "dbdata\\datamain", 0, 0, ContentsMask, 14, nullptr, PICTURES(contentsPictures)},
    {BiographiesList, '2', "dbdata\\biotxt", true, "dbdata\\biogslct", 2, 0, ExitAndContents, 6, biographiesListAreas},
    {Biography, '2', "dbdata\\biotxt", true, "dbdata\\biogtext", 0, 3, TextMask, 6, biographyAreas},
    {WeaponsMenu, 0, nullptr, true, "dbdata\\weapslct", 0, 0, MenuMask, 10, nullptr, PICTURES(weaponsPictures)},
    {Battle, '4', "dbdata\\battles", true, "dbdata\\tacttext", 0, 3, TextMask, 6, battleAreas},
    {Chronology, '5', "dbdata\\chrono", true, "dbdata\\tacttext", 0, 3, TextMask, 6, chronologyAreas},
    {Table, '6', "dbdata\\testtabl.txt", false, "dbdata\\tacttext", 0, 1, ExitAndContents, 6, plainTextAreas},
    {BattlesList, '4', "dbdata\\battles", true, "dbdata\\battslct", 1, 0, ExitAndContents, 6, oneListAreas},
    {History1863, '8', "dbdata\\hist1863", true, "dbdata\\history", 2, 0, TextMask, 6, historyAreas},
    {Feature, '9', "dbdata\\features", true, "dbdata\\features", 3, 2, TextMask, 6, featureAreas},
    {BriefHistory, ':', "dbdata\\briefhis", true, "dbdata\\history", 2, 0, TextMask, 6, historyAreas},
    {FeaturesList, '9', "dbdata\\features", true, "dbdata\\battslct", 1, 0, ExitAndContents, 6, oneListAreas},
    {HistoryMenu, 0, nullptr, true, "dbdata\\histslct", 0, 0, MenuMask, 10, nullptr, PICTURES(historyPictures)},
    {ArtilleryWeapons, '?', "dbdata\\artill", true, "dbdata\\tacttext", 0, 1, TextMask, 6, plainTextAreas},
    {CavalryTactics, '@', "dbdata\\cavtact", true, "dbdata\\tacttext", 0, 1, TextMask, 6, plainTextAreas},
    {InfantryWeapons, 'A', "dbdata\\infweap", true, "dbdata\\tacttext", 0, 1, TextMask, 6, plainTextAreas},
    {History1861, 'B', "dbdata\\hist1861", true, "dbdata\\history", 2, 0, TextMask, 6, historyAreas},
    {TacticsMenu, 0, nullptr, true, "dbdata\\tcatslct", 0, 0, MenuMask, 10, nullptr, PICTURES(weaponsPictures)},
    {SongsList, 'D', "dbdata\\songs", true, "dbdata\\battslct", 1, 0, ExitAndContents, 6, oneListAreas},
    {NavalTactics, 'E', "dbdata\\navtact", true, "dbdata\\tacttext", 0, 1, TextMask, 6, plainTextAreas},
    {CavalryWeapons, 'F', "dbdata\\cavweap", true, "dbdata\\tacttext", 0, 1, TextMask, 6, plainTextAreas},
    {InfantryTactics, 'G', "dbdata\\inftact", true, "dbdata\\tacttext", 0, 1, TextMask, 6, plainTextAreas},
    {ArtilleryTactics, 'H', "dbdata\\arttact", true, "dbdata\\tacttext", 0, 1, TextMask, 6, plainTextAreas},
    {NavalWeapons, 'J', "dbdata\\navweap", true, "dbdata\\tacttext", 0, 1, TextMask, 6, plainTextAreas},
    {PicturesList, 'L', "dbdata\\pictures", true, "dbdata\\battslct", 2, 0, ExitAndContents, 6, picturesListAreas},
    {Animation, 0, nullptr, true, "dbdata\\flictext", 0, 0, TextMask, 6, nullptr},
    {Song, 'D', "dbdata\\songs", true, "dbdata\\tacttext", 0, 2, TextMask, 6, songAreas},
};

#undef PICTURES

} // namespace

const uint8_t allPageTypes[PageTypeCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 28, 30, 31};
static_assert(std::size(allPageTypes) == PageTypeCount);
static_assert(std::size(types) == PageTypeCount);

const PageTypeInfo* pageTypeInfo(int type) {
    for (const PageTypeInfo& t : types)
        if (t.type == type) return &t;
    return nullptr;
}

bool isListType(int type) {
    return type == BiographiesList || type == BattlesList || type == FeaturesList || type == SongsList ||
           type == PicturesList;
}

bool isMenuType(int type) { return type == WeaponsMenu || type == HistoryMenu || type == TacticsMenu; }
