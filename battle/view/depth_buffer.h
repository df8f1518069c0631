// The depth buffer of the 3-D view: one depth per pixel of the view, kept in the work arena.
// The element is a type parameter: two bytes a pixel (depth / 4) in the full game, one byte
// (depth / 1024) in the low-memory build. The element's largest value means nothing drawn.
#pragma once
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "framework/core/error.h"
#include "framework/core/memory.h"

// A screen point with its depth, or a world point {x, y, z}.
struct ViewPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    bool operator==(const ViewPoint&) const = default;
};

template <class Element>
class DepthBuffer {
    static_assert(std::is_same_v<Element, uint16_t> || std::is_same_v<Element, uint8_t>,
                  "depths are kept in one or two bytes");

public:
    static constexpr Element Nothing = std::numeric_limits<Element>::max();
    // A stored value v stands for the depth v << Shift.
    static constexpr int Shift = sizeof(Element) == 2 ? 2 : 10;

    DepthBuffer() = default;
    DepthBuffer(const DepthBuffer&) = delete;
    DepthBuffer& operator=(const DepthBuffer&) = delete;

    // Takes width x height elements from the arena, which is reset first (it holds one buffer
    // of the view's size and nothing else), and fills them with Nothing. Throws when the arena
    // is too small; the buffer is then empty.
    void create(Arena& arena, int w, int h) {
        release();
        if (w <= 0 || h <= 0 || w > INT16_MAX || h > INT16_MAX)
            throw Error::format("Depth buffer of %d x %d pixels", w, h);
        arena.reset();
        const uint64_t bytes = uint64_t(w) * uint64_t(h) * sizeof(Element);
        void* block = bytes <= UINT32_MAX ? arena.allocate(uint32_t(bytes)) : nullptr;
        if (!block || reinterpret_cast<uintptr_t>(block) % alignof(Element) != 0)
            throw Error::format("The work arena of %u bytes cannot hold a depth buffer of %llu bytes",
                                arena.capacity(), static_cast<unsigned long long>(bytes));
        arena_ = &arena;
        depths = static_cast<Element*>(block);
        width = int16_t(w);
        height = int16_t(h);
        clear();
    }

    void clear() {
        if (depths) std::memset(depths, 0xFF, size_t(width) * size_t(height) * sizeof(Element));
    }

    // Gives the work arena back as a whole.
    void release() {
        if (arena_) arena_->reset();
        arena_ = nullptr;
        depths = nullptr;
        width = height = 0;
    }

    // The stored form of a depth: shifted, and kept below Nothing and above 0 so that no
    // depth reads as an empty pixel or wraps to a near one.
    static Element stored(int32_t depth) {
        const int32_t v = depth >> Shift;
        return v <= 0 ? Element(0) : v >= int32_t(Nothing) ? Element(Nothing - 1) : Element(v);
    }

    // The screen point with the depth stored there; false outside the buffer or where
    // nothing was drawn.
    bool lookUp(int32_t sx, int32_t sy, ViewPoint& out) const {
        if (!depths || sx < 0 || sy < 0 || sx >= width || sy >= height) return false;
        const Element v = depths[size_t(sy) * size_t(width) + size_t(sx)];
        if (v == Nothing) return false;
        out = {sx, sy, int32_t(v) << Shift};
        return true;
    }

    Element* row(int y) { return depths + size_t(y) * size_t(width); }
    const Element* row(int y) const { return depths + size_t(y) * size_t(width); }
    uint32_t bytes() const { return uint32_t(width) * uint32_t(height) * sizeof(Element); }

    int16_t width = 0;
    int16_t height = 0;
    Element* depths = nullptr;   // in the arena

private:
    Arena* arena_ = nullptr;
};

using FullDepthBuffer = DepthBuffer<uint16_t>;
using LowMemoryDepthBuffer = DepthBuffer<uint8_t>;
