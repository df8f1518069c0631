// Icons of the buttons and pictures, each drawn around a centre (cx, cy) at a scale s (1 is
// about 40 pixels tall), and the two sides' flags.
#pragma once
#include <cstdint>
#include <functional>

#include "framework/graphics/viewport.h"

namespace kit::art {

using Icon = std::function<void(Viewport&, double cx, double cy, double s)>;

// The flags in a box, and one on a staff (its top at x, y), waving slightly.
void flagUnion(Viewport& v, int x, int y, int w, int h);
void flagConfederate(Viewport& v, int x, int y, int w, int h);
void staffFlag(Viewport& v, double x, double y, double w, double h, bool confederate);

// A soldier standing at (x, y) in a coat of the colour given.
void figure(Viewport& v, double x, double y, double s, uint8_t coat);
void cannon(Viewport& v, double cx, double cy, double s, bool right = true);

void iconCampaign(Viewport& v, double cx, double cy, double s);     // a map with a route
void iconSabres(Viewport& v, double cx, double cy, double s);       // crossed sabres
void iconOnePlayer(Viewport& v, double cx, double cy, double s);
void iconTwoPlayers(Viewport& v, double cx, double cy, double s);
// An open book, the arrow out of it for saving, into it for loading.
void iconLedger(Viewport& v, double cx, double cy, double s, bool arrowOut);
void iconBooks(Viewport& v, double cx, double cy, double s);
void iconDoor(Viewport& v, double cx, double cy, double s);
void iconBackArrow(Viewport& v, double cx, double cy, double s);
void iconMusic(Viewport& v, double cx, double cy, double s);
void iconDrum(Viewport& v, double cx, double cy, double s);
void iconInfo(Viewport& v, double cx, double cy, double s);
void iconTrain(Viewport& v, double cx, double cy, double s);
void iconBoat(Viewport& v, double cx, double cy, double s);
// Earthworks growing with the level (1 to 4), a flag above them.
void iconFort(Viewport& v, double cx, double cy, double s, int level);

} // namespace kit::art
