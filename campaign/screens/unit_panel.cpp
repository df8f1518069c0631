// The unit information panel of the side panels: what is known of the selected formation.
// Enemy formations show less the higher the intelligence setting (the fifth realism
// setting): from 2 no bars and no order picture, from 3 no order words and figures that may
// be overstated.
#include "campaign/army/formation.h"

#include <cstdio>

#include "campaign/army/strength_summary.h"
#include "campaign/rules/rating_words.h"
#include "framework/display/screen.h"
#include "framework/files/language.h"
#include "framework/graphics/font.h"
#include "framework/graphics/viewport.h"
#include "framework/media/sprite_library.h"
#include "shell/options/game_options.h"
#include "shell/screens/gauges.h"
#include "data/art/game.h"
#include "data/texts/names.h"

namespace {

constexpr int HeadingFont = 5;
constexpr int FiguresFont = 4;
constexpr uint8_t PanelInk = 240;

// A part of the panel, on the same image.
Viewport area(const Viewport& panel, int x, int y, int w, int h) {
    return Viewport(panel.image, Box(panel.x + x, panel.y + y, w, h));
}

void centredText(Viewport& v, const char* text) {
    TextStyle style(&v, HeadingFont);
    style.colour = PanelInk;
    style.flags = TextTransparent | TextCentreLines | TextCentreBlock | TextWordWrap;
    style.drawText(text);
}

} // namespace

void Formation::drawInfoPanel(Viewport& viewport) { drawPanel(viewport, false); }

void Formation::drawBattleInfoPanel(Viewport& viewport) { drawPanel(viewport, true); }

void Formation::drawPanel(Viewport& v, bool battle) {
    SpriteLibrary* sprites = gameOptions ? gameOptions->gameSprites : nullptr;
    const bool enemy = !gameOptions || side() != gameOptions->ownSide;
    const uint8_t intelligence = realismLevel(RealismPace);

    if (sprites) sprites->draw(v, Point(0, 0), gamesprite::InfoPanel);
    StrengthSummary summary;
    summary.setFilter(1, 1);
    strengthSummary(summary);

    uint32_t figures[ArmCount] = {summary.armMen[0], summary.armMen[1], summary.armMen[2]};
    if (enemy && intelligence >= 3 && gameOptions) {
        const uint32_t r = gameOptions->random2.next() % 16;
        if (r >= 10)
            for (uint32_t& men : figures) men += uint32_t(uint64_t(men) * (r - 9) / 100);
    }

    {
        Viewport heading = area(v, 1, 0, v.w - 2, 56);
        const char* own = name(false);
        char text[256];
        std::snprintf(text, sizeof text, "%s\r%s %s", own ? own : "", summary.armText(),
                      getString(int16_t(texts::LevelWord + level)));
        centredText(heading, text);
    }
    {
        Viewport command = area(v, 0, 56, 122, 32);
        char text[256];
        if (commander)
            std::snprintf(text, sizeof text, "%s\r%s", getString(texts::CommandedBy), commander->name.c_str());
        else
            std::snprintf(text, sizeof text, "%s", getString(texts::NoCommander));
        centredText(command, text);
    }
    {
        TextStyle style(&v, FiguresFont);
        style.colour = PanelInk;
        for (int arm = 0; arm < ArmCount; ++arm) {
            style.setPen(Point(30, 96 + 25 * arm));
            style.print("%lu", static_cast<unsigned long>(figures[arm]));
        }
    }

    if (!enemy || intelligence < 2) {
        drawStrengthBar(v, StrengthCounts{int32_t(summary.men), int32_t(summary.absent), int32_t(summary.killed)},
                        Box(2, 169, 118, 7));
        drawProgressBar(v, summary.morale, 255, Box(22, 184, 99, 7), ratingWord(moraleWords, summary.morale));
        drawProgressBar(v, 255 - summary.fatigue, 255, Box(22, 200, 99, 7), ratingWord(fatigueWords, summary.fatigue));
        drawProgressBar(v, summary.supply, 255, Box(22, 216, 99, 7), ratingWord(supplyWords, summary.supply));
        int32_t picture;
        // In battle a formation without a battle unit shows the order menu's retreat.
        if (battle)
            picture = battleUnit ? orderSprite(battleUnit->order.type) : gamesprite::OrderMenu + OrderWithdrawLong;
        else if (destinationOrder.transport == TransportRail)
            picture = gamesprite::ByRail;
        else if (destinationOrder.transport == TransportWater)
            picture = gamesprite::ByWater;
        else
            picture = orderSprite(destinationOrder.type);
        Viewport order = area(v, 0, 229, v.w, 55);
        if (sprites) sprites->drawCentred(order, picture);
    }
    if (!enemy || intelligence < 3) {
        Viewport words = area(v, 0, 284, 122, 28);
        const char* text = battle ? (battleUnit ? orderTypeWordOf(battleUnit->order) : orderTypeWord(OrderWithdrawLong))
                                  : orderWord(destinationOrder);
        TextStyle style(&words, HeadingFont);
        style.colour = PanelInk;
        style.flags = TextTransparent | TextCentreLines | TextCentreBlock;
        style.drawText(text);
    }
    if (currentScreen && v.w > 0 && v.h > 0) currentScreen->invalidate(Box(v.x, v.y, v.w, v.h));
}
