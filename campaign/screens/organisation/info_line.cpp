// The information line above the tree (what the pointer is over) and the action menu of a
// formation or general.
#include <cstdio>
#include <cstdlib>

#include "campaign/army/formation_classes.h"
#include "campaign/army/order_messages.h"
#include "campaign/army/side_list.h"
#include "campaign/army/strength_summary.h"
#include "campaign/rules/rating_words.h"
#include "campaign/screens/organisation/org_screen.h"
#include "data/art/game.h"
#include "data/texts/names.h"
#include "framework/dialogs/message_box.h"
#include "framework/dialogs/popup_menu.h"
#include "framework/files/language.h"
#include "framework/graphics/font.h"
#include "framework/media/sprite_library.h"
#include "shell/link/link.h"
#include "shell/options/game_options.h"
#include "shell/screens/gauges.h"

namespace {

constexpr int LineFont = 1;
constexpr int HalfWidth = 315;

void centred(Viewport& v, const char* text, uint8_t flags = TextCentreLines | TextCentreBlock) {
    TextStyle style(&v, LineFont);
    style.flags = uint8_t(TextTransparent | flags);
    style.drawText(text ? text : "");
}

void icon(Viewport& v, int n, int x, int y) {
    if (SpriteLibrary* library = gameOptions ? gameOptions->gameSprites : nullptr) library->draw(v, Point(x, y), n);
}

// Within 7.5 map units of the battlefield's centre on both axes.
bool onBattlefield(const BattleUnit& unit) {
    constexpr int32_t Edge = 491520;
    return std::abs(unit.position.x) < Edge && std::abs(unit.position.y) < Edge;
}

} // namespace

InfoLine::InfoLine(OrgScreen* screen_, Box rect) : Widget(screen_, rect), screen(screen_) {}

void InfoLine::tileBackdrop() {
    Viewport v = screenViewport();
    if (v.image && screen->backdrop) v.tile(*screen->backdrop);
}

void InfoLine::clear() {
    tileBackdrop();
    invalidate();
}

void InfoLine::showText(const char* text) {
    tileBackdrop();
    Viewport v = screenViewport();
    if (v.image) {
        TextStyle style(&v, 6);
        style.flags = TextTransparent | TextCentreLines | TextCentreBlock;
        style.drawText(text ? text : "");
    }
    invalidate();
}

void InfoLine::showFormation(const Formation& f) {
    tileBackdrop();
    Viewport line = screenViewport();
    if (!line.image) return;
    {
        Viewport v(line.image, Box(line.x, line.y, HalfWidth, 10));
        centred(v, f.name(true));
    }
    {
        Viewport v(line.image, Box(line.x + HalfWidth, line.y, line.w - HalfWidth, 10));
        char text[160];
        if (f.parent) {
            const char* word = !screen->inCampaign() && f.battleUnit ? orderTypeWordOf(f.battleUnit->order)
                                                                     : orderWord(f.destinationOrder);
            std::snprintf(text, sizeof text, "%s: %s", getString(texts::OrdersLabel), word ? word : "");
        } else {
            std::snprintf(text, sizeof text, "%s", getString(texts::TopCommand));
        }
        centred(v, text, TextCentreBlock);
    }
    if (f.commander) showCommander(*f.commander);
    StrengthSummary summary;
    summary.setFilter(1, 1);
    f.strengthSummary(summary);
    drawStrengthBar(line, StrengthCounts{int32_t(summary.men), int32_t(summary.absent), int32_t(summary.killed)},
                    Box(11, 10, 302, 8));
    drawProgressBar(line, summary.morale, 255, Box(11, 19, 145, 8), ratingWord(moraleWords, summary.morale));
    drawProgressBar(line, 255 - summary.fatigue, 255, Box(168, 19, 145, 8), ratingWord(fatigueWords, summary.fatigue));
    drawProgressBar(line, summary.supply, 255, Box(11, 28, 145, 8), ratingWord(supplyWords, summary.supply));
    drawProgressBar(line, summary.quality, 255, Box(168, 28, 145, 8), ratingWord(qualityWords, summary.quality));
    icon(line, gamesprite::RatingIcon, 1, 9);
    icon(line, gamesprite::RatingIcon + 1, 1, 18);
    icon(line, gamesprite::RatingIcon + 2, 158, 18);
    icon(line, gamesprite::RatingIcon + 3, 1, 27);
    icon(line, gamesprite::RatingIcon + 4, 158, 27);
    invalidate();
}

void InfoLine::showCommander(const General& g) {
    Viewport line = screenViewport();
    if (!line.image) return;
    line.hline(HalfWidth, 9, line.w - HalfWidth, 240);
    line.vline(HalfWidth, 9, line.h - 9, 240);
    {
        Viewport v(line.image, Box(line.x + HalfWidth, line.y + 10, HalfWidth, 10));
        char text[160];
        std::snprintf(text, sizeof text, "General %s", g.name.c_str());
        centred(v, text);
    }
    drawProgressBar(line, g.ratings[0], 255, Box(327, 20, 145, 8), ratingWord(rating1Words, g.ratings[0]));
    drawProgressBar(line, g.ratings[1], 255, Box(494, 20, 145, 8), ratingWord(rating2Words, g.ratings[1]));
    drawProgressBar(line, g.ratings[2], 255, Box(327, 29, 145, 8), ratingWord(rating3Words, g.ratings[2]));
    drawProgressBar(line, g.ratings[3], 255, Box(494, 29, 145, 8), ratingWord(qualityWords, g.ratings[3]));
    icon(line, gamesprite::RatingIcon + 5, 317, 19);
    icon(line, gamesprite::RatingIcon + 7, 484, 19);
    icon(line, gamesprite::RatingIcon + 6, 317, 28);
    icon(line, gamesprite::RatingIcon + 4, 484, 28);
}

void InfoLine::showGeneral(const General& g) {
    tileBackdrop();
    showCommander(g);
    invalidate();
}

namespace {

enum MenuChoice : int32_t {
    ChoiceRejoin = 1,
    ChoiceRecall,
    ChoiceRecallAll,
    ChoiceShow,
    ChoiceOrders,
    ChoiceGeneral,
    ChoiceMove,
    ChoiceCancel
};

} // namespace

bool ActionMenu::offers(int32_t id) const {
    for (int i = 0; i < count; ++i)
        if (items[i].id == id) return true;
    return false;
}

void buildActionMenu(OrgScreen& screen, Formation* f, General* g, ActionMenu& menu) {
    MenuItem* items = menu.items;
    int& n = menu.count;
    n = 0;
    auto add = [&](const char* text, int32_t id) {
        if (n < 15) items[n++] = MenuItem{text, id};
    };
    const bool battle = !screen.inCampaign();
    // Names come from shared buffers that the drawing under the menu reuses.
    if (f) {
        if (const char* name = f->name(true)) {
            std::snprintf(menu.title, sizeof menu.title, "%s", name);
            add(menu.title, 0);
        }
    }
    if (g && !g->name.empty()) add(g->name.c_str(), 0);
    add("-", 0);
    bool unitEntries = false;
    if (f) {
        screen.selectPath(f);
        screen.dialogFlags |= Dialog::FullRedraw;
        bool commands = false;
        if ((f->hasOwnOrders() || f->isIndependent()) && !f->isSeparated() && f->level >= LevelCorps &&
            canActOn(screen, f->parent)) {
            add(getString(texts::RejoinEntry), ChoiceRejoin);
            commands = true;
        }
        if (f->hasSubordinateWithOwnOrders(false)) {
            add(getString(texts::RecallEntry), ChoiceRecall);
            commands = true;
        }
        if (f->hasSubordinateWithOwnOrders(true)) {
            add(getString(texts::RecallAllEntry), ChoiceRecallAll);
            commands = true;
        }
        unitEntries = commands;
        const bool onField = !battle || (f->battleUnit && !(f->battleUnit->flags & UnitDestroyed) && onBattlefield(*f->battleUnit));
        if (onField && f->parent && (f->position.x != 0 || f->position.y != 0)) {
            if (commands) add("-", 0);
            add(getString(texts::ShowOnMapEntry), ChoiceShow);
            if (f->level <= LevelBrigade) add(getString(texts::GiveOrdersEntry), ChoiceOrders);
            unitEntries = true;
        }
    }
    if (unitEntries) add("-", 0);
    if (!battle) {
        bool added = false;
        if (g) {
            add(getString(texts::GeneralEntry), ChoiceGeneral);
            added = true;
        }
        if (f && f->level >= LevelCorps) {
            add(getString(texts::MoveEntry), ChoiceMove);
            added = true;
        }
        if (added) add("-", 0);
    }
    add(getString(texts::Cancel), ChoiceCancel);
    items[n] = MenuItem{nullptr, 0};
}

void runActionMenu(OrgScreen& screen, Formation* f, General* g, int8_t pointerShape, Point at) {
    ActionMenu menu;
    buildActionMenu(screen, f, g, menu);
    // The menu runs its own loop, in which messages may free what it acts on.
    screen.menuUnit = f;
    screen.menuGeneral = g;
    const int32_t choice = runPopupMenu(&screen, menu.items, at);
    f = screen.menuUnit;
    g = screen.menuGeneral;
    screen.menuUnit = nullptr;
    screen.menuGeneral = nullptr;
    const SideList& sides = *screen.sides;
    switch (choice) {
    case ChoiceRejoin:
        if (f) sendUnitMessage(sides, Rejoin, f);
        break;
    case ChoiceRecall:
        if (f) sendUnitMessage(sides, RecallSubordinates, f);
        break;
    case ChoiceRecallAll:
        if (f) sendUnitMessage(sides, RecallAll, f);
        break;
    case ChoiceShow:
    case ChoiceOrders:
        if (!f) break;
        screen.setCurrent(f);
        screen.close(choice == ChoiceOrders ? 1 : 0);
        break;
    case ChoiceGeneral:
        if (!g) break;
        if (g->unit) {
            if (generalWouldBePooled(sides, g, nullptr))
                runMessageBox(&screen, getString(texts::GeneralPoolFull), getString(texts::Ok));
            else
                sendAssignGeneralMessage(sides, g, nullptr);
            break;
        }
        screen.pickedUnit = f;
        screen.pickedGeneral = g;
        screen.pickFlags &= uint8_t(~PickMovesUnit);
        screen.passCursor = screen.defaultCursor = pointerShape;
        screen.startPick();
        screen.dialogFlags |= Dialog::FullRedraw;
        break;
    case ChoiceMove:
        if (!f) break;
        if (f->level == LevelRegiment && f->parent) {
            const SideRoot* root = sides.find(f->side());
            if (root && root->unitPoolFull())
                runMessageBox(&screen, getString(texts::RegimentPoolFull), getString(texts::Ok));
            else
                sendTransferMessage(sides, f, nullptr);
            break;
        }
        screen.passCursor = screen.defaultCursor = pointerShape;
        screen.pickedUnit = f;
        screen.pickedGeneral = g;
        screen.pickFlags |= PickMovesUnit;
        screen.startPick();
        screen.dialogFlags |= Dialog::FullRedraw;
        break;
    default:
        break;
    }
}
