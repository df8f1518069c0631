#include "tools/kit/geo/map_projection.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace kit::geo {

namespace {

constexpr double Degree = 3.14159265358979323846 / 180;

// The conic's constants for an ellipsoid of eccentricity e (Snyder's formulas).
struct Conic {
    double e, n, aF, rho0;
};

double mOf(double phi, double e) {
    double s = std::sin(phi);
    return std::cos(phi) / std::sqrt(1 - e * e * s * s);
}

double tOf(double phi, double e) {
    double s = std::sin(phi);
    return std::tan(3.14159265358979323846 / 4 - phi / 2) / std::pow((1 - e * s) / (1 + e * s), e / 2);
}

Conic conicOf(const MapProjection& p) {
    double f = 1 / p.inverseFlattening;
    Conic c{};
    c.e = std::sqrt(2 * f - f * f);
    double phi1 = p.parallel1 * Degree, phi2 = p.parallel2 * Degree;
    double m1 = mOf(phi1, c.e), m2 = mOf(phi2, c.e), t1 = tOf(phi1, c.e), t2 = tOf(phi2, c.e);
    c.n = phi1 == phi2 ? std::sin(phi1) : (std::log(m1) - std::log(m2)) / (std::log(t1) - std::log(t2));
    c.aF = p.semiMajor * m1 / (c.n * std::pow(t1, c.n));
    c.rho0 = c.aF * std::pow(tOf(p.lat0 * Degree, c.e), c.n);
    return c;
}

} // namespace

XY projectMetres(const MapProjection& p, const LatLon& at) {
    Conic c = conicOf(p);
    double rho = c.aF * std::pow(tOf(at.lat * Degree, c.e), c.n);
    double theta = c.n * (at.lon - p.lon0) * Degree;
    return {rho * std::sin(theta), c.rho0 - rho * std::cos(theta)};
}

XY metresToPixels(const MapProjection& p, const XY& m) {
    return {(m.x - p.mapOrigin.x) / p.metresPerPixel, (p.mapOrigin.y - m.y) / p.metresPerPixel};
}

XY projectPixels(const MapProjection& p, const LatLon& at) { return metresToPixels(p, projectMetres(p, at)); }

bool parseProjection(const std::string& text, const std::string& name, MapProjection& out, std::string& error) {
    error.clear();
    MapProjection p;
    p.checks.clear();
    std::map<std::string, int> seen;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string key;
        if (!(words >> key) || key[0] == '#') continue;
        if (key != "check" && seen[key]++) return fail("\"" + key + "\" given twice");
        if (key == "projection") {
            std::string kind, extra;
            if (!(words >> kind) || kind != "lambert_conformal_conic" || (words >> extra))
                return fail("only \"projection lambert_conformal_conic\" is known");
            continue;
        }
        std::vector<double> values;
        std::string word;
        while (words >> word) {
            std::istringstream number(word);
            double v;
            char extra;
            if (!(number >> v) || (number >> extra) || !std::isfinite(v)) return fail("\"" + word + "\" is not a number");
            values.push_back(v);
        }
        auto want = [&](size_t count) { return values.size() == count; };
        if (key == "ellipsoid" && want(2) && values[0] > 0 && values[1] > 1) {
            p.semiMajor = values[0];
            p.inverseFlattening = values[1];
        } else if (key == "origin" && want(2) && std::abs(values[0]) <= 180 && std::abs(values[1]) < 90) {
            p.lon0 = values[0];
            p.lat0 = values[1];
        } else if (key == "standard_parallels" && want(2) && values[0] > 0 && values[0] <= values[1] && values[1] < 90) {
            p.parallel1 = values[0];
            p.parallel2 = values[1];
        } else if (key == "map_origin_metres" && want(2)) {
            p.mapOrigin = {values[0], values[1]};
        } else if (key == "metres_per_pixel" && want(1) && values[0] > 0) {
            p.metresPerPixel = values[0];
        } else if (key == "map_pixels" && want(2) && values[0] >= 1 && values[0] <= 65535 && values[1] >= 1 &&
                   values[1] <= 65535 && values[0] == std::floor(values[0]) && values[1] == std::floor(values[1])) {
            p.width = int(values[0]);
            p.height = int(values[1]);
        } else if (key == "check" && want(4) && std::abs(values[0]) <= 90 && std::abs(values[1]) <= 180) {
            p.checks.push_back({{values[0], values[1]}, {values[2], values[3]}});
        } else {
            return fail("bad \"" + key + "\" line");
        }
    }
    for (const char* key : {"projection", "ellipsoid", "origin", "standard_parallels", "map_origin_metres", "metres_per_pixel", "map_pixels"})
        if (!seen[key]) {
            error = name + ": no \"" + key + "\" line";
            return false;
        }
    out = std::move(p);
    return true;
}

bool readProjection(const std::string& path, MapProjection& projection, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseProjection(text.str(), path, projection, error);
}

} // namespace kit::geo
