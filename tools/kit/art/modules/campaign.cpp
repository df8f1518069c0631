#include <cstdio>
#include <iterator>
#include <vector>

#include "data/art/game.h"
#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/art/primitives/buttons.h"
#include "tools/kit/art/primitives/colours.h"
#include "tools/kit/art/primitives/emblems.h"
#include "tools/kit/art/primitives/icons.h"
#include "tools/kit/art/primitives/lettering.h"
#include "tools/kit/art/primitives/shapes.h"
#include "tools/kit/art/primitives/surfaces.h"

namespace kit::art {

namespace {

const char* const orderNames[9] = {"March", "Advance", "Attack", "Hold", "Defend", "Entrench", "Fall back", "Withdraw", "Retreat"};

// Arrow icons for the orders: forward, hold, back.
void orderIcon(Viewport& v, double cx, double cy, double s, int order) {
    int category = order / 3, strength = order % 3;
    uint8_t colour = category == 0 ? Blue : category == 1 ? 70 : Red;
    if (category == 1) {
        // Hold: a breastwork whose height grows with the order.
        for (int i = 0; i <= strength; ++i) {
            double y = cy + 8 * s - i * 7 * s;
            v.fillRect(int(cx - (18 - i * 3) * s), int(y), int((36 - i * 6) * s), int(6 * s), Ink);
            v.fillRect(int(cx - (18 - i * 3) * s + 1), int(y + 1), int((36 - i * 6) * s - 2), int(6 * s - 2), colour);
        }
        return;
    }
    double d = category == 0 ? -1 : 1;   // forward points up, back points down
    for (int i = 0; i <= strength; ++i) {
        double y = cy + d * (-10 * s + i * 8 * s);
        std::vector<Vertex> head = {{cx - 16 * s, y - d * 6 * s}, {cx, y + d * 6 * s}, {cx + 16 * s, y - d * 6 * s}, {cx + 16 * s, y - d * 11 * s}, {cx, y + d * 1 * s}, {cx - 16 * s, y - d * 11 * s}};
        fillPolygon(v, head, Ink);
        for (Vertex& p : head) p.x = cx + (p.x - cx) * 0.85, p.y = y + (p.y - y) * 0.75;
        fillPolygon(v, head, colour);
    }
}

// An order's button, the same in the order menu and the order pictures.
void orderButton(const Canvas& c) {
    int order = c.sprite.index;
    iconButton(c.image, c.v, orderNames[order], [order](Viewport& v, double cx, double cy, double s) { orderIcon(v, cx, cy, s, order); }, 0.65);
}

// Pictures of places: cities by production kind (0 farm, 1 mill, 3 port) and size.
void townPicture(Viewport& v, int kind, int size) {
    v.fillRect(0, 0, v.w, v.h, Ink);
    for (int y = 1; y < v.h - 1; ++y) v.hline(1, y, v.w - 2, uint8_t(y < 30 ? 126 - y / 3 : 72 - (y - 30) / 6));
    int houses = 2 + size * 2;
    for (int k = 0; k < houses; ++k) {
        int hx = 4 + (k * 47) / houses, hw = 8 + (k % 3) * 2, hh = 10 + ((k * 7) % 5) * 2 + size * 2;
        int base = 44 - (k % 2) * 3;
        v.fillRect(hx, base - hh, hw, hh, Ink);
        v.fillRect(hx + 1, base - hh + 1, hw - 2, hh - 1, uint8_t(kind == 2 ? 19 : kind == 1 ? 213 : 45));
        for (int wy = base - hh + 3; wy < base - 2; wy += 4) v.putPixel(Point(hx + hw / 2, wy), Gold);
        fillPolygon(v, {{double(hx - 1), double(base - hh)}, {hx + hw / 2.0, double(base - hh - 5)}, {double(hx + hw + 1), double(base - hh)}}, Ink);
    }
    if (kind == 1) {   // a factory town: chimneys
        v.fillRect(40, 10, 4, 26, Ink);
        for (int k = 0; k < 3; ++k) disc(v, 44 + k * 3, 8 - k * 2, 2 + k * 0.5, 246);
    }
    if (kind == 3) {   // a port: masts over the water
        v.fillRect(1, 44, v.w - 2, v.h - 45, 185);
        v.vline(44, 24, 20, Ink);
        v.hline(40, 30, 9, Ink);
    }
    v.fillRect(1, 45, v.w - 2, 1, Ink);
}

// A plain place: an icon on cream.
void placePicture(Viewport& v) {
    v.fillRect(0, 0, v.w, v.h, Cream);
    v.rectangle(0, 0, v.w, v.h, Ink);
}

// The place panel's tiles: a small picture at the left and the name beside it. From x 13 the
// tile's lower half stays plain: a build in progress puts its percentage there.
void smallButton(Image& i, Viewport& v, const Icon& icon, const char* label, bool rail = false) {
    v.fillRect(0, 0, v.w, v.h, Ink);
    parchment(v, 1, 1, v.w - 2, v.h - 2, Parchment, 28);
    v.bevel(1, 1, v.w - 2, v.h - 2, Cream, PanelDark);
    v.fillRect(3, 3, 9, 19, Cream);
    v.rectangle(2, 2, 11, 21, BevelDark);
    Viewport iv(&i, Box(3, 3, 9, 19));
    icon(iv, 4.5, 9.5, 0.28);
    const int labelW = rail ? 37 - 14 : v.w - 16;
    text(i, Box(14, 2, labelW, 11), fittingFont({1, 0}, label, labelW), Ink, label);
    if (rail) {
        v.fillRect(37, 3, 19, 13, Ink);
        v.fillRect(38, 4, 17, 11, BevelLight);
    }
}


// Small pictures of the tiles, drawn in a 9 x 19 box.
void crossIcon(Viewport& v, double x, double y, double) {
    v.fillRect(int(x) - 4, int(y) - 4, 9, 9, White);
    v.fillRect(int(x) - 1, int(y) - 4, 3, 9, BrightRed);
    v.fillRect(int(x) - 4, int(y) - 1, 9, 3, BrightRed);
}
void tentIcon(Viewport& v, double x, double y, double) {
    fillPolygon(v, {{x - 4.5, y + 5}, {x, y - 6}, {x + 4.5, y + 5}}, Ink);
    fillPolygon(v, {{x - 2.5, y + 4}, {x, y - 3}, {x + 2.5, y + 4}}, 243);
    v.vline(int(x), int(y) - 1, 6, Ink);
}
void millIcon(Viewport& v, double x, double y, double) {
    v.fillRect(int(x) - 4, int(y) - 1, 9, 7, Ink);
    v.fillRect(int(x) - 3, int(y), 7, 5, 19);
    v.fillRect(int(x) + 1, int(y) - 8, 3, 8, Ink);
    for (int k = 0; k < 3; ++k) v.putPixel(Point(int(x) - 2 + k * 2, int(y) + 2), Gold);
}
void anvilIcon(Viewport& v, double x, double y, double) {
    fillPolygon(v, {{x - 4.5, y - 3}, {x + 4.5, y - 3}, {x + 2.5, y + 1}, {x + 1.5, y + 1}, {x + 2.5, y + 5}, {x - 2.5, y + 5}, {x - 1.5, y + 1}, {x - 2.5, y + 1}}, Ink);
    thickLine(v, {x + 1, y - 8}, {x + 4, y - 5}, 1.5, Umber);
}
void figureIcon(Viewport& v, double x, double y, double s) { figure(v, x, y + 3, s * 1.2, Blue); }
void cannonIcon(Viewport& v, double x, double y, double s) { cannon(v, x, y, s * 1.2); }

// Rows 1 to 7 of the panel: rail depot, workshops, factory, hospital, arsenal, training camp,
// the reserve.
const Icon facilityIcons[7] = {iconTrain, anvilIcon, millIcon, crossIcon, cannonIcon, tentIcon, figureIcon};
const char* const facilityLabels[7] = {"Rail", "Shops", "Factory", "Hospital", "Arsenal", "Camp", "Reserve"};
const Icon groupIcons[4] = {figureIcon, iconSabres, cannonIcon, iconBoat};
const char* const groupLabels[4] = {"Infantry", "Cavalry", "Artillery", "Ships"};

// Build buttons of the city panel.
struct BuildKind {
    const char* label;
    int arm;   // 0 foot, 1 horse, 2 guns, 3 ships
};
const BuildKind buildKinds[19] = {
    {"Troops", 0}, {"Militia", 0}, {"Zouaves", 0}, {"Sharp- shooters", 0}, {"Engineers", 0},
    {"Cavalry", 1}, {"Mounted Infantry", 1}, {"Dragoons", 1}, {"Rangers", 1},
    {"Reserve", 0},
    {"Light Artillery", 2}, {"Field Artillery", 2}, {"Horse Artillery", 2}, {"Heavy Artillery", 2},
    {"Frigates", 3}, {"Ironclads", 3}, {"Gunboats", 3}, {"River Ironclads", 3}, {"Transports", 3},
};
const Icon armIcons[4] = {
    [](Viewport& v, double x, double y, double s) { figure(v, x, y + 2, s * 1.3, Blue); },
    [](Viewport& v, double x, double y, double s) { iconSabres(v, x, y, s * 1.1); },
    [](Viewport& v, double x, double y, double s) { cannon(v, x, y, s * 1.2); },
    [](Viewport& v, double x, double y, double s) { iconBoat(v, x, y, s * 1.1); },
};

// Formation markers on the map by level (army, corps, division, brigade), side and selection.
// The hot spot is the foot of the staff.
void formationMarker(const Canvas& c) {
    Viewport& v = c.v;
    int lv = c.sprite.index / 4, side = c.sprite.index / 2 % 2, sel = c.sprite.index % 2;
    uint8_t field = side ? Grey2 : Blue;
    if (sel) v.fillRect(2, 0, 15, 11, Gold);
    v.fillRect(3, 1, 13, 9, Ink);
    v.fillRect(4, 2, 11, 7, field);
    v.fillRect(2, 1, 1, 16, Ink);
    // Stars by level: army 3, corps 2, division 1, brigade a bar.
    int stars = 3 - lv;
    for (int k = 0; k < stars; ++k) {
        int x = int(9.5 + (k - (stars - 1) / 2.0) * 3.5);
        v.putPixel(Point(x, 4), White);
        v.putPixel(Point(x - 1, 5), White);
        v.putPixel(Point(x + 1, 5), White);
        v.putPixel(Point(x, 6), White);
    }
    if (stars == 0) v.hline(6, 5, 7, White);
}

// Water places: with ships, then without; plain and selected.
void waterPlace(const Canvas& c) {
    Viewport& v = c.v;
    bool ships = c.sprite.index < 2, sel = c.sprite.index % 2;
    disc(v, 6.5, 6.5, 6.5, sel ? Gold : Ink);
    disc(v, 6.5, 6.5, 5, ships ? 185 : 189);
    if (ships) {
        fillPolygon(v, {{2.5, 7}, {10.5, 7}, {9, 10}, {4, 10}}, Ink);
        v.vline(6, 3, 4, Ink);
    } else {
        v.vline(6, 3, 6, Ink);
        v.hline(4, 5, 5, Ink);
        fillPolygon(v, {{3, 8}, {6.5, 10.5}, {10, 8}}, Ink);
    }
}

// The store kinds beside the stores bars, as pictures: provisions, recruits, munitions and
// horses.
void storeKind(const Canvas& c) {
    static const char* const maps[4][8] = {
        {"...KKKK...", "..KttttK..", ".KtKKKKtK.", ".KttttttK.", ".KttttttK.", ".KtKKKKtK.", "..KttttK..", "...KKKK..."},
        {"....KK....", "...KffK...", "....KK....", "..KbbbbK..", ".KbbbbbbK.", "..KbbbbK..", "...KllK...", "...KKKK..."},
        {"..........", "....KK....", "...KssK...", "...KKKK...", "..KssKssK.", "..KKKKKKK.", ".KssKssKsK", ".KKKKKKKKK"},
        {"..KKKKKK..", ".KssKKssK.", "KssK..KssK", "KsK....KsK", "KsK....KsK", "KssK..KssK", "KsK....KsK", "KK......KK"}};
    Viewport& v = c.v;
    const int k = c.sprite.index;
    v.fillRect(0, 0, 12, 10, Ink);
    v.fillRect(1, 1, 10, 8, Cream);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            uint8_t colour = 0;
            switch (maps[k][y][x]) {
            case 'K': colour = Ink; break;
            case 't': colour = Tan; break;
            case 'f': colour = 43; break;
            case 'b': colour = Blue; break;
            case 'l': colour = 61; break;
            case 's': colour = 8; break;
            default: break;
            }
            if (colour) v.putPixel(Point(1 + x, 1 + y), colour);
        }
}

// The key of the place panel, in the picture slot a place without water leaves empty: what a
// framed tile, a grey tile and the two shades of a stores bar say.
void panelKey(const Canvas& c) {
    Viewport& v = c.v;
    v.fillRect(0, 0, v.w, v.h, Cream);
    v.rectangle(0, 0, v.w, v.h, Ink);
    const char* const words[4] = {"can build", "not built", "in store", "supply"};
    for (int k = 0; k < 4; ++k) {
        const int y = 3 + k * 13;
        if (k == 0) {
            v.rectangle(3, y, 12, 10, 95);
            v.rectangle(4, y + 1, 10, 8, White);
            v.rectangle(5, y + 2, 8, 6, 95);
        } else if (k == 1) {
            v.fillRect(3, y, 12, 10, 246);
            for (int yy = 0; yy < 10; yy += 2)
                for (int xx = yy % 4 / 2; xx < 12; xx += 2) v.putPixel(Point(3 + xx, y + yy), 5);
        } else {
            v.fillRect(3, y + 2, 12, 6, k == 2 ? 100 : 95);
            v.hline(3, y + 8, 12, Ink);
        }
        text(c.image, Box(17, y, v.w - 19, 10), fittingFont({1, 0}, words[k], v.w - 19), Ink, words[k]);
    }
}

// A few houses and a steeple: the city mode.
void iconTown(Viewport& v, double cx, double cy, double s) {
    for (int k = 0; k < 3; ++k) {
        const double x = cx + (k - 1) * 11 * s, h = (k == 1 ? 16 : 10) * s, base = cy + 10 * s;
        v.fillRect(int(x - 5 * s), int(base - h), int(10 * s), int(h), Ink);
        v.fillRect(int(x - 4 * s), int(base - h + 1), int(8 * s), int(h - 1), k == 1 ? 243 : 19);
        fillPolygon(v, {{x - 6 * s, base - h}, {x, base - h - (k == 1 ? 9 : 5) * s}, {x + 6 * s, base - h}}, Ink);
    }
}

// The unit tree's scroll arrows: to the previous unit (left) or the next (right).
void unitArrow(Viewport& v, bool next) {
    double d = next ? 1 : -1, c = 12;
    std::vector<Vertex> a = {{c - d * 11, 5}, {c + d * 1, 5}, {c + d * 1, 1}, {c + d * 11.5, 8}, {c + d * 1, 15}, {c + d * 1, 11}, {c - d * 11, 11}};
    fillPolygon(v, a, Ink);
    for (Vertex& p : a) p.x = c + (p.x - c) * 0.82, p.y = 8 + (p.y - 8) * 0.7;
    fillPolygon(v, a, Gold);
}

std::function<void(const Canvas&)> panel(const char* label, Icon icon, double scale) {
    return [=](const Canvas& c) { panelButton(c.image, c.v, label, icon, scale); };
}

std::function<void(const Canvas&)> place(Icon icon) {
    return [=](const Canvas& c) {
        placePicture(c.v);
        icon(c.v, 28, 26, 0.9);
    };
}

} // namespace

std::vector<RunArt> campaignArt() {
    using namespace gamesprite;
    return {
        // The mode button shows the mode: this in city mode, the troops' build button in the
        // unit-orders mode.
        {ModeButton, 1, panel("Cities", iconTown, 0.75)},
        {Organisation, 1, panel("Order of Battle", iconTwoPlayers, 0.7)},
        {Zoom, 1,
         panel("Zoom",
               [](Viewport& v, double cx, double cy, double s) {
                   disc(v, cx - 3 * s, cy - 3 * s, 12 * s, Ink);
                   disc(v, cx - 3 * s, cy - 3 * s, 9.5 * s, 62);
                   thickLine(v, {cx + 5 * s, cy + 5 * s}, {cx + 16 * s, cy + 16 * s}, 5 * s, Umber);
               },
               0.7)},
        {OrderMenu, int(std::size(orderNames)), orderButton},
        {ByRail, 1, [](const Canvas& c) { iconButton(c.image, c.v, "By rail", iconTrain, 0.6); }},
        {ByWater, 1, [](const Canvas& c) { iconButton(c.image, c.v, "By water", iconBoat, 0.6); }},
        {Back, 1, panel("Back", iconBackArrow, 0.75)},
        {AutoResolve, 1, panel("Resolve", iconSabres, 0.7)},
        // Farm, mill and port towns, four sizes each.
        {Town, 12, [](const Canvas& c) { townPicture(c.v, c.sprite.index / 4 == 2 ? 3 : c.sprite.index / 4, c.sprite.index % 4); }},
        {Capital, 1,
         [](const Canvas& c) {
             Viewport& v = c.v;
             townPicture(v, 0, 3);
             disc(v, 28, 22, 10, Ink);
             disc(v, 28, 22, 9, White);
             v.fillRect(17, 22, 23, 16, Ink);
             v.fillRect(18, 22, 21, 15, White);
             for (int x = 20; x < 38; x += 4) v.vline(x, 25, 12, Tan);
             v.vline(28, 8, 5, Ink);
         }},
        {RailwayStation, 1, place(iconTrain)},
        {Fort, 1,
         [](const Canvas& c) {
             placePicture(c.v);
             iconFort(c.v, 28, 32, 0.9, 2);
         }},
        {Landing, 1, place(iconBoat)},
        {Shipyard, 1,
         [](const Canvas& c) {
             place(iconBoat)(c);
             for (int x = 8; x < 50; x += 8) line(c.v, x, 44, x + 4, 30, Umber);
         }},
        {Fortification, 4,
         [](const Canvas& c) {
             int level = c.sprite.index + 1;
             char label[20];
             std::snprintf(label, sizeof label, "Forts %d", level);
             smallButton(c.image, c.v, [level](Viewport& v, double x, double y, double s) { iconFort(v, x, y + 4, s, level); }, label);
         }},
        {Facility, int(std::size(facilityIcons)),
         [](const Canvas& c) { smallButton(c.image, c.v, facilityIcons[c.sprite.index], facilityLabels[c.sprite.index], c.sprite.index == 0); }},
        {StoreKind, 4, storeKind},
        {BuildGroup, int(std::size(groupIcons)), [](const Canvas& c) { smallButton(c.image, c.v, groupIcons[c.sprite.index], groupLabels[c.sprite.index]); }},
        {PanelKey, 1, panelKey},
        {Order, int(std::size(orderNames)), orderButton},
        {AddSlot, 1,
         [](const Canvas& c) {
             Viewport& v = c.v;
             disc(v, 8, 8, 7.5, Ink);
             disc(v, 8, 8, 6.5, BevelLight);
             v.fillRect(7, 3, 2, 10, Ink);
             v.fillRect(3, 7, 10, 2, Ink);
         }},
        {PreviousUnit, 1, [](const Canvas& c) { unitArrow(c.v, false); }},
        {NextUnit, 1, [](const Canvas& c) { unitArrow(c.v, true); }},
        {Build, int(std::size(buildKinds)),
         [](const Canvas& c) {
             const BuildKind& b = buildKinds[c.sprite.index];
             panelButton(c.image, c.v, b.label, armIcons[b.arm], 0.68);
         }},
        {FormationMarker, 16, formationMarker},
        {WaterPlace, 4, waterPlace},
    };
}

} // namespace kit::art
