/*
 * Places map names greedily, one wish at a time in the order given, so earlier wishes have
 * priority. Each name is tried at eight spots round its point, at up to ten widening gaps, and
 * takes the cheapest spot. Names already placed count against the later ones.
 */
#include "tools/kit/art/encyclopedia/label_layout.h"

#include <algorithm>
#include <climits>

namespace kit::encyclopedia_art {

namespace {

// Gives the box for one of eight spots. Spots 0 to 3 centre the box on one side of the point, and
// spots 4 to 7 are diagonals pulled 2 px back toward it. For a point (100, 50), a 30×10 box, gap 5
// and spot 0, this returns {105, 45, 30, 10}.
LabelRect at(const LabelWish& w, int where, int gap) {
    const int px = int(w.x), py = int(w.y);
    switch (where) {
    case 0: return {px + gap, py - w.h / 2, w.w, w.h};
    case 1: return {px - gap - w.w, py - w.h / 2, w.w, w.h};
    case 2: return {px - w.w / 2, py - gap - w.h, w.w, w.h};
    case 3: return {px - w.w / 2, py + gap, w.w, w.h};
    case 4: return {px + gap - 2, py - gap - w.h + 2, w.w, w.h};   // above right
    case 5: return {px + gap - 2, py + gap - 2, w.w, w.h};         // below right
    case 6: return {px - gap + 2 - w.w, py - gap - w.h + 2, w.w, w.h};
    default: return {px - gap + 2 - w.w, py + gap - 2, w.w, w.h};
    }
}

// Shared area in square pixels, or 0 when the boxes are apart. For {0,0,10,10} against {5,5,10,10}
// it is 5 × 5 = 25.
int overlap(const LabelRect& a, const LabelRect& b) {
    if (!a.overlaps(b)) return 0;
    const int w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x), h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w * h;
}

} // namespace

std::vector<LabelPlace> layOutLabels(const std::vector<LabelWish>& wishes, const LabelRect& area, const std::vector<LabelRect>& obstacles) {
    std::vector<LabelPlace> placed;
    placed.reserve(wishes.size());
    for (const LabelWish& w : wishes) {
        // The wished side first, then the other sides, then the corners; then the same a step out.
        static const int Next[4][8] = {{0, 4, 5, 2, 3, 1, 6, 7}, {1, 6, 7, 2, 3, 0, 4, 5}, {2, 4, 6, 0, 1, 3, 5, 7}, {3, 5, 7, 0, 1, 2, 4, 6}};
        LabelPlace best;
        int bestCost = INT_MAX;
        // Each step widens the gap by 7 px. Both loops stop at the first candidate with zero cost.
        // Because bestCost starts at INT_MAX, the first candidate is always taken as a fallback.
        for (int step = 0; step < 10 && bestCost > 0; ++step)
            for (int k = 0; k < 8 && bestCost > 0; ++k) {
                const int gap = w.gap + step * 7;
                const LabelRect r = at(w, Next[w.where & 3][k], gap);
                int cost = 0;
                // Leaving the area costs 1<<20, so an in-area spot wins unless its overlap cost
                // reaches that much.
                if (r.x < area.x || r.y < area.y || r.x + r.w > area.x + area.w || r.y + r.h > area.y + area.h) cost += 1 << 20;
                // Covering an earlier name weighs eight times as much as covering a mark of the
                // same area.
                for (const LabelPlace& p : placed) cost += overlap(r, p.box) * 8;
                for (const LabelRect& o : obstacles) cost += overlap(r, o);
                // Strict < keeps the earlier candidate on ties, so the table's order settles them.
                // A result from step 2 on, at least 14 px further out, is flagged for a leader.
                if (cost < bestCost) best = {r, step > 1}, bestCost = cost;
            }
        // One result is pushed per wish, so placed[i] always answers wishes[i].
        placed.push_back(best);
    }
    return placed;
}

} // namespace kit::encyclopedia_art
