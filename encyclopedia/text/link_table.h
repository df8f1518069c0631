// The links laid out on the page on screen: where each lies on the screen and its text, from
// which the page's link buttons are made.
#pragma once
#include <array>
#include <cstdint>

// Link texts of this length or more are drawn as plain text, never recorded.
constexpr int LinkTextLimit = 60;

struct LinkRecord {
    int16_t x = 0;       // screen x of the first character - 1
    int16_t y = 0;       // screen y of the line + 1
    char text[LinkTextLimit] = {};
    int16_t width = 0;   // drawn width + 2, with the widening justification gave its blanks
    int16_t height = 0;  // font height + 1
};

struct LinkTable {
    static constexpr int Capacity = 28;
    std::array<LinkRecord, Capacity> records{};
    // Records in use; once all are, the last one is taken again for every further link.
    uint8_t count = 0;

    void clear() { count = 0; }
    // The record for the next link.
    LinkRecord& next() { return records[count < Capacity ? count : Capacity - 1]; }
    void advance() {
        if (count < Capacity) ++count;
    }
};
