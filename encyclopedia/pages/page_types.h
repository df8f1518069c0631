// The kinds of screen a page is shown on: each page type's page file, background picture,
// columns of flowing text, extra areas (headings, captions), text areas, enable mask and
// picture hot spots.
#pragma once
#include <cstdint>

#include "framework/graphics/rect.h"

namespace pagetype {
constexpr uint8_t Contents = 0;
constexpr uint8_t BiographiesList = 1;
constexpr uint8_t Biography = 2;
constexpr uint8_t WeaponsMenu = 3;
constexpr uint8_t Battle = 4;
constexpr uint8_t Chronology = 5;
constexpr uint8_t Table = 6;
constexpr uint8_t BattlesList = 7;
constexpr uint8_t History1863 = 8;
constexpr uint8_t Feature = 9;
constexpr uint8_t BriefHistory = 10;
constexpr uint8_t FeaturesList = 11;
constexpr uint8_t HistoryMenu = 12;
constexpr uint8_t ArtilleryWeapons = 15;
constexpr uint8_t CavalryTactics = 16;
constexpr uint8_t InfantryWeapons = 17;
constexpr uint8_t History1861 = 18;
constexpr uint8_t TacticsMenu = 19;
constexpr uint8_t SongsList = 20;
constexpr uint8_t NavalTactics = 21;
constexpr uint8_t CavalryWeapons = 22;
constexpr uint8_t InfantryTactics = 23;
constexpr uint8_t ArtilleryTactics = 24;
constexpr uint8_t NavalWeapons = 26;
constexpr uint8_t PicturesList = 28;
constexpr uint8_t Animation = 30;
constexpr uint8_t Song = 31;
// The loaded-type mark of no page file.
constexpr uint8_t None = 25;
} // namespace pagetype

// Bits of the enable mask (hot spot 0's flags): the six controls, then the picture hot spots.
namespace control {
constexpr int Exit = 0;
constexpr int Contents = 1;
constexpr int Back = 2;
constexpr int Up = 3;
constexpr int Next = 4;
constexpr int Previous = 5;
constexpr int Count = 6;
constexpr uint32_t bit(int c) { return 1u << c; }
} // namespace control

constexpr int MaxHotSpots = 14;
constexpr int MaxAreas = 5;

struct PageTypeInfo {
    uint8_t type = 0;
    uint8_t sectionLetter = 0;       // 0: none
    const char* pageFile = nullptr;  // null: none
    bool localized = true;
    const char* background = nullptr;
    int8_t columns = 0;
    int8_t extraAreas = 0;
    uint16_t mask = 0;
    uint8_t hotSpotCount = 6;
    const Box* areas = nullptr;      // columns + extraAreas of them (type 2 also the portrait box)
    const Box* pictures = nullptr;   // the page's picture hot spots 6 and on
    uint8_t pictureCount = 0;
};

// The entry of a type, or null for a type that does not exist (13, 14, 25, 27, 29, above 31).
const PageTypeInfo* pageTypeInfo(int type);
// Every type that exists, in number order.
constexpr int PageTypeCount = 27;
extern const uint8_t allPageTypes[PageTypeCount];

// The page type of a section letter: its code less '0', taken as a biography above 26.
inline int pageTypeOfLetter(int letter) {
    int type = letter - '0';
    return type > 26 ? pagetype::Biography : type;
}

// The list pages (types 1, 7, 11, 20 and 28).
bool isListType(int type);
// The menus (3, 12, 19).
bool isMenuType(int type);

// The portrait box of a biography page.
inline const Box PortraitBox{226, 16, 158, 220};
