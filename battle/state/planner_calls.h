// What the battle units ask of the computer opponent's planner. The planner exists only in a
// game against the computer; every caller first asks the battle whether it has one.
#pragma once
#include <cstdint>

class Formation;

class PlannerCalls {
public:
    virtual ~PlannerCalls() = default;

    // A player's unit took an order that bears on one of the planner's groups.
    virtual void reactToThreat(Formation& ordered, Formation& threatened) = 0;
    // One of the planner's commands has finished a movement.
    virtual void replanCommand(Formation& command, int32_t index, uint8_t nested) = 0;
    // One of the planner's regiments has turned to a withdrawal; the group is its own.
    virtual void reactToFallBack(Formation& group) = 0;

    // A file holds the campaign's order of battle: commands the planner lent go back to their
    // places while the battle is written, and are lent again, as they were, afterwards.
    virtual void putLentBack() {}
    virtual void lendAgain() {}
};
