#include "battle/units/casualty_markers.h"

#include <memory>
#include <vector>

#include "battle/state/battle_state.h"
#include "battle/units/regiment_unit.h"

CasualtyMarker::~CasualtyMarker() = default;

void spawnCasualtyMarkers(RegimentUnit& u) {
    int32_t frontage, depth;
    u.footprint(frontage, depth);
    const int32_t spread = int32_t((int64_t(frontage) + depth) >> 6);
    std::vector<uint8_t> types = {u.side() == 2 ? MarkerSide2 : MarkerSide1};
    if (u.arm() != ArmInfantry) types.push_back(MarkerMounted);
    if (u.arm() == ArmArtillery) types.push_back(MarkerGuns);
    SceneryGrid* grid = u.battle().effectObjects.get();
    for (uint8_t type : types) {
        int32_t dx = 0, dz = 0;
        if (spread > 0) {
            dx = int32_t(battleRoll(uint32_t(spread))) - spread / 2;
            dz = int32_t(battleRoll(uint32_t(spread))) - spread / 2;
        }
        const uint8_t facing = uint8_t(battleRoll(4));
        const GroundPoint at = {(u.position.x >> 6) + dx, (u.position.y >> 6) + dz};
        auto marker = std::make_unique<CasualtyMarker>(type, at, facing);
        // A marker off the grid is not kept.
        if (grid) std::unique_ptr<GridObject> refused = grid->insert(std::move(marker));
    }
}
