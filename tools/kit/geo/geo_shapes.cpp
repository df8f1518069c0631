#include "tools/kit/geo/geo_shapes.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace kit::geo {

namespace {

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A whole word as a finite number, nothing else.
bool number(const std::string& word, double& value) {
    const char* end = word.data() + word.size();
    auto [at, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && at == end && value == value;
}

} // namespace

std::vector<GeoShape> parseGeoShapes(const std::string& text, const std::string& name, const ShapeRules& rules,
                                     std::string& error) {
    error.clear();
    std::vector<GeoShape> shapes;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](int at, const std::string& what) {
        error = name + ":" + std::to_string(at) + ": " + what;
        shapes.clear();
        return shapes;
    };
    auto tooShort = [&]() {
        return !shapes.empty() && shapes.back().points.size() < rules.leastPoints;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string body = trimmed(line);
        if (body.empty() || body[0] == '#') continue;
        if (body[0] == '>') {
            if (tooShort())
                return fail(shapes.back().line, "a shape needs " + std::to_string(rules.leastPoints) + " points");
            std::istringstream words(body.substr(1));
            GeoShape shape;
            shape.line = lineNumber;
            if (!(words >> shape.kind)) return fail(lineNumber, "a shape without a kind");
            if (!rules.kinds.empty() && std::find(rules.kinds.begin(), rules.kinds.end(), shape.kind) == rules.kinds.end())
                return fail(lineNumber, "unknown kind \"" + shape.kind + "\"");
            std::string rest;
            std::getline(words, rest);
            shape.name = trimmed(rest);
            shapes.push_back(std::move(shape));
            continue;
        }
        if (shapes.empty()) return fail(lineNumber, "a point before the first '>' line");
        std::istringstream words(body);
        std::string a, b, extra;
        LatLon p;
        if (!(words >> a >> b) || (words >> extra) || !number(a, p.lat) || !number(b, p.lon))
            return fail(lineNumber, "expected \"latitude longitude\"");
        if (p.lat < -90 || p.lat > 90 || p.lon < -180 || p.lon > 180)
            return fail(lineNumber, "latitude or longitude out of range");
        shapes.back().points.push_back(p);
    }
    if (tooShort()) return fail(shapes.back().line, "a shape needs " + std::to_string(rules.leastPoints) + " points");
    return shapes;
}

std::vector<GeoShape> readGeoShapes(const std::string& path, const ShapeRules& rules, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open";
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseGeoShapes(text.str(), path, rules, error);
}

bool ringHolds(const std::vector<LatLon>& ring, const LatLon& at) {
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const LatLon& a = ring[i];
        const LatLon& b = ring[j];
        if ((a.lat > at.lat) != (b.lat > at.lat) && at.lon < (b.lon - a.lon) * (at.lat - a.lat) / (b.lat - a.lat) + a.lon)
            inside = !inside;
    }
    return inside;
}

std::string stateAt(const std::vector<GeoShape>& states, const LatLon& at) {
    for (size_t i = 0; i < states.size(); ++i) {
        if (i > 0 && states[i].name == states[i - 1].name) continue;
        bool inside = false;
        for (size_t j = i; j < states.size() && states[j].name == states[i].name; ++j)
            if (!states[j].points.empty() && ringHolds(states[j].points, at)) inside = !inside;
        if (inside) return states[i].name;
    }
    return "";
}

} // namespace kit::geo
