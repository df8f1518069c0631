#include "battle/view/draw_list.h"

#include <algorithm>
#include <limits>

#include "framework/media/sprite_library.h"

void Drawable::releaseSprite() {
    if (sprite) sprite->release();
    sprite = nullptr;
}

void Drawable::paint(Viewport& target, int x, int y) const {
    if (sprite) target.drawKeyed(*sprite, Point(x, y));
}

const DrawBucket* DrawList::leftmost(const DrawBucket* b) {
    if (!b) return nullptr;
    while (b->flags & DrawBucket::LeftChild) b = b->left;
    return b;
}

DrawBucket* DrawList::leftmost(DrawBucket* b) {
    if (!b) return nullptr;
    while (b->flags & DrawBucket::LeftChild) b = b->left;
    return b;
}

DrawBucket* DrawList::rightmost(DrawBucket* b) {
    while (b->flags & DrawBucket::RightChild) b = b->right;
    return b;
}

const DrawBucket* DrawList::successor(const DrawBucket* b) {
    return (b->flags & DrawBucket::RightChild) ? leftmost(b->right) : b->right;
}

DrawBucket* DrawList::newBucket() {
    buckets_.push_back(std::make_unique<DrawBucket>());
    return buckets_.back().get();
}

DrawEntry* DrawList::allocate() {
    if (!free_) {
        chunks_.push_back(std::make_unique<DrawEntry[]>(ChunkEntries));
        DrawEntry* block = chunks_.back().get();
        // In address order onto the free list: the block's last record comes out first.
        for (int i = 0; i < ChunkEntries; ++i) {
            block[i].next = free_;
            free_ = &block[i];
        }
    }
    DrawEntry* e = free_;
    free_ = e->next;
    return e;
}

DrawBucket* DrawList::find(int32_t d) const {
    DrawBucket* b = root_;
    for (;;) {
        if (d > b->largest && (b->flags & DrawBucket::LeftChild)) {
            b = b->left;
        } else if (d < b->smallest && (b->flags & DrawBucket::RightChild)) {
            b = b->right;
        } else if (d == b->smallest && (b->flags & DrawBucket::RightChild) && leftmost(b->right)->largest == d) {
            // Entries of this depth go on in the next bucket: the new one goes after them.
            b = b->right;
        } else {
            return b;
        }
    }
}

DrawBucket* DrawList::split(DrawBucket* b, int32_t d) {
    DrawEntry* e[DrawBucket::Capacity];
    int n = 0;
    for (DrawEntry* x = b->head; x; x = x->next) e[n++] = x;
    DrawBucket* l = newBucket();
    DrawBucket* r = newBucket();
    // Entries 0-9 to the left, 10-21 stay, 22-31 to the right.
    l->head = e[0];
    e[9]->next = nullptr;
    b->head = e[10];
    e[10]->previous = nullptr;
    e[21]->next = nullptr;
    r->head = e[22];
    e[22]->previous = nullptr;
    for (int i = 0; i < 10; ++i) e[i]->bucket = l;
    for (int i = 22; i < 32; ++i) e[i]->bucket = r;
    l->count = 10;
    b->count = 12;
    r->count = 10;
    l->largest = b->largest;
    l->smallest = e[9]->point.z;
    r->largest = e[22]->point.z;
    r->smallest = b->smallest;
    b->largest = e[10]->point.z;
    b->smallest = e[21]->point.z;

    l->left = b->left;
    l->flags = uint8_t(b->flags & DrawBucket::LeftChild);
    l->right = b;
    r->right = b->right;
    r->flags = uint8_t(b->flags & DrawBucket::RightChild);
    r->left = b;
    b->left = l;
    b->right = r;
    b->flags = DrawBucket::LeftChild | DrawBucket::RightChild;
    if (l->flags & DrawBucket::LeftChild) rightmost(l->left)->right = l;
    if (r->flags & DrawBucket::RightChild) leftmost(r->right)->left = r;

    if (d < b->smallest || (d == b->smallest && r->largest == d)) return r;
    if (d > b->largest) return l;
    return b;
}

void DrawList::insert(const Drawable& drawable, ViewPoint point, DrawEntry*& holder) {
    remove(holder);
    // Emptied buckets keep their place in the tree, and entries taken out and put back every
    // frame split ever more of them: past a few buckets an entry the tree is built anew.
    if (buckets_.size() > 64 && buckets_.size() > live_ / 4) compact();
    DrawEntry* e = allocate();
    *e = DrawEntry{nullptr, nullptr, nullptr, &drawable, point, &holder};
    link(e);
    holder = e;
    ++live_;
}

void DrawList::link(DrawEntry* e) {
    const int32_t d = e->point.z;
    if (!root_) {
        root_ = newBucket();
        root_->smallest = std::numeric_limits<int32_t>::min();
        root_->largest = std::numeric_limits<int32_t>::max();
    }
    DrawBucket* b = find(d);
    if (b->count == DrawBucket::Capacity) b = split(b, d);
    if (b->count++ == 0) {
        b->smallest = b->largest = d;
    } else {
        b->smallest = std::min(b->smallest, d);
        b->largest = std::max(b->largest, d);
    }
    e->bucket = b;
    // Before the first entry that lies nearer: after every entry of the same depth.
    DrawEntry* before = nullptr;
    DrawEntry* after = b->head;
    while (after && after->point.z >= d) {
        before = after;
        after = after->next;
    }
    e->previous = before;
    e->next = after;
    if (before) before->next = e;
    else b->head = e;
    if (after) after->previous = e;
}

void DrawList::compact() {
    std::vector<DrawEntry*> order;
    order.reserve(live_);
    for (const DrawBucket* b = leftmost(root_); b; b = successor(b))
        for (DrawEntry* e = b->head; e; e = e->next) order.push_back(e);
    buckets_.clear();
    root_ = nullptr;
    // Half-full buckets in painting order, so entries of one depth keep theirs and the next
    // frames find room, under a balanced tree.
    constexpr size_t Fill = DrawBucket::Capacity / 2;
    std::vector<DrawBucket*> row;
    for (size_t i = 0; i < order.size(); i += Fill) {
        DrawBucket* b = newBucket();
        const size_t end = std::min(order.size(), i + Fill);
        DrawEntry* previous = nullptr;
        for (size_t k = i; k < end; ++k) {
            DrawEntry* e = order[k];
            e->bucket = b;
            e->previous = previous;
            e->next = nullptr;
            if (previous) previous->next = e;
            else b->head = e;
            previous = e;
        }
        b->count = uint8_t(end - i);
        b->largest = order[i]->point.z;
        b->smallest = order[end - 1]->point.z;
        row.push_back(b);
    }
    root_ = balanced(row, 0, row.size(), nullptr, nullptr);
}

DrawBucket* DrawList::balanced(const std::vector<DrawBucket*>& row, size_t first, size_t end, DrawBucket* predecessor,
                               DrawBucket* successor) {
    if (first >= end) return nullptr;
    const size_t middle = first + (end - first) / 2;
    DrawBucket* b = row[middle];
    DrawBucket* l = balanced(row, first, middle, predecessor, b);
    DrawBucket* r = balanced(row, middle + 1, end, b, successor);
    b->flags = uint8_t((l ? DrawBucket::LeftChild : 0) | (r ? DrawBucket::RightChild : 0));
    b->left = l ? l : predecessor;
    b->right = r ? r : successor;
    return b;
}

void DrawList::remove(DrawEntry*& holder) {
    DrawEntry* e = holder;
    if (!e) return;
    DrawBucket* b = e->bucket;
    if (e->previous) e->previous->next = e->next;
    else b->head = e->next;
    if (e->next) e->next->previous = e->previous;
    --b->count;
    if (e->holder) *e->holder = nullptr;
    holder = nullptr;
    *e = DrawEntry{};
    e->next = free_;
    free_ = e;
    --live_;
}

void DrawList::clear() {
    for (const std::unique_ptr<DrawBucket>& b : buckets_)
        for (DrawEntry* e = b->head; e;) {
            DrawEntry* next = e->next;
            if (e->holder) *e->holder = nullptr;
            *e = DrawEntry{};
            e->next = free_;
            free_ = e;
            e = next;
        }
    buckets_.clear();
    root_ = nullptr;
    live_ = 0;
}

std::vector<const DrawBucket*> DrawList::buckets() const {
    std::vector<const DrawBucket*> out;
    for (const DrawBucket* b = leftmost(root_); b; b = successor(b)) out.push_back(b);
    return out;
}

void DrawList::paintAll(Viewport& target) const {
    forEach([&](const DrawEntry& e) {
        e.drawable->paint(target, e.point.x, e.point.y);
    });
}

