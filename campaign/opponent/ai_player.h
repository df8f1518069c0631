// The common base of the computer players: the campaign's opponent and the battle's computer
// side.
#pragma once
#include <cstdint>

class AiPlayer {
public:
    AiPlayer() = default;
    virtual ~AiPlayer() = default;
    AiPlayer(const AiPlayer&) = delete;
    AiPlayer& operator=(const AiPlayer&) = delete;

    uint8_t firstByte = 0;
};
