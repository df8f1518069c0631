// battlefield_view: generates the battlefield of a campaign battle and shows it from above.
//   battlefield_view CODES SEED [PNG] [--sight AX AZ BX BZ]...
//       CODES  the nine campaign terrain codes around the encounter, row by row, comma
//              separated ("7,7,3,9,7,3,9,8,3"), or one code for all nine
//       SEED   the seed of the shared generator
//       PNG    writes the field from above: heights as relief, tiles by family and kind,
//              field objects marked
//       --sight asks whether battle position (AX, AZ) sees (BX, BZ)
//   battlefield_view --sheet PNG SEED
//       the fields of the ten campaign codes 0-9 (each a window of one code) side by side
// Prints the field's digest (the four levels and the field objects), which two machines that
// generated the same field share.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "battle/ground/line_of_sight.h"
#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "framework/core/random.h"
#include "tools/scenario/field_picture.h"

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
    fprintf(stderr, "usage: battlefield_view CODES SEED [PNG] [--sight AX AZ BX BZ]...\n"
                    "       battlefield_view --sheet PNG SEED\n");
    return 2;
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

} // namespace

int main(int argc, char** argv) {
    int64_t seed = 0;
    if (argc == 4 && std::strcmp(argv[1], "--sheet") == 0) {
        if (!parseNumber(argv[3], 0, UINT32_MAX, seed)) return usage();
        return contactSheet(argv[2], uint32_t(seed));
    }
    uint8_t codes[9];
    if (argc < 3 || !parseCodes(argv[1], codes) || !parseNumber(argv[2], 0, UINT32_MAX, seed)) return usage();
    int next = 3;
    const char* png = nullptr;
    if (next < argc && std::strcmp(argv[next], "--sight") != 0) png = argv[next++];
    struct Query {
        int32_t ax, az, bx, bz;
    };
    std::vector<Query> queries;
    while (next < argc) {
        if (std::strcmp(argv[next], "--sight") != 0 || next + 4 >= argc) return usage();
        int64_t v[4];
        for (int i = 0; i < 4; ++i)
            if (!parseNumber(argv[next + 1 + i], INT32_MIN, INT32_MAX, v[i])) return usage();
        queries.push_back({int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])});
        next += 5;
    }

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
    if (png) {
        kit::FieldPicture picture(MapPixels, MapPixels, {0, 0, 0});
        kit::drawField(picture, 0, 0, CellPixels, terrain, objects);
        if (!picture.write(png)) {
            fprintf(stderr, "battlefield_view: cannot write %s\n", png);
            return 1;
        }
    }
    return 0;
}
