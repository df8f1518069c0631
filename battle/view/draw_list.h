// The sprites standing on the battlefield, sorted by depth and painted farthest first over the
// terrain. The list is a threaded tree of buckets, each holding a depth range of at most 32
// entries in depth order; a full bucket splits into three. Entries are records of a pool taken
// in chunks of 500 and reused until the list dies.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/view/depth_buffer.h"

class Sprite;
class Viewport;

// The sprite part of anything drawn; the holder gives the sprite back.
class Drawable {
public:
    Drawable() = default;
    Drawable(const Drawable&) = delete;
    Drawable& operator=(const Drawable&) = delete;
    virtual ~Drawable() { releaseSprite(); }

    void releaseSprite();
    // Paints at the entry's point: the sprite colour-keyed, nothing without one.
    virtual void paint(Viewport& target, int x, int y) const;

    Sprite* sprite = nullptr;   // held from its library while not null
};

struct DrawBucket;

struct DrawEntry {
    DrawBucket* bucket = nullptr;
    DrawEntry* next = nullptr;
    DrawEntry* previous = nullptr;
    const Drawable* drawable = nullptr;
    ViewPoint point;               // screen x, y (the sprite's top-left corner) and depth
    DrawEntry** holder = nullptr;  // the pointer its holder keeps; nulled when the entry goes
};

struct DrawBucket {
    static constexpr uint8_t LeftChild = 1, RightChild = 2;
    static constexpr int Capacity = 32;

    DrawBucket* left = nullptr;    // greater depths: a child, or a thread to the predecessor
    DrawBucket* right = nullptr;   // smaller depths: a child, or a thread to the successor
    uint8_t flags = 0;
    int32_t smallest = 0;
    int32_t largest = 0;
    DrawEntry* head = nullptr;     // in decreasing depth
    uint8_t count = 0;
};

class DrawList {
public:
    static constexpr int ChunkEntries = 500;

    DrawList() = default;
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;
    // Holders still in the list lose their entries (their pointers are nulled).
    ~DrawList() { clear(); }

    // Puts the drawable in at the point (its depth in z) after every entry of the same depth;
    // the holder's pointer gets the entry and is nulled when the entry leaves the list. An
    // entry the holder already had is removed first.
    void insert(const Drawable& drawable, ViewPoint point, DrawEntry*& holder);
    // Takes the entry out and nulls the holder's pointer; nothing when it is null. The
    // bucket keeps its range.
    void remove(DrawEntry*& holder);
    // Every entry back to the pool, every bucket deleted. Holders still in the list have
    // their pointers nulled, so none is left pointing at a freed entry.
    void clear();

    // Every entry's sprite at its point, farthest first, clipped to the target. Sprites are
    // not tested against the terrain's depth buffer: the order alone decides what covers what.
    void paintAll(Viewport& target) const;

    // Entries in the order they are painted.
    template <class F>
    void forEach(F&& f) const {
        for (const DrawBucket* b = leftmost(root_); b; b = successor(b))
            for (const DrawEntry* e = b->head; e; e = e->next) f(*e);
    }
    // The buckets in order (farthest first), for the tests.
    std::vector<const DrawBucket*> buckets() const;

    uint32_t size() const { return live_; }
    // Records the pool holds, in use or free.
    uint32_t pooledEntries() const { return uint32_t(chunks_.size()) * ChunkEntries; }
    uint32_t bucketCount() const { return uint32_t(buckets_.size()); }

private:
    static const DrawBucket* leftmost(const DrawBucket* b);
    static DrawBucket* leftmost(DrawBucket* b);
    static DrawBucket* rightmost(DrawBucket* b);
    static const DrawBucket* successor(const DrawBucket* b);
    DrawBucket* newBucket();
    DrawBucket* find(int32_t d) const;
    DrawBucket* split(DrawBucket* b, int32_t d);
    DrawEntry* allocate();
    // Into its bucket by depth, after the entries of the same depth.
    void link(DrawEntry* e);
    // The tree of buckets made anew from the entries in painting order.
    void compact();
    static DrawBucket* balanced(const std::vector<DrawBucket*>& row, size_t first, size_t end, DrawBucket* predecessor,
                                DrawBucket* successor);

    DrawBucket* root_ = nullptr;
    std::vector<std::unique_ptr<DrawBucket>> buckets_;
    std::vector<std::unique_ptr<DrawEntry[]>> chunks_;
    DrawEntry* free_ = nullptr;
    uint32_t live_ = 0;
};
