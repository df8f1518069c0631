// The pages visited before the current one, for Back: at most ten, the oldest dropped first.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int DisplayStartCount = 61;
using DisplayStarts = std::array<int32_t, DisplayStartCount>;

struct HistoryEntry {
    uint8_t sectionLetter = 0;
    uint8_t displayIndex = 0;
    int16_t pageNumber = 0;
    uint32_t position = 0;  // of the display page's first character, from the page text's start
    DisplayStarts starts{};
};

class PageHistory {
public:
    static constexpr int Capacity = 10;

    // With ten entries, the oldest goes and the rest move down first.
    void push(uint8_t letter, uint8_t displayIndex, uint32_t position, int16_t page, const DisplayStarts& starts);
    // The entry below the top (the oldest again when there is none): its fields, and its position.
    uint32_t pop(uint8_t& letter, uint8_t& displayIndex, int16_t& page, DisplayStarts& starts);
    int depth() const { return count_; }

private:
    std::array<HistoryEntry, Capacity> entries_{};
    int count_ = 0;
};
