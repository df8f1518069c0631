// Orders of battle stood on the field for the battle's view, without a battle loop: the
// viewer's armies (every pose a regiment can show) and the benchmark's two facing corps. Both
// need the current battle and the battle's services installed.
#pragma once
#include <cstdint>

class BattleGame;
class Formation;

namespace kit::battle {

// Around the field's centre, within 700 world units of it: side 1 south of the centre facing
// north, side 2 north facing south. Lines firing, columns and lines marching and charging,
// cavalry at the halt, at the charge and dismounted firing, batteries in action firing and
// limbered on the march, and the flags of their commands. Returns the brigade to select.
Formation* placeDisplayArmies(BattleGame& battle);

// Two corps a side's front apart, each of three divisions of four brigades: 36 regiments of
// foot and horse and 6 batteries a corps, every other line firing.
void placeFacingCorps(BattleGame& battle);

} // namespace kit::battle
