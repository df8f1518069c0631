/*
 * Keeps the screen image in memory, copies only its changed rectangles to the VESA display, and
 * drives the palette through the VGA DAC ports. invalidate records changed boxes in a fixed pool
 * of 32 list nodes. It drops boxes that are already covered and merges boxes when the pool runs
 * out. update drains the list, going through the mouse when one is linked so the pointer stays on
 * top, then carries out any pending palette change. fadeStep moves each DAC entry a k-th of the
 * remaining way per step on currentScreen, and fadeTo runs those steps to the end.
 */
#include "framework/display/screen.h"

#include <algorithm>
#include <cstring>

#include "framework/display/mouse.h"
#include "framework/display/vesa_screen.h"
#include "platform/machine.h"
#include "platform/devices/video_card.h"

Screen* currentScreen = nullptr;

namespace {

constexpr int DisplayMode = 0x101;
constexpr uint16_t PixelMaskPort = 0x3C6;
constexpr uint16_t DacWriteIndexPort = 0x3C8;
constexpr uint16_t DacDataPort = 0x3C9;

void writeDacEntry(int index, const TrueColour& c) {
    platform::outPort(DacWriteIndexPort, uint8_t(index));
    // The 8-bit components go out as the DAC's 6-bit ones: 255 becomes 63, 3 becomes 0.
    platform::outPort(DacDataPort, uint8_t(c.red >> 2));
    platform::outPort(DacDataPort, uint8_t(c.green >> 2));
    platform::outPort(DacDataPort, uint8_t(c.blue >> 2));
}

// One component a k-th of the way to its target, truncating towards zero.
uint8_t stepTowards(uint8_t current, uint8_t target, int k) {
    // Example: current 0, target 200, k 40 gives 5; the next step, k 39, gives 5 + 195 / 39 = 10.
    // Going down, 10 towards 0 with k 40 gives 10 + (-10 / 40) = 10, so nothing changes.
    return uint8_t(int(current) + (int(target) - int(current)) / k);
}

enum class Overlap { Apart, NewCovers, OldCovers, Partial };

// How the new span [r, r + rn) lies against a recorded one [n, n + nn).
Overlap compareSpan(int r, int rn, int n, int nn) {
    if (r < n) {
        // A span ending exactly where the other starts is not Apart here: new [0, 5) against [5,
        // 10) is Partial. invalidate acts only on the two cover results.
        if (r + rn < n) return Overlap::Apart;
        if (n + nn <= r + rn) return Overlap::NewCovers;
        return Overlap::Partial;
    }
    if (n + nn <= r) return Overlap::Apart;
    if (r + rn <= n + nn) return Overlap::OldCovers;
    return Overlap::Partial;
}

// The recorded node whose bounding box with r adds the least area (the first such from the
// head), and that box.
Screen::RectNode* closestNode(Screen::RectNode* head, Box r, Box& grown) {
    Screen::RectNode* best = nullptr;
    int bestGrowth = 0;
    for (Screen::RectNode* n = head; n; n = n->next) {
        const Box& b = n->box;
        const int left = std::min(b.x, r.x), top = std::min(b.y, r.y);
        const int right = std::max(b.x + b.w, r.x + r.w), bottom = std::max(b.y + b.h, r.y + r.h);
        // Growth is the bounding box's area less the node's own: node (0, 0, 10, 10) and r (10, 0,
        // 10, 10) give 20 x 10 - 100 = 100.
        const int growth = (right - left) * (bottom - top) - b.w * b.h;
        // On a tie the earlier node is kept.
        if (best && growth >= bestGrowth) continue;
        best = n;
        bestGrowth = growth;
        grown = Box(left, top, right - left, bottom - top);
    }
    return best;
}

// Off the dirty list, onto the free list.
void release(Screen& s, Screen::RectNode* n) {
    // The node goes to the front of the free list; its box is left as it was.
    if (n->previous) n->previous->next = n->next;
    else s.dirtyHead = n->next;
    if (n->next) n->next->previous = n->previous;
    n->previous = nullptr;
    n->next = s.freeHead;
    if (s.freeHead) s.freeHead->previous = n;
    s.freeHead = n;
}

} // namespace

// --- TrueColour -----------------------------------------------------------------------------

TrueColour TrueColour::fromHSV(uint8_t hue, uint8_t saturation, int16_t value) {
    const int32_t v = value, s = saturation;
    // The value is scaled to 0-255 by 256 / 16384: 16383 gives 255, 8192 gives 128.
    const uint8_t full = uint8_t(v * 256 / 16384);
    if (s == 0) return TrueColour{full, full, full};
    // Hues 252-255 give band 6, which wraps to band 0 below; f is the position inside the band,
    // 0-246.
    int band = hue / 42;
    const int32_t f = (hue % 42) * 6;
    if (band == 6) band = 0;
    // The divisors remove the 256 scale of saturation and f along with the 16384 of value. E.g.
    // full saturation and value 16383 give p = 1 * 16383 / 16384 = 0.
    const uint8_t p = uint8_t((256 - s) * v / 16384);
    const uint8_t q = uint8_t(int64_t(v) * (65536 - s * f) / 4194304);
    const uint8_t t = uint8_t(int64_t(v) * (65536 - s * (256 - f)) / 4194304);
    switch (band) {
    case 0: return TrueColour{full, t, p};
    case 1: return TrueColour{q, full, p};
    case 2: return TrueColour{p, full, t};
    case 3: return TrueColour{p, q, full};
    case 4: return TrueColour{t, p, full};
    default: return TrueColour{full, p, q};
    }
}

// --- Palette helpers ------------------------------------------------------------------------

void setDacPalette(const TrueColour* palette) {
    // 255 in the pixel mask lets every palette index reach the DAC.
    platform::outPort(PixelMaskPort, 255);
    for (int i = 0; i < PaletteEntries; ++i) writeDacEntry(i, palette[i]);
}

void clearPalette(TrueColour* palette) { std::fill(palette, palette + PaletteEntries, TrueColour()); }

void copyPaletteEntries(TrueColour* palette, int first, const TrueColour* entries, int count) {
    for (int i = 0; i < count; ++i) {
        int at = first + i;
        // Entries falling outside 0-255 are skipped.
        if (at >= 0 && at < PaletteEntries) palette[at] = entries[i];
    }
}

void toDacPalette(uint8_t* destination, int first, const uint8_t* source, int count) {
    // The destination is indexed by triple: entry first starts at byte first * 3.
    for (int i = 0; i < count * 3; ++i) destination[first * 3 + i] = uint8_t(source[i] >> 2);
}

void fadeStep() {
    Screen* s = currentScreen;
    if (!s || !s->fading) return;
    // k counts down from the requested steps to 2. A counter of 1, or a step that moves nothing,
    // lands exactly on the target: 40 steps give 39 gradual steps, then the exact palette.
    if (s->fadeCounter > 1) {
        const int k = s->fadeCounter--;
        platform::outPort(PixelMaskPort, 255);
        bool changed = false;
        for (int i = 0; i < PaletteEntries; ++i) {
            TrueColour& c = s->fadeCurrent[i];
            const TrueColour& t = s->fadeTarget[i];
            TrueColour next{stepTowards(c.red, t.red, k), stepTowards(c.green, t.green, k),
                            stepTowards(c.blue, t.blue, k)};
            if (next == c) continue;
            c = next;
            writeDacEntry(i, c);
            changed = true;
        }
        if (changed) return;
        // A step that moves nothing would leave the fade short of its target (components
        // closer to it than the steps left): finish it instead.
    }
    memcpy(s->fadeCurrent, s->fadeTarget, sizeof(TrueColour) * PaletteEntries);
    setDacPalette(s->fadeCurrent);
    s->fading = 0;
}

// --- Screen ---------------------------------------------------------------------------------

Screen::Screen() {
    // The display is opened first so the image can take its size.
    display = new VesaScreen(DisplayMode, -1);
    width = display->width;
    height = display->height;
    try {
        image = new OwnedViewport(Point(width, height));
        image->clear(0);
        palette = new TrueColour[PaletteEntries];
        fadeTarget = new TrueColour[PaletteEntries];
        fadeCurrent = new TrueColour[PaletteEntries];
    } catch (...) {
        delete[] fadeTarget;
        delete[] palette;
        delete image;
        delete display;
        throw;
    }
    clearPalette(palette);
    clearPalette(fadeTarget);
    clearPalette(fadeCurrent);
    // The DAC is set black below. With 0 pending steps, the first update shows the palette at once
    // unless requestFade sets a count.
    paletteChangePending = 1;
    pendingFadeSteps = 0;
    freeHead = nullptr;
    dirtyHead = nullptr;
    // The nodes are pushed from the last one back, so the free list runs from nodes[0] to
    // nodes[31].
    for (int i = DirtyRectNodes - 1; i >= 0; --i) {
        nodes[i].previous = nullptr;
        nodes[i].next = freeHead;
        if (freeHead) freeHead->previous = &nodes[i];
        freeHead = &nodes[i];
    }
    invalidateAll();
    currentScreen = this;
    setDacPalette(fadeTarget);
}

Screen::~Screen() {
    delete[] palette;
    delete[] fadeTarget;
    delete[] fadeCurrent;
    delete image;
    delete display;
    if (currentScreen == this) currentScreen = nullptr;
}

int Screen::dirtyCount() const {
    int n = 0;
    for (const RectNode* node = dirtyHead; node; node = node->next) ++n;
    return n;
}

void Screen::invalidate(Box r) {
    // Clipped to the screen first: a rectangle reaching outside it would be copied from
    // outside the image and could never be covered by the full-screen rectangle.
    Rect bounds;
    bounds.setRect(0, 0, width, height);
    Point at(r.x, r.y);
    Box size(0, 0, r.w, r.h);
    // Empty boxes and boxes wholly off the screen are ignored.
    if (r.w <= 0 || r.h <= 0 || bounds.clipTarget(at, size) != 0) return;
    r = Box(at.x, at.y, size.w, size.h);

    RectNode* n = dirtyHead;
    while (n) {
        RectNode* next = n->next;
        Overlap alongX = compareSpan(r.x, r.w, n->box.x, n->box.w);
        Overlap alongY = compareSpan(r.y, r.h, n->box.y, n->box.h);
        // A box already inside a recorded one adds nothing, and recorded boxes inside the new one
        // are dropped. Partly overlapping boxes stay as separate entries.
        if (alongX == Overlap::OldCovers && alongY == Overlap::OldCovers) return;
        if (alongX == Overlap::NewCovers && alongY == Overlap::NewCovers) release(*this, n);
        n = next;
    }
    RectNode* node = freeHead;
    if (!node) {
        // No node is free: the recorded rectangle that grows least takes r in, and the grown
        // box is recorded again like a new one (taking in what it now covers). So nothing
        // changed is ever lost.
        Box grown;
        release(*this, closestNode(dirtyHead, r, grown));
        // The release frees a node, so the recursive call always finds one; the grown box may also
        // swallow other recorded boxes.
        invalidate(grown);
        return;
    }
    freeHead = node->next;
    if (freeHead) freeHead->previous = nullptr;
    node->box = r;
    node->previous = nullptr;
    node->next = dirtyHead;
    if (dirtyHead) dirtyHead->previous = node;
    dirtyHead = node;
}

void Screen::invalidateAll() { invalidate(Box(0, 0, display->w, display->h)); }

void Screen::update() {
    while (RectNode* node = dirtyHead) {
        // release returns the node to the free list and changes only its links, so its box can
        // still be read just after.
        release(*this, node);
        const Box& b = node->box;
        if (mouse) mouse->copyToDisplay(*image->image, Point(b.x, b.y), b);
        else display->putImage(*image->image, Point(b.x, b.y), b);
    }
    if (paletteChangePending) {
        paletteChangePending = 0;
        // Fades from what the DAC shows to the palette; 0 steps sets it at once.
        fadeTo(palette, pendingFadeSteps);
    }
}

void Screen::putImage(const Image& source, Point p, Box b) {
    // A zero-width box stands for the whole source.
    invalidate(b.w == 0 ? Box(p.x, p.y, source.width, source.height) : Box(p.x, p.y, b.w, b.h));
    Image::blit(*image->image, source, p, b);
}

void Screen::grab(Image& target, Point p) {
    Image::blit(target, *image->image, Point(0, 0), Box(p.x, p.y, target.width, target.height));
}

void Screen::drawKeyed(const KeyedImage& source, Point p) { image->drawKeyed(source, p); }

int Screen::copyToDisplay(const Image& source, Point p, Box b) { return display->putImage(source, p, b); }

int Screen::drawKeyedOnDisplay(const KeyedImage& source, Point p) { return display->putKeyedImage(source, p); }

int Screen::grabFromDisplay(Image& target, Point p) { return display->grabImage(target, p); }

void Screen::setPaletteEntries(int first, int count, const TrueColour* entries) {
    copyPaletteEntries(palette, first, entries, count);
    paletteChangePending = 1;
    // Setting entries cancels any requested fade, so they show at once.
    pendingFadeSteps = 0;
}

void Screen::requestFade(int steps) {
    paletteChangePending = 1;
    pendingFadeSteps = steps;
}

void Screen::fadeTo(const TrueColour* target, int steps) {
    // A null target keeps the current fadeTarget.
    if (target) memcpy(fadeTarget, target, sizeof(TrueColour) * PaletteEntries);
    fadeCounter = steps;
    if (steps == 0) {
        fading = 0;
        memcpy(fadeCurrent, fadeTarget, sizeof(TrueColour) * PaletteEntries);
        setDacPalette(fadeCurrent);
        return;
    }
    fading = 1;
    Screen* previous = currentScreen;
    // fadeStep works on currentScreen, so this screen is made current for the fade and the
    // previous one is restored after.
    currentScreen = this;
    // Each step takes the time its DAC writes take: let the machine run between them, so the
    // fade is seen and interrupt-time work goes on.
    while (fading) {
        fadeStep();
        if (fading) platform::yield();
    }
    currentScreen = previous;
}

void Screen::fadeToBlack(int steps) {
    // Each entry starts black from TrueColour's member initialisers; the palette itself is left
    // untouched.
    TrueColour black[PaletteEntries];
    fadeTo(black, steps);
}
