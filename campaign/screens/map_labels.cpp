#include "campaign/screens/map_labels.h"

#include <algorithm>

#include "campaign/places/facility.h"
#include "campaign/places/us_state.h"
#include "campaign/screens/map_view.h"
#include "framework/graphics/font.h"
#include "framework/graphics/viewport.h"

namespace map_labels {

Box textBox(const Font& font, const char* text, Point pen) { return Box(pen.x, pen.y, font.textWidth(text), font.height); }

bool overlap(const Box& a, const Box& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
           b.y < a.y + a.h;
}

Ink inkOf(int fontNumber, const char* text, Point pen) {
    Ink ink;
    const Font* font = getFont(fontNumber);
    if (!font || !*text) return ink;
    ink.box = textBox(*font, text, pen);
    if (ink.box.w <= 0 || ink.box.h <= 0) return ink;
    OwnedViewport scratch(Point(ink.box.w, ink.box.h));
    scratch.clear(0);
    TextStyle style(&scratch, fontNumber);
    style.colour = 1;
    style.flags = TextTransparent;
    style.setPen(Point(0, 0));
    style.drawText(text);
    for (int y = 0; y < ink.box.h; ++y)
        for (int x = 0; x < ink.box.w; ++x)
            if (scratch.image->pixels[size_t(y) * scratch.image->width + x]) ink.pixels.push_back(Point(pen.x + x, pen.y + y));
    return ink;
}

Ink nameInk(const Facility& place, Point screen, bool detail) {
    if (!place.hasName() || (!detail && !place.isCity())) return Ink();
    return inkOf(detail && place.isCity() ? CityDetailFont : PlaceFont, place.placeName.c_str(),
                 Point(screen.x + NameDx, screen.y + NameDy));
}

Box markBox(const Facility& place, Point screen, bool detail) {
    if (!detail && !place.isCity()) return Box();
    const int r = detail && place.isCity() ? 3 : 2;   // the square and its outline
    return Box(screen.x - r, screen.y - r, 2 * r + 1, 2 * r + 1);
}

Box nameBox(const Facility& place, Point screen, bool detail) {
    if (!place.hasName() || (!detail && !place.isCity())) return Box();
    const Font* font = getFont(detail && place.isCity() ? CityDetailFont : PlaceFont);
    if (!font) return Box();
    return textBox(*font, place.placeName.c_str(), Point(screen.x + NameDx, screen.y + NameDy));
}

const char* stateLabelText(const UsState& state, bool detail) {
    return (!detail && !state.shortName.empty() ? state.shortName : state.name).c_str();
}

Box stateLabelBox(const UsState& state, Point screen, bool detail) {
    const Font* font = getFont(detail ? StateFontDetail : StateFontWhole);
    const char* text = stateLabelText(state, detail);
    if (!font || !*text) return Box();
    const int w = font->textWidth(text);
    return Box(screen.x - w / 2, screen.y - font->height / 2, w, font->height);
}

std::unordered_set<const Facility*> unnamedOnWholeMap(const std::vector<Placed>& cities,
                                                       const std::vector<PlacedState>& states) {
    // What is taken, pixel by pixel, over the boxes of everything that may be lettered.
    int left = 0, top = 0, right = 1, bottom = 1;
    auto grow = [&](const Box& b) {
        if (b.w <= 0 || b.h <= 0) return;
        left = std::min<int>(left, b.x - 1), top = std::min<int>(top, b.y - 1);
        right = std::max<int>(right, b.x + b.w + 1), bottom = std::max<int>(bottom, b.y + b.h + 1);
    };
    std::vector<Box> labels;
    for (const PlacedState& s : states) grow(labels.emplace_back(stateLabelBox(*s.state, s.screen, false)));
    std::vector<Ink> names;
    for (const Placed& c : cities) {
        grow(markBox(*c.place, c.screen, false));
        grow(names.emplace_back(nameInk(*c.place, c.screen, false)).box);
    }
    const int w = right - left;
    std::vector<uint8_t> taken(size_t(w) * (bottom - top), 0);   // 1 lettered, 2 a square
    auto cell = [&](int x, int y) -> uint8_t& { return taken[size_t(y - top) * w + (x - left)]; };
    auto fill = [&](const Box& b, uint8_t v) {
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) cell(x, y) |= v;
    };
    for (const Box& b : labels) fill(b, 1);
    for (const Placed& c : cities) fill(markBox(*c.place, c.screen, false), 2);

    std::vector<size_t> order(cities.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto rank = [&](size_t i) {
        const Facility& f = *cities[i].place;
        const int production = f.isCity() ? static_cast<const City&>(f).productionLevel() : 0;
        return std::tuple(f.selected() ? 0 : 1, -int(f.objectiveValue), -production);
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rank(a) < rank(b); });

    std::unordered_set<const Facility*> unnamed;
    for (size_t i : order) {
        const Ink& ink = names[i];
        if (ink.pixels.empty()) continue;
        const Box own = markBox(*cities[i].place, cities[i].screen, false);
        auto ownSquare = [&](Point p) { return p.x >= own.x && p.x < own.x + own.w && p.y >= own.y && p.y < own.y + own.h; };
        const bool free = std::none_of(ink.pixels.begin(), ink.pixels.end(), [&](Point p) {
            const uint8_t t = cell(p.x, p.y);
            return (t & 1) || ((t & 2) && !ownSquare(p));
        });
        if (!free) {
            unnamed.insert(cities[i].place);
            continue;
        }
        // The name and the pixel round each of its glyphs' pixels.
        for (Point p : ink.pixels)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) cell(p.x + dx, p.y + dy) |= 1;
    }
    return unnamed;
}

void planWholeMapNames(MapView& view) {
    view.unnamedCities.clear();
    if (view.mode != MapWholeView) return;
    std::vector<Placed> cities;
    std::vector<PlacedState> states;
    view.staticItems.forEach([&](MapItem* item, Point screen) {
        if (item->kind() == MapItemState)
            states.push_back({static_cast<const UsState*>(item), static_cast<const UsState*>(item)->labelScreen(view, screen)});
        else if (item->kind() == MapItemPlace && static_cast<const Facility*>(item)->isCity())
            cities.push_back({static_cast<const Facility*>(item), screen});
    });
    view.unnamedCities = unnamedOnWholeMap(cities, states);
}

} // namespace map_labels
