#include "tools/scenario/historical_battle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "battle/files/battle_chunks.h"
#include "battle/game/battle_game.h"
#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "campaign/army/formation_classes.h"
#include "campaign/army/side_list.h"
#include "shell/options/game_options.h"
#include "tools/scenario/battle_field.h"
#include "tools/scenario/field_picture.h"

namespace kit::battle {

HistoricalBattle::HistoricalBattle() = default;
HistoricalBattle::~HistoricalBattle() = default;

std::unique_ptr<HistoricalBattle> makeHistoricalBattle(const BattleSourcePaths& paths, const std::string& folder) {
    auto battle = std::make_unique<HistoricalBattle>();
    battle->source = readBattleSource(paths.battles + "/" + folder, paths.campaign + "/states.txt", paths.battles + "/states.txt");
    const BattleSource& s = battle->source;
    battle->start = GameTime(dayNumberOfDate(uint16_t(s.day), uint8_t(s.month - 1), uint16_t(s.year)),
                             uint32_t(s.startMinutes) * CentisecondsPerMinute);
    // A scenario carries no computer-opponent records: a battle against the computer makes its
    // own. The units are the battle's own, so the battle is current while they are made.
    GameOptions twoPlayers;
    twoPlayers.players = 2;
    GameOptions* const previousOptions = gameOptions;
    BattleGame* const previousBattle = currentBattle;
    gameOptions = &twoPlayers;
    try {
        battle->game = std::make_unique<BattleGame>(nullptr);
        BattleGame& game = *battle->game;
        currentBattle = &game;
        battle->terrain = game.terrain.get();
        battle->fieldObjects = game.fieldObjects.get();
        battle->sides = game.sides;
        rasteriseField(s, *battle->terrain, *battle->fieldObjects);
        game.clock.day = battle->start.day;
        game.clock.timeOfDay = battle->start.timeOfDay;
        // The date is the reader's to work out: the kit has no language file for month names.
        buildBattleArmies(s, *battle->sides, battle->starts);
        giveStartsToUnits(battle->starts);
    } catch (...) {
        gameOptions = previousOptions;
        currentBattle = previousBattle;
        throw;
    }
    gameOptions = previousOptions;
    currentBattle = previousBattle;
    return battle;
}

std::string scenarioFileName(const HistoricalBattle& battle) { return "gamedata\\" + battle.source.fileName + ".BTL"; }

void writeBattleScenario(const HistoricalBattle& battle, const std::string& path) {
    constexpr size_t DescriptionLimit = 31;
    const std::string description = battle.source.name.substr(0, DescriptionLimit);
    ChunkWriter writer(path.c_str(), BattleScenarioFile, description.c_str(), 1, 4);
    writeBattleChunks(writer, *battle.game);
    writer.close();
}

uint32_t menOfSide(const HistoricalBattle& battle, uint8_t side) {
    const SideRoot* root = battle.sides->find(side);
    return root ? root->totalMen() : 0;
}

namespace {

constexpr int CellPixels = 5;
constexpr int Margin = 8;
constexpr int TitleHeight = 24;
constexpr Rgb unionColour = {40, 80, 230};
constexpr Rgb confederateColour = {225, 225, 225};
constexpr Rgb labelColour = {255, 240, 150};

std::string clock(int minutes) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", (minutes / 60) % 100, minutes % 60);
    return text;
}

} // namespace

void writeBattlePicture(const HistoricalBattle& battle, const std::string& path) {
    const BattleSource& s = battle.source;
    const int field = Terrain::FinestCells * CellPixels;
    FieldPicture p(field + 2 * Margin, field + 2 * Margin + TitleHeight, {24, 24, 24});
    const int left = Margin, top = Margin + TitleHeight;
    drawField(p, left, top, CellPixels, *battle.terrain, *battle.fieldObjects, true);

    auto pixelOf = [&](int32_t position, int origin) {
        // Battle units to pixels: 983040 across the field.
        return origin + int((int64_t(position) + 491520) * field / 983040);
    };
    // Units: regiments as short bars along their front, commands as dots; arriving ones at
    // the edge they come in by.
    for (const UnitStart& u : battle.starts) {
        const Rgb colour = u.formation->side() == 1 ? unionColour : confederateColour;
        int32_t x = u.position.x, y = u.position.y;
        if (u.arriving) {
            const int32_t out = std::max(std::abs(x), std::abs(y));
            x = int32_t(int64_t(x) * 480000 / out);
            y = int32_t(int64_t(y) * 480000 / out);
        }
        const int px = pixelOf(x, left), py = pixelOf(y, top);
        if (u.formation->level == LevelRegiment) {
            const double a = u.facing * 2 * 3.14159265358979 / 65536;
            const double fx = -std::sin(a), fy = std::cos(a);  // along the front
            p.line(int(px - 3 * fx), int(py - 3 * fy), int(px + 3 * fx), int(py + 3 * fy), colour);
            p.line(int(px - 3 * fx + std::cos(a)), int(py - 3 * fy + std::sin(a)), int(px + 3 * fx + std::cos(a)),
                   int(py + 3 * fy + std::sin(a)), {20, 20, 20});
        } else if (u.formation->level <= LevelDivision) {
            p.box(px - 2, py - 2, 5, 5, {20, 20, 20});
            p.box(px - 1, py - 1, 3, 3, colour);
        }
        if (u.arriving && u.formation->level <= LevelDivision) {
            const std::string when = clock(u.arrivalMinutes);
            p.label(std::clamp(px - FieldPicture::textWidth(when) / 2, left, left + field - FieldPicture::textWidth(when)),
                    std::clamp(py + 5, top, top + field - 8), when, colour);
        }
    }
    // Landmarks, each label where it does not cover one drawn before.
    struct Box {
        int x, y, w, h;
    };
    std::vector<Box> taken;
    for (const Landmark& l : s.landmarks) {
        if (std::abs(l.at.x) >= HalfFieldYards || std::abs(l.at.z) >= HalfFieldYards) continue;
        const int px = pixelOf(positionOfYards(l.at.x), left), py = pixelOf(positionOfYards(l.at.z), top);
        p.box(px - 1, py - 1, 3, 3, labelColour);
        const int w = FieldPicture::textWidth(l.name);
        for (int dy : {-10, 4, -20, 14}) {
            const Box b{std::clamp(px - w / 2, left, left + field - w), std::clamp(py + dy, top, top + field - 8), w, 9};
            bool clear = true;
            for (const Box& t : taken) clear &= b.x + b.w <= t.x || t.x + t.w <= b.x || b.y + b.h <= t.y || t.y + t.h <= b.y;
            if (!clear) continue;
            taken.push_back(b);
            p.label(b.x, b.y, l.name, labelColour);
            break;
        }
    }
    char title[160];
    std::snprintf(title, sizeof title, "%s  %04d-%02d-%02d %s   USA %u  CSA %u", s.name.c_str(), s.year, s.month, s.day,
                  clock(s.startMinutes).c_str(), menOfSide(battle, 1), menOfSide(battle, 2));
    // Long names and large armies take the small lettering rather than run off the picture.
    const int titleScale = FieldPicture::textWidth(title, 2) <= p.width - 2 * Margin ? 2 : 1;
    p.text(Margin, Margin + (titleScale == 2 ? 4 : 8), title, {240, 240, 240}, titleScale);
    if (!p.write(path)) throw std::runtime_error("cannot write " + path);
}

} // namespace kit::battle
