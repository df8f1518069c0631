// How near an enemy, a place or a parent must be for each rule of the computer opponent to act,
// in its steps of 1.875 map units (computer_opponent.h). Defined once here for the rules and for
// the checks that read the opponent's wars.
#pragma once
#include <cstdint>

// An enemy division or more heading this near an own place threatens it; an enemy brigade
// threatens it from nearer.
constexpr uint16_t ArmyThreatReach = 70;
constexpr uint16_t BrigadeThreatReach = 60;
// A detachment may seize a place no enemy formation stands this near.
constexpr uint16_t ContestedReach = 30;
// The engagement answers an enemy formation this near.
constexpr uint16_t EngageReach = 60;
// An enemy formation stays marked engaged while a formation of ours is this near it, and a post
// is kept while an enemy is this near it.
constexpr uint16_t EngagedReach = 60;
// The review keeps a task going, or gives it up, by an enemy this near.
constexpr uint16_t BusyReach = 60;
// A post this far from the enemy's nearest city is given up.
constexpr uint16_t PostedReach = 50;
// A detachment this far from its parent comes back.
constexpr uint16_t StrayReach = 50;
// Brigades this near a place are gathered against it.
constexpr uint16_t GatherReach = 200;
// A group a garrison beat at its place is not sent against that place again for this many days.
constexpr uint16_t RepulseDays = 30;
// An enemy formation at rest this near the point of an order to stay or fall back stands there.
constexpr uint16_t StandingReach = 30;
// Stood there this many days, it threatens no place by its order's point.
constexpr uint16_t LongStillDays = 10;
// A defence come to its place this many days ago, every enemy near the place standing there as
// long, is a standoff the review lets go.
constexpr uint16_t StandoffDays = 90;
