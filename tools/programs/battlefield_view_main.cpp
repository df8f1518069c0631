// battlefield_view: generates the battlefield of a campaign battle and shows it from above,
// or in 3-D as the player will see it.
//   battlefield_view CODES SEED [PNG] [--view ZOOM YAW X Z] [--sight AX AZ BX BZ]...
//       CODES  the nine campaign terrain codes around the encounter, row by row, comma
//              separated ("7,7,3,9,7,3,9,8,3"), or one code for all nine
//       SEED   the seed of the shared generator
//       PNG    writes the field from above: heights as relief, tiles by family and kind,
//              field objects marked
//       --view writes PNG as the 3-D view instead (486 x 312): the camera at zoom step ZOOM
//              (0 nearest to 4, the whole field), turned by YAW (0 looks north, 0x4000
//              east), its focus at world point (X, Z) (x east, z south, from -7680 to 7680),
//              with the field objects, and the trees and scrub of July
//       --sight asks whether battle position (AX, AZ) sees (BX, BZ)
//   battlefield_view --sheet PNG SEED
//       the fields of the ten campaign codes 0-9 (each a window of one code) side by side
//   battlefield_view --view-sheet PNG SEED [CODES]
//       the 3-D view (with the field objects and the trees and scrub of July) of one field (default the window 7,7,3,9,7,3,9,8,3) at the five zoom
//       steps (rows) and the four quarter turns (columns), the focus at the field's centre
//   battlefield_view --armies PNG SEED HH:MM [CODES]   (CODES default 2: open ground)
//       the viewer's armies (lines and columns firing and marching, cavalry at the halt and
//       the charge, batteries in action and limbered, the flags of their commands, one
//       brigade selected) stood around the centre of the field, in the light of that hour,
//       drawn as the battle's frame at the five zoom steps (rows) and four quarters (columns)
//   battlefield_view --armies-view PNG SEED HH:MM ZOOM YAW X Z [CODES]
//       one such frame (486 x 312) from that camera
//   battlefield_view --battles PNG_DIR BATTLES_DIR CAMPAIGN_DIR [BATTLE...]
//       the 3-D view of each historical battle's field (data/battles, every one battles.txt
//       lists or those named) into PNG_DIR/<battle>-view.png, looking north and looking south:
//       the whole field at zoom step 4 and, at step 2, the ground between the two armies as
//       they stand at the start, in the light of the battle's first hour
//   battlefield_view --relief PNG_DIR BATTLES_DIR CAMPAIGN_DIR [BATTLE[=LANDMARK]...]
//       each historical battle's view as it opens (zoom step 4, looking north, in the light of
//       its first hour) into PNG_DIR/<battle>-opening.png, and at zoom step 1 over the ground
//       between the armies (or the landmark named) into PNG_DIR/<battle>-zoom1.png; prints
//       the relief's figure of the opening view: the spread of the grass's brightness (8 x 8
//       block means, 90th less 10th percentile), and its darkest ground: the darkest 16 x 16
//       block of the terrain without sprites, as a share of the median ground pixel
// The 3-D view reads "art\battle" and "art\texture.spr" from the game's data tree: the
// directory MRK_DATA names, else the current directory when it holds install.dat, else the
// tree beside the program. Prints the field's digest (the four levels and the field objects), which two
// machines that generated the same field share.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/ground/line_of_sight.h"
#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "battle/entries/install_battle.h"
#include "battle/game/battle_game.h"
#include "battle/screens/battle_panels.h"
#include "battle/screens/battle_view.h"
#include "battle/units/regiment_unit.h"
#include "battle/view/battle_scene.h"
#include "campaign/army/side_list.h"
#include "shell/options/game_options.h"
#include "tools/scenario/army_display.h"
#include "campaign/army/formation.h"
#include "framework/core/error.h"
#include "framework/core/memory.h"
#include "framework/core/random.h"
#include "framework/files/language.h"
#include "framework/media/lbm.h"
#include "framework/media/sprite_library.h"
#include "platform/data_tree.h"
#include "tools/scenario/battle_field.h"
#include "tools/scenario/field_picture.h"
#include "tools/scenario/historical_battle.h"
#include "tools/scenario/relief_view.h"

namespace {

constexpr int CellPixels = 3;
constexpr int MapPixels = 128 * CellPixels;

uint64_t generate(const uint8_t (&codes)[9], uint32_t seed, Terrain& terrain, SceneryGrid& objects) {
    Random random;
    random.seed(seed);
    terrain.generate(codes, random, objects);
    return battlefieldDigest(terrain, objects);
}

bool parseCodes(const char* text, uint8_t (&codes)[9]) {
    std::vector<long> values;
    for (const char* p = text; *p;) {
        char* end = nullptr;
        const long v = strtol(p, &end, 10);
        if (end == p || v < 0 || v > 15) return false;
        values.push_back(v);
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',') return false;
    }
    if (values.size() == 1) values.assign(9, values[0]);
    if (values.size() != 9) return false;
    for (int i = 0; i < 9; ++i) codes[i] = uint8_t(values[size_t(i)]);
    return true;
}

bool parseNumber(const char* text, int64_t low, int64_t high, int64_t& out) {
    char* end = nullptr;
    const long long v = strtoll(text, &end, 0);
    if (end == text || *end || v < low || v > high) return false;
    out = v;
    return true;
}

int usage() {
    fprintf(stderr, "usage: battlefield_view CODES SEED [PNG] [--view ZOOM YAW X Z] [--sight AX AZ BX BZ]...\n"
                    "       battlefield_view --sheet PNG SEED\n"
                    "       battlefield_view --view-sheet PNG SEED [CODES]\n"
                    "       battlefield_view --armies PNG SEED HH:MM [CODES]\n"
                    "       battlefield_view --armies-view PNG SEED HH:MM ZOOM YAW X Z [CODES]\n"
                    "       battlefield_view --battles PNG_DIR BATTLES_DIR CAMPAIGN_DIR [BATTLE...]\n"
                    "       battlefield_view --relief PNG_DIR BATTLES_DIR CAMPAIGN_DIR [BATTLE[=LANDMARK]...]\n");
    return 2;
}

struct Camera {
    int zoom;
    uint16_t yaw;
    int32_t x, z;
};

// The game's data tree, entered so the sprite libraries are found by their game names; a
// missing file is an error here, not a question.
bool enterDataTree() {
    if (!platform::enterDataTree("battlefield_view")) return false;
    setDataFileRetryHook([](const char*, const char*) { return 1; });
    return true;
}

std::string absolute(const char* path);
bool save(const std::string& path, const kit::FieldPicture& p);

// A frame of the view in the screen's colours, the terrain's ramps taken from the textures.
void toPicture(const Image& frame, const TextureSet& textures, const uint8_t (&palette)[768], kit::FieldPicture& picture,
               int left, int top) {
    uint8_t colours[768];
    std::memcpy(colours, palette, sizeof colours);
    std::memcpy(colours + 3 * TextureSet::FirstIndex, textures.colours().data(), 3 * 128);
    for (int y = 0; y < BattleViewHeight; ++y)
        for (int x = 0; x < BattleViewWidth; ++x) {
            const uint8_t* rgb = colours + 3 * frame.row(y)[x];
            picture.set(left + x, top + y, {rgb[0], rgb[1], rgb[2]});
        }
}

// The 3-D view as the player sees it, without the armies: the rebuilt background and the
// front face of the terrain block.
class ViewPainter {
public:
    ViewPainter() : sprites_("art\\battle"), arena_(BattleViewWidth * BattleViewHeight * 2), scene_(sprites_, arena_) {
        scene_.buildView();
        loadLbm("art\\palette.lbm", nullptr, palette_, nullptr);
    }

    // The field objects the view shows: generate the field into them.
    SceneryGrid& fieldObjects() { return scene_.fieldObjects; }
    // A battle's look: the light of its hour and the colours of its month.
    void look(uint32_t timeOfDay, int month) {
        setDaylight(scene_.light, timeOfDay);
        scene_.month = month;
        scene_.textures.setLook(scene_.light, month);
    }

    // The view's picture as RGB, into a picture at (left, top).
    void paint(const Terrain& terrain, const Camera& c, kit::FieldPicture& picture, int left, int top) {
        scene_.camera.setZoomAt(c.zoom, c.x, c.z);
        scene_.camera.yaw = c.yaw;
        scene_.rebuildView(terrain);
        OwnedViewport frame(Point(BattleViewWidth, BattleViewHeight));
        scene_.drawFrame(frame);
        toPicture(*frame.image, scene_.textures, palette_, picture, left, top);
    }

private:
    SpriteLibrary sprites_;
    Arena arena_;
    BattleScene scene_;
    uint8_t palette_[768] = {};
};

// The battle's frame with the viewer's armies on a generated field: a battle without a loop,
// its view open over the game's data.
class ArmyPainter {
public:
    ArmyPainter(const uint8_t (&codes)[9], uint32_t seed, uint32_t timeOfDay) {
        options_.players = 2;
        options_.seedGenerators(seed);
        gameOptions = &options_;
        installBattleServices();
        battle_ = std::make_unique<CurrentBattle>(nullptr);
        BattleGame& b = **battle_;
        b.clock.day = 900;
        b.clock.timeOfDay = timeOfDay;
        b.date.month = 6;
        b.terrain->generate(codes, options_.random1, *b.fieldObjects);
        b.selection = kit::battle::placeDisplayArmies(b);
        b.openView(arena_);
        view_ = std::make_unique<BattleView>(b, *screen_.image, Point(0, 0));
        loadLbm("art\\palette.lbm", nullptr, palette_, nullptr);
    }
    ~ArmyPainter() {
        view_.reset();
        battle_.reset();
        gameOptions = nullptr;
    }

    void paint(const Camera& c, kit::FieldPicture& picture, int left, int top) {
        BattleGame& b = **battle_;
        b.scene->camera.setZoomAt(c.zoom, c.x, c.z);
        b.scene->camera.yaw = c.yaw;
        rebuildView(b);
        // Every firing line shows its volley in each picture, the puff well out of the muzzles.
        for (SideRoot* root = b.sides->first; root; root = static_cast<SideRoot*>(root->nextSibling))
            fire(root);
        b.pointerInView = 1;
        view_->draw();
        toPicture(*screen_.image, b.scene->textures, palette_, picture, left, top);
    }

private:
    static void fire(Formation* f) {
        for (; f; f = f->nextSibling) {
            if (RegimentUnit* r = regimentUnitOf(f); r && r->engagement == EngagementFiring) {
                r->fired = 0;
                r->smokeFrame = 2;
            }
            fire(f->firstChild);
        }
    }

    GameOptions options_;
    Arena arena_{BattleViewWidth * BattleViewHeight * 2};
    OwnedViewport screen_{Point(BattleViewWidth, BattleViewHeight)};
    std::unique_ptr<CurrentBattle> battle_;
    std::unique_ptr<BattleView> view_;
    uint8_t palette_[768] = {};
};

// "HH:MM" (or hours alone) as a time of day in hundredths of a second.
bool parseHour(const char* text, uint32_t& time) {
    unsigned h = 0, m = 0;
    char extra = 0;
    const int n = sscanf(text, "%u:%u%c", &h, &m, &extra);
    if (n < 1 || n > 2 || h > 23 || m > 59) return false;
    time = (h * 60 + m) * 6000;
    return true;
}

int armiesSheet(const char* path, uint32_t seed, uint32_t time, const uint8_t (&codes)[9]) {
    const std::string out = absolute(path);
    if (!enterDataTree()) return 1;
    constexpr int gap = 6;
    kit::FieldPicture sheet(4 * BattleViewWidth + 5 * gap, 5 * BattleViewHeight + 6 * gap, {28, 28, 28});
    ArmyPainter painter(codes, seed, time);
    for (int zoom = 0; zoom < 5; ++zoom)
        for (int quarter = 0; quarter < 4; ++quarter)
            painter.paint({zoom, uint16_t(quarter * 0x4000), 0, 0}, sheet, gap + quarter * (BattleViewWidth + gap),
                          gap + zoom * (BattleViewHeight + gap));
    return save(out, sheet) ? 0 : 1;
}

int armiesView(const char* path, uint32_t seed, uint32_t time, const Camera& camera, const uint8_t (&codes)[9]) {
    const std::string out = absolute(path);
    if (!enterDataTree()) return 1;
    kit::FieldPicture picture(BattleViewWidth, BattleViewHeight, {0, 0, 0});
    ArmyPainter painter(codes, seed, time);
    painter.paint(camera, picture, 0, 0);
    return save(out, picture) ? 0 : 1;
}

std::string absolute(const char* path) { return std::filesystem::absolute(path).string(); }

bool save(const std::string& path, const kit::FieldPicture& p) {
    if (p.write(path)) return true;
    fprintf(stderr, "battlefield_view: cannot write %s\n", path.c_str());
    return false;
}

int viewSheet(const char* path, uint32_t seed, const uint8_t (&codes)[9]) {
    const std::string out = absolute(path);
    Terrain terrain;
    SceneryGrid objects;
    printf("digest %016" PRIx64 "\n", generate(codes, seed, terrain, objects));
    if (!enterDataTree()) return 1;
    constexpr int gap = 6;
    kit::FieldPicture sheet(4 * BattleViewWidth + 5 * gap, 5 * BattleViewHeight + 6 * gap, {28, 28, 28});
    ViewPainter painter;
    generate(codes, seed, terrain, painter.fieldObjects());
    for (int zoom = 0; zoom < 5; ++zoom)
        for (int quarter = 0; quarter < 4; ++quarter)
            painter.paint(terrain, {zoom, uint16_t(quarter * 0x4000), 0, 0}, sheet, gap + quarter * (BattleViewWidth + gap),
                          gap + zoom * (BattleViewHeight + gap));
    return save(out, sheet) ? 0 : 1;
}

int contactSheet(const char* path, uint32_t seed) {
    constexpr int gap = 12, label = 7 * 3 + 6;
    kit::FieldPicture sheet(5 * MapPixels + 6 * gap, 2 * (MapPixels + label) + 3 * gap, {28, 28, 28});
    for (int code = 0; code < 10; ++code) {
        uint8_t codes[9];
        std::memset(codes, code, sizeof codes);
        Terrain terrain;
        SceneryGrid objects;
        const uint64_t digest = generate(codes, seed, terrain, objects);
        const int left = gap + (code % 5) * (MapPixels + gap), top = gap + (code / 5) * (MapPixels + label + gap);
        sheet.text(left, top, std::to_string(code), {240, 240, 240}, 3);
        kit::drawField(sheet, left, top + label, CellPixels, terrain, objects);
        printf("code %d: %016" PRIx64 "\n", code, digest);
    }
    if (!sheet.write(path)) {
        fprintf(stderr, "battlefield_view: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

// Where the armies meet: halfway between the middles of the two sides' regiments on the field
// at the start, in world units.
Camera contactFocus(const kit::battle::HistoricalBattle& battle) {
    int64_t sum[2][2] = {}, count[2] = {};
    for (const auto& u : battle.starts) {
        const int side = u.formation->side();
        if (u.arriving || u.formation->level != LevelRegiment || side < 1 || side > 2) continue;
        sum[side - 1][0] += u.position.x;
        sum[side - 1][1] += u.position.y;
        ++count[side - 1];
    }
    if (!count[0] || !count[1]) return {2, 0, 0, 0};
    // Battle units are 64 to a world unit.
    auto middle = [&](int axis) { return int32_t((sum[0][axis] / count[0] + sum[1][axis] / count[1]) / 2 / 64); };
    return {2, 0, middle(0), middle(1)};
}

int battleViews(const char* directory, const char* battles, const char* campaign, std::vector<std::string> folders) {
    const std::string out = absolute(directory);
    const kit::battle::BattleSourcePaths paths{absolute(battles), absolute(campaign)};
    if (folders.empty()) folders = kit::battle::readBattleList(paths.battles);
    if (!enterDataTree()) return 1;
    constexpr int gap = 8, title = 16;
    ViewPainter painter;
    for (const std::string& folder : folders) {
        const auto battle = kit::battle::makeHistoricalBattle(paths, folder);
        kit::FieldPicture sheet(2 * BattleViewWidth + 3 * gap, title + 2 * BattleViewHeight + 3 * gap, {28, 28, 28});
        sheet.text(gap, gap / 2 + 2, battle->source.name + ": zoom 4 and 2, looking north and looking south", {240, 240, 240});
        const Camera near = contactFocus(*battle);
        painter.look(battle->start.timeOfDay, battle->source.month);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column) {
                Camera c = row == 0 ? Camera{4, 0, 0, 0} : near;
                c.yaw = uint16_t(column * 0x8000);
                painter.paint(*battle->terrain, c, sheet, gap + column * (BattleViewWidth + gap),
                              title + gap + row * (BattleViewHeight + gap));
            }
        if (!save(out + "/" + folder + "-view.png", sheet)) return 1;
    }
    return 0;
}

int reliefViews(const char* directory, const char* battles, const char* campaign, std::vector<std::string> named) {
    const std::string out = absolute(directory);
    const kit::battle::BattleSourcePaths paths{absolute(battles), absolute(campaign)};
    if (named.empty()) named = kit::battle::readBattleList(paths.battles);
    if (!enterDataTree()) return 1;
    for (const std::string& name : named) {
        const size_t equals = name.find('=');
        const std::string folder = name.substr(0, equals);
        const auto battle = kit::battle::makeHistoricalBattle(paths, folder);
        Camera near = contactFocus(*battle);
        if (equals != std::string::npos) {
            const kit::battle::Landmark* l = battle->source.landmark(name.substr(equals + 1));
            if (!l) {
                fprintf(stderr, "battlefield_view: %s has no landmark %s\n", folder.c_str(), name.substr(equals + 1).c_str());
                return 1;
            }
            near.x = kit::battle::worldOfYards(l->at.x);
            near.z = kit::battle::worldOfYards(l->at.z);
        }
        // A fresh view for each battle: the field objects are the battle's.
        kit::battle::ReliefView view;
        uint8_t rgb[768];
        auto write = [&](const Image& frame, const std::string& path) {
            view.colours(rgb);
            kit::FieldPicture picture(BattleViewWidth, BattleViewHeight, {0, 0, 0});
            for (int y = 0; y < BattleViewHeight; ++y)
                for (int x = 0; x < BattleViewWidth; ++x) {
                    const uint8_t* c = rgb + 3 * frame.row(y)[x];
                    picture.set(x, y, {c[0], c[1], c[2]});
                }
            return save(path, picture);
        };
        const Image& opening = view.paintOpening(*battle);
        const double figure = kit::battle::rampLuminanceSpread(opening, view.textures(), kit::battle::grassRamp());
        const kit::battle::DarkestGround dark = kit::battle::darkestGround(view.ground(), view.textures());
        printf("%-16s relief %5.1f  darkest ground %3.0f %% at (%d, %d)  (opens %02d:%02d, %d feet a height step)\n",
               folder.c_str(), figure, 100 * dark.share, dark.x, dark.y, battle->source.startMinutes / 60,
               battle->source.startMinutes % 60, battle->source.feetPerStep);
        if (!write(opening, out + "/" + folder + "-opening.png")) return 1;
        const Image& close = view.paint(*battle->terrain, 1, 0, near.x, near.z, battle->start.timeOfDay, battle->source.month);
        if (!write(close, out + "/" + folder + "-zoom1.png")) return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) try {
    int64_t seed = 0;
    if (argc == 4 && std::strcmp(argv[1], "--sheet") == 0) {
        if (!parseNumber(argv[3], 0, UINT32_MAX, seed)) return usage();
        return contactSheet(argv[2], uint32_t(seed));
    }
    if (argc >= 5 && std::strcmp(argv[1], "--battles") == 0)
        return battleViews(argv[2], argv[3], argv[4], std::vector<std::string>(argv + 5, argv + argc));
    if (argc >= 5 && std::strcmp(argv[1], "--relief") == 0)
        return reliefViews(argv[2], argv[3], argv[4], std::vector<std::string>(argv + 5, argv + argc));
    uint8_t codes[9];
    uint32_t time = 0;
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--armies") == 0) {
        if (!parseNumber(argv[3], 0, UINT32_MAX, seed) || !parseHour(argv[4], time) ||
            !parseCodes(argc == 6 ? argv[5] : "2", codes))
            return usage();
        return armiesSheet(argv[2], uint32_t(seed), time, codes);
    }
    if ((argc == 9 || argc == 10) && std::strcmp(argv[1], "--armies-view") == 0) {
        int64_t v[4];
        const int64_t low[4] = {0, 0, INT32_MIN, INT32_MIN}, high[4] = {4, 0xFFFF, INT32_MAX, INT32_MAX};
        for (int i = 0; i < 4; ++i)
            if (!parseNumber(argv[5 + i], low[i], high[i], v[i])) return usage();
        if (!parseNumber(argv[3], 0, UINT32_MAX, seed) || !parseHour(argv[4], time) ||
            !parseCodes(argc == 10 ? argv[9] : "2", codes))
            return usage();
        return armiesView(argv[2], uint32_t(seed), time, Camera{int(v[0]), uint16_t(v[1]), int32_t(v[2]), int32_t(v[3])}, codes);
    }
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--view-sheet") == 0) {
        if (!parseNumber(argv[3], 0, UINT32_MAX, seed) || !parseCodes(argc == 5 ? argv[4] : "7,7,3,9,7,3,9,8,3", codes))
            return usage();
        return viewSheet(argv[2], uint32_t(seed), codes);
    }
    if (argc < 3 || !parseCodes(argv[1], codes) || !parseNumber(argv[2], 0, UINT32_MAX, seed)) return usage();
    int next = 3;
    const char* png = nullptr;
    if (next < argc && argv[next][0] != '-') png = argv[next++];
    struct Query {
        int32_t ax, az, bx, bz;
    };
    std::vector<Query> queries;
    std::unique_ptr<Camera> view;
    while (next < argc) {
        int64_t v[4];
        if (next + 4 >= argc) return usage();
        const bool sight = std::strcmp(argv[next], "--sight") == 0;
        if (!sight && (std::strcmp(argv[next], "--view") != 0 || view)) return usage();
        const int64_t low[4] = {sight ? INT32_MIN : 0, sight ? INT32_MIN : 0, INT32_MIN, INT32_MIN};
        const int64_t high[4] = {sight ? INT32_MAX : 4, sight ? INT32_MAX : 0xFFFF, INT32_MAX, INT32_MAX};
        for (int i = 0; i < 4; ++i)
            if (!parseNumber(argv[next + 1 + i], low[i], high[i], v[i])) return usage();
        if (sight)
            queries.push_back({int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])});
        else
            view = std::make_unique<Camera>(Camera{int(v[0]), uint16_t(v[1]), int32_t(v[2]), int32_t(v[3])});
        next += 5;
    }
    if (view && !png) return usage();

    Terrain terrain;
    SceneryGrid objects;
    const uint64_t digest = generate(codes, uint32_t(seed), terrain, objects);
    int count = 0, wet = 0, roads = 0, highest = 0;
    for (SceneryIterator it(objects); it.next();) ++count;
    for (uint8_t t : terrain.finest().tiles()) {
        wet += tile::isWater(t);
        roads += tile::isRoad(t);
    }
    for (uint8_t h : terrain.finest().heights()) highest = std::max<int>(highest, h);
    printf("digest %016" PRIx64 "\n", digest);
    printf("field objects %d, water cells %d, road cells %d, highest vertex %d\n", count, wet, roads, highest);
    for (const Query& q : queries)
        printf("%d %d -> %d %d: %s\n", q.ax, q.az, q.bx, q.bz,
               hasLineOfSight(terrain, q.ax, q.az, q.bx, q.bz) ? "seen" : "hidden");
    if (png && view) {
        const std::string out = absolute(png);
        if (!enterDataTree()) return 1;
        kit::FieldPicture picture(BattleViewWidth, BattleViewHeight, {0, 0, 0});
        ViewPainter painter;
        generate(codes, uint32_t(seed), terrain, painter.fieldObjects());
        painter.paint(terrain, *view, picture, 0, 0);
        return save(out, picture) ? 0 : 1;
    }
    if (png) {
        kit::FieldPicture picture(MapPixels, MapPixels, {0, 0, 0});
        kit::drawField(picture, 0, 0, CellPixels, terrain, objects);
        if (!picture.write(png)) {
            fprintf(stderr, "battlefield_view: cannot write %s\n", png);
            return 1;
        }
    }
    return 0;
} catch (const Error& e) {
    fprintf(stderr, "battlefield_view: %s\n", e.message() ? e.message() : "error");
    return 1;
} catch (const std::exception& e) {
    fprintf(stderr, "battlefield_view: %s\n", e.what());
    return 1;
}
