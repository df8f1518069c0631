#include "tools/kit/art/painter/distance.h"

#include <cmath>

namespace kit::painter {

namespace {

// Larger than any squared distance on a grid the painter paints.
constexpr double Far = 1e10;

// The lower envelope of the parabolas (q - i)^2 + f[i] over a line of n values: d[q] is the
// squared distance to the nearest seed (f 0 at a seed, Far elsewhere, or the squared distances
// of the first pass).
void envelope(const double* f, int n, double* d, std::vector<int>& v, std::vector<double>& z) {
    int k = 0;
    v[0] = 0;
    z[0] = -Far;
    z[1] = Far;
    for (int q = 1; q < n; ++q) {
        double s = ((f[q] + double(q) * q) - (f[v[k]] + double(v[k]) * v[k])) / (2.0 * (q - v[k]));
        while (s <= z[k]) {
            --k;
            s = ((f[q] + double(q) * q) - (f[v[k]] + double(v[k]) * v[k])) / (2.0 * (q - v[k]));
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = Far;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        double dq = q - v[k];
        d[q] = dq * dq + f[v[k]];
    }
}

} // namespace

std::vector<float> distanceToMarked(const std::vector<uint8_t>& marks, int w, int h) {
    std::vector<float> out(size_t(w) * h, float(std::sqrt(Far)));
    if (w <= 0 || h <= 0 || marks.size() < out.size()) return out;
    const int n = w > h ? w : h;
    std::vector<double> grid(size_t(w) * h), f(static_cast<size_t>(n)), d(static_cast<size_t>(n)), z(static_cast<size_t>(n) + 1);
    std::vector<int> v(static_cast<size_t>(n));
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[size_t(y)] = marks[size_t(y) * w + x] ? 0 : Far;
        envelope(f.data(), h, d.data(), v, z);
        for (int y = 0; y < h; ++y) grid[size_t(y) * w + x] = d[size_t(y)];
    }
    for (int y = 0; y < h; ++y) {
        envelope(&grid[size_t(y) * w], w, d.data(), v, z);
        for (int x = 0; x < w; ++x) out[size_t(y) * w + x] = float(std::sqrt(d[size_t(x)]));
    }
    return out;
}

} // namespace kit::painter
