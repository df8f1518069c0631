// The computer opponent's record of one formation above regiment level, made for every such
// formation in a game against the computer and deleted with it.
#pragma once
#include <cstdint>

class Facility;

// AiUnitState::flags (bits 0-4 travel in the game files)
constexpr uint8_t AiFlagsSaved = 0x1F;
constexpr uint8_t AiThreatened = 0x04;

struct AiUnitState {
    uint8_t flags = 0;
    uint8_t phase = 0;
    Facility* target = nullptr;      // not owned
    uint16_t savedTarget = 0xFFFF;   // the target's place index while the links are saved
};
