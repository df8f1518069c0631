#include "tools/scenario/relief_view.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "battle/game/battle_game.h"
#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "battle/screens/battle_view.h"
#include "framework/graphics/image.h"
#include "framework/media/lbm.h"
#include "tools/scenario/historical_battle.h"

namespace kit::battle {

namespace {

// Rec. 601 luma of an 8-bit colour.
double luminance(const TrueColour& c) { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue; }

double percentile(std::vector<double>& sorted, double p) {
    const double at = p * double(sorted.size() - 1);
    const size_t low = size_t(at);
    const size_t high = std::min(low + 1, sorted.size() - 1);
    return sorted[low] + (sorted[high] - sorted[low]) * (at - double(low));
}

} // namespace

int grassRamp() { return tile::ramp(tile::OpenGround); }

double rampLuminanceSpread(const Image& frame, const TextureSet& textures, int ramp) {
    const int first = TextureSet::FirstIndex + ramp * TextureSet::RampEntries;
    std::vector<double> means;
    for (int by = 0; by + ReliefBlock <= frame.height; by += ReliefBlock)
        for (int bx = 0; bx + ReliefBlock <= frame.width; bx += ReliefBlock) {
            double sum = 0;
            int count = 0;
            for (int y = by; y < by + ReliefBlock; ++y)
                for (int x = bx; x < bx + ReliefBlock; ++x) {
                    const int c = frame.row(y)[x];
                    if (c < first || c >= first + TextureSet::RampEntries) continue;
                    sum += luminance(textures.colours()[size_t(c - TextureSet::FirstIndex)]);
                    ++count;
                }
            if (2 * count >= ReliefBlock * ReliefBlock) means.push_back(sum / count);
        }
    if (means.size() < 10) return 0;
    std::sort(means.begin(), means.end());
    return percentile(means, 0.9) - percentile(means, 0.1);
}

DarkestGround darkestGround(const Image& terrain, const TextureSet& textures) {
    const int first = TextureSet::FirstIndex, count = TextureSet::RampCount * TextureSet::RampEntries;
    // Water is not ground: its pixels count neither way.
    const int water = first + tile::ramp(tile::Water) * TextureSet::RampEntries;
    // Each palette entry's luminance once, and the ground pixels' luminances for the median.
    double entry[256] = {};
    for (int c = first; c < first + count; ++c) entry[c] = luminance(textures.colours()[size_t(c - first)]);
    auto ground = [&](int c) {
        return c >= first && c < first + count && (c < water || c >= water + TextureSet::RampEntries);
    };
    std::vector<double> pixels;
    for (int y = 0; y < terrain.height; ++y)
        for (int x = 0; x < terrain.width; ++x)
            if (const int c = terrain.row(y)[x]; ground(c)) pixels.push_back(entry[c]);
    DarkestGround darkest;
    if (pixels.empty()) return darkest;
    std::nth_element(pixels.begin(), pixels.begin() + ptrdiff_t(pixels.size() / 2), pixels.end());
    const double median = pixels[pixels.size() / 2];
    if (median <= 0) return darkest;
    constexpr int Step = DarkBlock / 2;
    for (int by = 0; by + DarkBlock <= terrain.height; by += Step)
        for (int bx = 0; bx + DarkBlock <= terrain.width; bx += Step) {
            double sum = 0;
            int n = 0;
            for (int y = by; y < by + DarkBlock; ++y)
                for (int x = bx; x < bx + DarkBlock; ++x)
                    if (const int c = terrain.row(y)[x]; ground(c)) {
                        sum += entry[c];
                        ++n;
                    }
            if (4 * n < 3 * DarkBlock * DarkBlock) continue;
            if (const double share = sum / n / median; share < darkest.share) darkest = {share, bx, by};
        }
    return darkest;
}

ReliefView::ReliefView()
    : sprites_("art\\battle"), arena_(BattleViewWidth * BattleViewHeight * 2),
      scene_(std::make_unique<BattleScene>(sprites_, arena_)), frame_(Point(BattleViewWidth, BattleViewHeight)) {
    scene_->buildView();
    loadLbm("art\\palette.lbm", nullptr, palette_, nullptr);
}

ReliefView::~ReliefView() = default;

const Image& ReliefView::paint(const Terrain& terrain, int zoom, uint16_t yaw, int32_t x, int32_t z, uint32_t timeOfDay,
                               int month) {
    BattleScene& s = *scene_;
    setDaylight(s.light, timeOfDay);
    s.month = month;
    s.textures.setLook(s.light, month);
    s.camera.setZoomAt(zoom, x, z);
    s.camera.yaw = yaw;
    s.rebuildView(terrain);
    s.drawFrame(frame_);
    return *frame_.image;
}

const Image& ReliefView::paintOpening(const HistoricalBattle& battle) {
    // The field objects as the battle has them.
    scene_->fieldObjects.clear();
    for (SceneryIterator it(*battle.fieldObjects); const GridObject* o = it.next();)
        if (const auto* s = dynamic_cast<const SceneryObject*>(o))
            (void)scene_->fieldObjects.insert(std::make_unique<SceneryObject>(s->type(), GroundPoint{s->x, s->z}, s->facing()));
    BattleCamera opening;
    opening.init(0, 0, 0, BattleCamera::StartPitch, BattleCamera::ZoomSteps - 1);
    return paint(*battle.terrain, opening.zoom, opening.yaw, opening.focusX, opening.focusZ, battle.start.timeOfDay,
                 battle.source.month);
}

void ReliefView::colours(uint8_t (&rgb)[768]) const {
    std::memcpy(rgb, palette_, sizeof rgb);
    const auto& ramps = scene_->textures.colours();
    for (size_t i = 0; i < ramps.size(); ++i) {
        rgb[3 * (TextureSet::FirstIndex + i)] = ramps[i].red;
        rgb[3 * (TextureSet::FirstIndex + i) + 1] = ramps[i].green;
        rgb[3 * (TextureSet::FirstIndex + i) + 2] = ramps[i].blue;
    }
}

} // namespace kit::battle
