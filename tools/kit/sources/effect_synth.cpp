#include "tools/kit/sources/effect_synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit {
namespace {

constexpr double Pi = 3.14159265358979323846;

class Noise {
public:
    explicit Noise(uint32_t seed) : s_(seed) {}
    double next() {
        s_ = s_ * 1664525u + 1013904223u;
        return double(s_ >> 8 & 0xFFFF) / 32768.0 - 1.0;
    }
private:
    uint32_t s_;
};

std::vector<uint8_t> toBytes(const std::vector<double>& v) {
    double peak = 1e-9;
    for (double x : v) peak = std::max(peak, std::fabs(x));
    std::vector<uint8_t> out;
    out.reserve(v.size());
    for (double x : v) out.push_back(uint8_t(std::clamp(std::lround(128 + x / peak * 120), 0L, 255L)));
    return out;
}

// A low boom: a falling thump under rumbling, low-passed noise that dies away.
std::vector<double> cannon() {
    const int n = int(EffectRate * 1.6);
    std::vector<double> v(size_t(n), 0.0);
    Noise noise(7);
    double lp = 0, lp2 = 0, phase = 0;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / EffectRate;
        lp += (noise.next() - lp) * 0.08;
        lp2 += (lp - lp2) * 0.15;
        double f = 38 + 60 * std::exp(-t * 9);
        phase += 2 * Pi * f / EffectRate;
        double crack = t < 0.03 ? noise.next() * (1 - t / 0.03) : 0;
        v[size_t(i)] = crack * 0.6 + std::sin(phase) * std::exp(-t * 5) * 0.9 +
                       lp2 * 6 * std::exp(-t * 2.2) * std::min(1.0, t * 60);
    }
    return v;
}

// A ragged volley: many musket cracks spread over half a second, each a sharp burst with a
// short hollow tail.
std::vector<double> volley() {
    const int n = int(EffectRate * 1.1);
    std::vector<double> v(size_t(n), 0.0);
    Noise noise(11), timing(23);
    for (int shot = 0; shot < 9; ++shot) {
        int start = int((0.5 + 0.5 * timing.next()) * 0.45 * EffectRate);
        double gain = 0.55 + 0.45 * std::fabs(timing.next());
        double lp = 0;
        for (int i = 0; i < int(EffectRate * 0.5) && start + i < n; ++i) {
            double t = double(i) / EffectRate;
            double x = noise.next();
            lp += (x - lp) * 0.3;
            v[size_t(start + i)] += gain * (x * std::exp(-t * 90) + lp * 1.2 * std::exp(-t * 9));
        }
    }
    return v;
}

// Close combat: clashing steel (inharmonic ringing strikes) over scuffling noise.
std::vector<double> melee() {
    const int n = int(EffectRate * 1.3);
    std::vector<double> v(size_t(n), 0.0);
    Noise noise(5), timing(42);
    double lp = 0;
    for (int i = 0; i < n; ++i) {
        lp += (noise.next() - lp) * 0.05;
        double t = double(i) / EffectRate;
        v[size_t(i)] = lp * 1.5 * (0.6 + 0.4 * std::sin(2 * Pi * 3 * t));
    }
    const double partials[] = {1.0, 2.76, 5.4, 8.93};
    for (int strike = 0; strike < 6; ++strike) {
        int start = int((strike * 0.18 + 0.05 * std::fabs(timing.next())) * EffectRate);
        double base = 900 + 500 * std::fabs(timing.next());
        for (int i = 0; start + i < n && i < int(EffectRate * 0.35); ++i) {
            double t = double(i) / EffectRate;
            double s = 0;
            for (int k = 0; k < 4; ++k) s += std::sin(2 * Pi * base * partials[k] * t) / (k + 1);
            double click = i < 40 ? noise.next() * (1 - i / 40.0) : 0;
            v[size_t(start + i)] += (s * 0.5 + click) * std::exp(-t * 14);
        }
    }
    return v;
}

} // namespace

std::vector<uint8_t> synthEffect(const std::string& name) {
    if (name == "cannon") return toBytes(cannon());
    if (name == "shotgun") return toBytes(volley());
    if (name == "melee") return toBytes(melee());
    return {};
}

} // namespace kit
