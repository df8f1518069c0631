// Morale: the value a regiment's state, its commanders and chance give it, the tests that
// change its order or rout it, and the rout itself.
#pragma once
#include <cstdint>

class RegimentUnit;

// Morale with the modifiers of quality, fatigue, supply and both commanders, and two rolls;
// 0 to 255.
int32_t moraleValue(RegimentUnit& regiment);
// Below 60 the regiment holds, fires, withdraws or routs; true when its order type changed.
bool moraleTestOrder(RegimentUnit& regiment);
// The tests a withdrawal takes when it is ordered: rout, or withdraw farther.
void moraleTestType6(RegimentUnit& regiment);
void moraleTestType7(RegimentUnit& regiment);
void moraleTestType8(RegimentUnit& regiment);
// Sets the routed mark; a regiment that was not routed starts counting its retreat afresh.
void markRouted(RegimentUnit& regiment);
// Routed, morale 0, turned away from its target (or about from its heading).
void rout(RegimentUnit& regiment);
