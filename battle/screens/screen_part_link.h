// One of the battle's pointers to a part of its screen (the screen itself, a panel, the clock,
// the status line): set while the part lives, cleared when it goes, whichever way it goes.
#pragma once

template <class Part>
class ScreenPartLink {
public:
    ScreenPartLink(Part*& slot, Part* part) : slot_(slot), part_(part) { slot_ = part; }
    ~ScreenPartLink() {
        if (slot_ == part_) slot_ = nullptr;
    }
    ScreenPartLink(const ScreenPartLink&) = delete;
    ScreenPartLink& operator=(const ScreenPartLink&) = delete;

private:
    Part*& slot_;
    Part* part_;
};
