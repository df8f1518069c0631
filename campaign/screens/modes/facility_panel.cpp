/*
 * Computes and draws the information panel of a place: a title with its name, two pictures, a grid
 * of tiles for its works, rail link, depot and build groups, and bars for its own stores and its
 * supplier's. FacilityPanelState::compute fills one FacilityButtonState per entry of
 * facilityButtonRows from the world and the place. For enemy places it blanks or strips rows
 * according to the supplies realism level. draw then renders only from that state and the place.
 * drawFacilityPanel runs both in turn, and CityBuildPanel keeps such a state so it can place its
 * hot spots on the same rows.
 */
#include "campaign/screens/modes/facility_panel.h"

#include <algorithm>
#include <cstdio>

#include "campaign/army/army_services.h"
#include "campaign/game/campaign_game.h"
#include "campaign/places/facility.h"
#include "campaign/rules/stores_vector.h"
#include "campaign/world/build_queue.h"
#include "campaign/world/campaign_world.h"
#include "data/art/game.h"
#include "framework/display/screen.h"
#include "framework/graphics/font.h"
#include "framework/graphics/viewport.h"
#include "framework/media/sprite_library.h"
#include "shell/options/game_options.h"
#include "shell/screens/gauges.h"

// The four entries with NoBuildKind are the group rows, in the same order as the groups of
// buildGroupKinds.
const FacilityButtonRow facilityButtonRows[FacilityRowCount] = {
    {2, 85, 57, 27, 17, 0, 84, 0},           {63, 85, 57, 27, 21, 0, 88, 0},
    {2, 115, 57, 27, 19, 1, 89, 0x02},       {63, 115, 57, 27, 20, 1, 90, 0x04},
    {2, 145, 57, 27, 23, 1, 91, 0x08},       {63, 145, 57, 27, 24, 1, 92, 0x10},
    {2, 175, 57, 27, 18, 0, 93, 0x01},       {63, 175, 57, 27, 16, 0, 94, 0},
    {2, 255, 57, 27, NoBuildKind, 1, 100, 0}, {63, 255, 57, 27, NoBuildKind, 1, 101, 0},
    {2, 285, 57, 27, NoBuildKind, 1, 102, 0}, {63, 285, 57, 27, NoBuildKind, 1, 103, 0},
};

// Each group lists up to five kinds, ended early by NoGroupKind; groupKinds stops at the first
// one.
const uint8_t buildGroupKinds[4][5] = {
    {0, 1, 2, 3, 22}, {4, 5, 6, 7, NoGroupKind}, {8, 9, 10, 11, NoGroupKind}, {12, 13, 14, 15, NoGroupKind}};

namespace {

constexpr uint8_t Empty = 250, EmptyOutline = 240, Framed = 95, White = 255, PlainBackground = 26;
constexpr size_t NameFonts[] = {7, 2, 6, 5};

uint8_t ownerColour(uint8_t owner) { return owner == 2 ? 22 : owner == 1 ? 58 : 38; }
int backdropSprite(uint8_t owner) { return owner == 1 ? 192 : owner == 2 ? 193 : 189; }

SpriteLibrary* sprites() { return gameOptions ? gameOptions->gameSprites : nullptr; }

// The supplies realism level sets how much enemy detail is hidden: from 2 the build progress, from
// 3 the works and group builds, from 4 every row and the stores bars.
uint8_t intelligence() { return realismLevel(RealismSupplies); }

// Folds a group's kinds into one tile. The tile is always shown and present, is buildable if any
// kind can be built here, and shows the kind nearest completion. For example, kinds with 5 and 3
// days left give daysLeft 3 and the second kind's buildDays. For an enemy at level 3 or more, no
// kind counts.
void groupKinds(const CampaignWorld& world, FacilityButtonState& s, const uint8_t* kinds, Facility* place, bool enemy) {
    s.shown = 1;
    s.status = FacilityPresent;
    s.daysLeft = 0;
    for (int i = 0; i < 5 && kinds[i] != NoGroupKind; ++i) {
        const uint8_t kind = kinds[i];
        if (enemy && intelligence() >= 3) {
            s.daysLeft = 0;
            s.status &= uint8_t(~FacilityBuildable);
            continue;
        }
        if (buildKindAvailable(world, place, kind)) s.status |= FacilityBuildable;
        const uint8_t t = world.buildQueue.daysLeft(place, kind);
        if (t && (!s.daysLeft || t < s.daysLeft)) {
            s.daysLeft = t;
            s.buildDays = buildDays(kind, place);
        }
    }
}

// Returns a sub-viewport at an offset within v, on the same image, with no clipping to v.
Viewport part(const Viewport& v, int x, int y, int w, int h) { return Viewport(v.image, Box(v.x + x, v.y + y, w, h)); }

void centred(Viewport v, int font, uint8_t colour, const char* text) {
    TextStyle style(&v, font);
    style.colour = colour;
    style.flags = TextTransparent | TextCentreLines | TextCentreBlock;
    style.drawText(text);
}

// done is clamped to the range 0 to buildDays. Example: buildDays 10 and daysLeft 4 on a row 57
// wide give done 6 and 60%. The gauge is 53 wide, the fill is 6 * 52 / 10 = 31 pixels, ticks mark
// the quarters, and the caption is centred 11 pixels above the gauge.
void progress(Viewport& v, const FacilityButtonRow& b, const FacilityButtonState& s) {
    if (!s.buildDays) return;
    int done = s.buildDays - s.daysLeft;
    done = done < 0 ? 0 : done > s.buildDays ? s.buildDays : done;
    const int percent = done * 100 / s.buildDays;
    const Box g(b.x + 2, b.y + b.h - 5, b.w - 4, 5);
    v.rectangle(g.x, g.y, g.w, g.h, EmptyOutline);
    v.fillRect(g.x + 1, g.y + 1, g.w - 2, 3, 242);
    for (int q = 1; q < 4; ++q) v.fillRect(g.x + q * g.w / 4, g.y, 1, 5, Empty);
    const int f = done * (g.w - 1) / s.buildDays;
    if (f) v.fillRect(g.x, g.y + 1, f, 3, 100);
    Viewport caption = part(v, g.x + g.w / 2 - 15, g.y - 11, 30, 10);
    caption.fillRect(0, 0, 30, 10, EmptyOutline);
    char text[8];
    snprintf(text, sizeof text, "%d%%", percent);
    centred(caption, 1, White, text);
}

// Skips a kind with no positive cap. The bars scale 40 pixels to one cap, own stock first and the
// supplier's after it. The figure is the total in tenths of a percent of twice the cap, computed
// in 64 bits. Example: cap 200, own 50 and supplier 30 give A 10, Bw 6 and p 200, so the text
// 20.0% is drawn right of the bar.
void storesRow(Viewport& v, int k, const StoresVector* own, const StoresVector* supplier) {
    const int32_t cap = StoresVector::capOf(k);
    if (cap <= 0) return;
    const int64_t a = own ? own->component(k) : 0, b = supplier ? supplier->component(k) : 0;
    // The four stores rows lie 11 pixels apart, starting at y 206.
    const int y = 206 + 11 * k;
    if (SpriteLibrary* s = sprites()) s->draw(v, Point(4, y), 96 + k);
    const int A = int(a * 40 / cap), T = int((a + b) * 40 / cap), Bw = T - A;
    v.fillRect(18, y, 100, 10, 56);
    v.fillRect(18, y + 8, A + Bw, 1, EmptyOutline);
    v.fillRect(19 + A + Bw, y + 1, 1, 8, EmptyOutline);
    if (A) v.fillRect(18, y + 2, A, 6, 100);
    if (Bw) v.fillRect(18 + A, y + 2, Bw, 6, Framed);
    const int64_t p = (a + b) * 1000 / (2 * int64_t(cap));
    char text[24];
    snprintf(text, sizeof text, "%d.%d%%", int(p / 10), int(p % 10));
    Viewport t = part(v, 20, y, 100, 10);
    TextStyle style(&t, 0);
    style.colour = White;
    style.secondColour = EmptyOutline;
    style.flags = TextTransparent | TextCentreBlock | TextShadow;
    style.setPen(Point(A + Bw + 2, 0));
    style.drawText(text);
}

} // namespace

// The place and its stores are recorded before anything else, so draw has them; a null place
// leaves every row blank.
void FacilityPanelState::compute(const CampaignWorld& world, Facility* p) {
    place = p;
    own = p ? p->stores() : nullptr;
    supplier = p ? p->supplierStores(world.places) : nullptr;
    rows = {};
    if (!p) return;
    const bool enemy = p->owner() != playerSide();
    for (int r = 0; r < FacilityRowCount; ++r) {
        const FacilityButtonRow& row = facilityButtonRows[r];
        FacilityButtonState& s = rows[size_t(r)];
        // A row skipped here stays zeroed and so is hidden. This happens for an enemy at level 4
        // or more, for kinds the rules do not allow, and for city-only rows at places that are not
        // cities.
        if (enemy && intelligence() >= 4) continue;
        if (row.kind != NoBuildKind && !buildKindAllowed(uint8_t(row.kind))) continue;
        if (!p->isCity() && row.cityOnly) continue;
        s.shown = 1;
        s.sprite = row.sprite;
        if (row.kind != NoBuildKind) {
            const uint8_t kind = uint8_t(row.kind);
            if (buildKindAvailable(world, p, kind)) s.status |= FacilityBuildable;
            s.daysLeft = world.buildQueue.daysLeft(p, kind);
            s.buildDays = buildDays(kind, p);
        }
        if (row.typeMask && (p->typeFlags & row.typeMask)) s.status |= FacilityPresent;
        // These rows override the generic state. The fortification tile follows its level, the
        // rail row vanishes without links, the depot row needs a depot, the ship group needs a
        // shipyard, and each group row is rebuilt by groupKinds.
        switch (r) {
        case 0:
            // Without works the row shows the first level's tile greyed: 83 is the shipyard's
            // picture, not a tile.
            s.sprite = uint8_t(83 + std::max<int>(1, p->fortification()));
            if (p->fortification() > 0) s.status |= FacilityPresent;
            else s.status &= uint8_t(~FacilityPresent);
            break;
        case 1:
            // Set to the same blank state as a skipped row, so the row is hidden.
            if (p->railLinkCount == 0) s = FacilityButtonState();
            else s.status |= FacilityPresent;
            break;
        case 7:
            if (p->typeFlags & PlaceDepot) s.status |= FacilityPresent;
            else s.status = 0;
            break;
        case 8: case 9: case 10: groupKinds(world, s, buildGroupKinds[r - FirstGroupRow], p, enemy); break;
        case 11:
            if (p->typeFlags & PlaceShipyard) groupKinds(world, s, buildGroupKinds[3], p, enemy);
            else s = FacilityButtonState();
            break;
        default: break;
        }
        // Enemy places are never buildable. From level 3 nothing shows as present, and from level
        // 2 no progress is shown.
        if (enemy && s.shown) {
            s.status &= uint8_t(~FacilityBuildable);
            if (intelligence() >= 3) s.status &= uint8_t(~FacilityPresent);
            if (intelligence() >= 2) s.daysLeft = s.buildDays = 0;
        }
    }
}

void FacilityPanelState::draw(const CampaignWorld&, Viewport& v, bool plain) const {
    // Draws nothing without an image or a computed place.
    if (!v.image || !place) return;
    SpriteLibrary* lib = sprites();
    const uint8_t owner = place->owner();
    if (plain || !lib) {
        v.fillRect(0, 0, v.w, v.h, PlainBackground);
    } else {
        // Tiled edge to edge: whatever the side panel showed before (its emblem) must not
        // show between the tiles.
        Sprite* tile = lib->get(backdropSprite(owner));
        v.tile(*tile);
        lib->release(tile);
    }
    Viewport title = part(v, 1, 0, v.w - 2, 26);
    title.rectangle(0, 0, title.w, title.h, ownerColour(owner));
    title.rectangle(1, 1, title.w - 2, title.h - 2, ownerColour(owner));
    if (!place->placeName.empty()) {
        TextStyle style(&title, 1);
        // Takes the first of NameFonts in which the name is narrower than the title. When none
        // fits, font 1 is kept and the name word-wraps.
        for (size_t f : NameFonts) {
            TextStyle probe(&title, int(f));
            if (probe.font && probe.font->textWidth(place->placeName.c_str()) < title.w) {
                style = probe;
                break;
            }
        }
        style.colour = 240;
        style.flags = TextTransparent | TextCentreLines | TextCentreBlock | TextWordWrap;
        style.setPen(Point(0, 4));
        style.drawText(place->placeName.c_str());
    }
    if (lib) {
        // Picks the first picture. For a city, it is chosen by the production kind in the low bits
        // plus one per 16 of its level, unless the city has a special picture. Other places are
        // checked for works, then rail, shipyard and port in that order, with 75 when none
        // applies.
        int first = 75;
        if (place->isCity()) {
            const auto* city = static_cast<const City*>(place);
            static const int kinds[] = {67, 71, 75, 75};
            first = (place->typeFlags & PlaceSpecialPicture) ? 79
                                                             : kinds[city->production & ProductionKindMask] +
                                                                   (city->production >> ProductionLevelShift) / 16;
        } else if (place->fortification() > 0) first = 81;
        else if (place->railLinkCount) first = 80;
        else if (place->typeFlags & PlaceShipyard) first = 83;
        else if (place->typeFlags & PlacePort) first = 82;
        lib->draw(v, Point(2, 27), first);
        if (place->typeFlags & (PlaceShipyard | PlacePort)) {
            lib->draw(v, Point(63, 27), place->typeFlags & PlaceShipyard ? 83 : 82);
        } else {
            // Where a place has no second picture its key stands: what the tiles' frames and
            // greys and the stores bars' shades mean.
            lib->draw(v, Point(63, 27), gamesprite::PanelKey);
        }
    }
    for (int r = 0; r < FacilityRowCount; ++r) {
        const FacilityButtonRow& b = facilityButtonRows[r];
        const FacilityButtonState& s = rows[size_t(r)];
        // Unshown rows are drawn as empty boxes, which keeps the grid's shape.
        if (!s.shown) {
            v.fillRect(b.x, b.y, b.w, b.h, Empty);
            v.rectangle(b.x, b.y, b.w, b.h, EmptyOutline);
            continue;
        }
        if (lib) {
            // Clipped to its box: a taller picture would spill over the row below.
            Viewport box = part(v, b.x, b.y, b.w, b.h);
            lib->draw(box, Point(0, 0), s.sprite);
        }
        // Buildable rows get a triple frame, and rows whose thing is not present are greyed inside
        // that frame.
        if (s.status & FacilityBuildable) {
            v.rectangle(b.x, b.y, b.w, b.h, Framed);
            v.rectangle(b.x + 1, b.y + 1, b.w - 2, b.h - 2, White);
            v.rectangle(b.x + 2, b.y + 2, b.w - 4, b.h - 4, Framed);
        }
        if (!(s.status & FacilityPresent)) {
            Viewport grey = v;
            greyOut(grey, Box(b.x + 2, b.y + 2, b.w - 4, b.h - 4));
        }
        // The rail row prints the place's railStation value over its tile.
        if (r == 1) {
            char text[8];
            snprintf(text, sizeof text, "%d", int(place->railStation));
            centred(part(v, b.x + 38, b.y + 4, 17, 11), 0, 240, text);
        }
        if (s.daysLeft) progress(v, b, s);
    }
    // The stores bars are hidden only for enemy places at level 4 or more.
    if (!(owner != playerSide() && intelligence() >= 4))
        for (int k = 0; k < 4; ++k) storesRow(v, k, own, supplier);
    // Marks the whole viewport for redisplay on the current screen.
    if (currentScreen && v.w > 0 && v.h > 0) currentScreen->invalidate(Box(v.x, v.y, v.w, v.h));
}

void drawFacilityPanel(const CampaignWorld& world, Facility* place, Viewport& viewport) {
    // A fresh state is built for each call, so nothing is kept between draws.
    FacilityPanelState state;
    state.compute(world, place);
    state.draw(world, viewport, false);
}

void Facility::drawInfoPanel(Viewport& viewport) {
    // Does nothing without a current campaign world.
    if (currentCampaign && currentCampaign->world) drawFacilityPanel(*currentCampaign->world, this, viewport);
}
