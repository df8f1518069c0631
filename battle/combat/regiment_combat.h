// The combat rules as the regiments' motion asks for them (see CombatCalls).
#pragma once
#include "battle/state/combat_calls.h"

// The one set of rules every battle fights by.
const CombatCalls& regimentCombat();
