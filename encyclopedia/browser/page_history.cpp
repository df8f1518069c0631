#include "encyclopedia/browser/page_history.h"

void PageHistory::push(uint8_t letter, uint8_t displayIndex, uint32_t position, int16_t page,
                       const DisplayStarts& starts) {
    if (count_ == Capacity) {
        for (int i = 1; i < Capacity; ++i) entries_[size_t(i - 1)] = entries_[size_t(i)];
        --count_;
    }
    entries_[size_t(count_++)] = HistoryEntry{letter, displayIndex, page, position, starts};
}

uint32_t PageHistory::pop(uint8_t& letter, uint8_t& displayIndex, int16_t& page, DisplayStarts& starts) {
    if (count_ > 0) --count_;
    const HistoryEntry& e = entries_[size_t(count_)];
    letter = e.sectionLetter;
    displayIndex = e.displayIndex;
    page = e.pageNumber;
    starts = e.starts;
    return e.position;
}
