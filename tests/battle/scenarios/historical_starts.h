// A historical battle made by the data kit, handed to a running battle: the kit's units are its
// own, so every formation gets the running battle's unit with its start (position, order,
// flags, facing, heading, shape).
#pragma once
#include "campaign/army/formation.h"
#include "tools/scenario/historical_battle.h"

namespace battle_test {

// False when a formation of the starts got no unit.
inline bool takeHistoricalStarts(const kit::battle::HistoricalBattle& made) {
    for (const kit::battle::UnitStart& s : made.starts) {
        Formation* f = s.formation;
        const uint8_t flags = f->battleUnit->flags;
        const BattleUnitRecord start = f->battleUnit->record();
        BattleUnit* unit = f->createBattleUnit();
        if (!unit) return false;
        unit->position = s.position;
        unit->order = s.order;
        unit->flags = flags;
        BattleUnitRecord record = unit->record();
        record.facing = start.facing;
        record.heading = start.heading;
        record.shape = start.shape;
        unit->restore(record);
    }
    return true;
}

} // namespace battle_test
