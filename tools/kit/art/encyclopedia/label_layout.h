// Where a map's names go: each beside its point, none over another name or another point's mark,
// the most important placed first. A name that cannot stand beside its point moves out along a
// leader line.
#pragma once
#include <vector>

namespace kit::encyclopedia_art {

struct LabelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool overlaps(const LabelRect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};
struct LabelWish {
    double x = 0, y = 0;   // the point named
    int w = 0, h = 0;      // the name's size
    int where = 0;         // first choice: 0 right, 1 left, 2 above, 3 below
    int gap = 5;           // from the point to the name
};
struct LabelPlace {
    LabelRect box;
    bool leader = false;   // moved out of reach of its point: joined to it by a line
};

// Places the wishes in their order inside area, keeping off the obstacles (marks, the compass);
// a name is never left over another unless no room is found within reach.
std::vector<LabelPlace> layOutLabels(const std::vector<LabelWish>& wishes, const LabelRect& area,
                                     const std::vector<LabelRect>& obstacles);

} // namespace kit::encyclopedia_art
