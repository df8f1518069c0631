// The draw list: order by depth with ties in insertion order, the three-way split, buckets that
// keep their ranges, holders never left pointing at a freed entry, and painting farthest first.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "battle/view/draw_list.h"
#include "framework/media/sprite_library.h"

namespace {

// A drawable that remembers its number; the holder keeps its entry.
struct Item : Drawable {
    int number = 0;
    int32_t depth = 0;
    DrawEntry* entry = nullptr;
};

std::vector<int> paintOrder(const DrawList& list) {
    std::vector<int> order;
    list.forEach([&](const DrawEntry& e) { order.push_back(static_cast<const Item*>(e.drawable)->number); });
    return order;
}

// The order the list must give: farthest first, equal depths in the order they went in.
std::vector<int> expectedOrder(const std::vector<Item*>& in) {
    std::vector<Item*> sorted = in;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Item* a, const Item* b) { return a->depth > b->depth; });
    std::vector<int> order;
    for (const Item* i : sorted) order.push_back(i->number);
    return order;
}

TEST(DrawList, RandomInsertsAndRemovesKeepAStableOrderByDepth) {
    struct Case {
        int count;
        int32_t depths;   // depths drawn from 0 .. depths - 1: few values give many ties
    };
    for (const Case c : {Case{40, 1}, Case{100, 1}, Case{300, 3}, Case{2000, 40}, Case{2000, 1000000}}) {
        std::mt19937 random(uint32_t(c.count * 7 + c.depths));
        std::vector<std::unique_ptr<Item>> items;
        std::vector<Item*> in;
        DrawList list;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < c.count; ++i) {
                items.push_back(std::make_unique<Item>());
                Item& item = *items.back();
                item.number = int(items.size());
                item.depth = int32_t(random() % uint32_t(c.depths)) * 97 - 5000;
                list.insert(item, ViewPoint{0, 0, item.depth}, item.entry);
                in.push_back(&item);
            }
            // A third of them leave again.
            for (size_t k = 0; k < in.size();) {
                if (random() % 3 == 0) {
                    list.remove(in[k]->entry);
                    EXPECT_EQ(in[k]->entry, nullptr);
                    in.erase(in.begin() + std::ptrdiff_t(k));
                } else {
                    ++k;
                }
            }
            ASSERT_EQ(paintOrder(list), expectedOrder(in)) << c.count << " entries of " << c.depths << " depths, round " << round;
            ASSERT_EQ(list.size(), in.size());
        }
        // Every bucket holds its entries inside its range and no more than 32.
        for (const DrawBucket* b : list.buckets()) {
            EXPECT_LE(b->count, 32);
            for (const DrawEntry* e = b->head; e; e = e->next) {
                EXPECT_GE(e->point.z, b->smallest);
                EXPECT_LE(e->point.z, b->largest);
                EXPECT_EQ(e->bucket, b);
            }
        }
    }
}

TEST(DrawList, The33rdEntrySplitsTenTwelveTenAndEmptiedBucketsKeepTheirRanges) {
    DrawList list;
    Item items[33];
    for (int i = 0; i < 32; ++i) {
        items[i].number = i;
        list.insert(items[i], ViewPoint{0, 0, 3200 - 100 * i}, items[i].entry);
    }
    ASSERT_EQ(list.buckets().size(), 1u);
    list.insert(items[32], ViewPoint{0, 0, 50}, items[32].entry);
    std::vector<const DrawBucket*> b = list.buckets();
    ASSERT_EQ(b.size(), 3u);
    // 3200..2300, 2200..1100, 1000..100 and the new nearest entry in the right bucket.
    EXPECT_EQ(b[0]->count, 10);
    EXPECT_EQ(b[1]->count, 12);
    EXPECT_EQ(b[2]->count, 11);
    EXPECT_EQ(b[0]->smallest, 2300);
    EXPECT_EQ(b[1]->largest, 2200);
    EXPECT_EQ(b[1]->smallest, 1100);
    EXPECT_EQ(b[2]->largest, 1000);
    EXPECT_EQ(b[2]->smallest, 50);
    const int32_t ranges[3][2] = {{b[0]->smallest, b[0]->largest}, {b[1]->smallest, b[1]->largest}, {b[2]->smallest, b[2]->largest}};
    for (Item& i : items) list.remove(i.entry);
    b = list.buckets();
    ASSERT_EQ(b.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(b[size_t(k)]->count, 0);
        EXPECT_EQ(b[size_t(k)]->smallest, ranges[k][0]);
        EXPECT_EQ(b[size_t(k)]->largest, ranges[k][1]);
    }
    list.clear();
    EXPECT_EQ(list.bucketCount(), 0u);
    EXPECT_TRUE(paintOrder(list).empty());
}

TEST(DrawList, HoldersAreNulledWhenTheListIsClearedOrDestroyedAndThePoolIsReused) {
    Item kept[3];
    {
        DrawList list;
        for (int i = 0; i < 1200; ++i) {
            Item temporary;
            list.insert(temporary, ViewPoint{0, 0, i}, temporary.entry);
            list.remove(temporary.entry);
        }
        // One chunk served them all, handed out and given back.
        EXPECT_EQ(list.pooledEntries(), uint32_t(DrawList::ChunkEntries));
        for (Item& i : kept) list.insert(i, ViewPoint{0, 0, 7}, i.entry);
        list.clear();
        for (Item& i : kept) EXPECT_EQ(i.entry, nullptr);
        // A holder that removes after the clear does nothing.
        list.remove(kept[0].entry);
        for (Item& i : kept) list.insert(i, ViewPoint{0, 0, 7}, i.entry);
        // Inserting again through the same holder moves the entry.
        list.insert(kept[0], ViewPoint{0, 0, 1}, kept[0].entry);
        EXPECT_EQ(list.size(), 3u);
        EXPECT_EQ(paintOrder(list).back(), 0);
    }
    for (Item& i : kept) EXPECT_EQ(i.entry, nullptr);
}

// Painting: a target of 20 x 10.
class DrawListPainting : public ::testing::Test {
protected:
    void SetUp() override { target.clear(Background); }

    static std::unique_ptr<Sprite> block(int w, int h, uint8_t colour) {
        auto s = std::make_unique<Sprite>(w, h, 0);
        std::fill(s->pixels, s->pixels + w * h, colour);
        s->pixels[0] = 0;   // a keyed corner stays unpainted
        return s;
    }
    int count(uint8_t colour) const {
        return int(std::count(target.image->pixels, target.image->pixels + 200, colour));
    }

    static constexpr uint8_t Background = 9;
    OwnedViewport target{Point(20, 10)};
};

TEST_F(DrawListPainting, NearerSpritesCoverFartherOnesAndTheEdgesClip) {
    // The items outlive the list, which unhooks them when it goes.
    Item a, b, c, d;
    DrawList list;
    // An empty list paints nothing.
    list.paintAll(target);
    EXPECT_EQ(count(Background), 200);
    std::unique_ptr<Sprite> near = block(6, 6, 3), far = block(6, 6, 4), offside = block(8, 8, 5);
    a.sprite = near.get();
    b.sprite = far.get();
    c.sprite = offside.get();
    d.sprite = offside.get();
    // The near one goes in first and is still painted last.
    list.insert(a, ViewPoint{2, 2, 1000}, a.entry);
    list.insert(b, ViewPoint{5, 3, 5000}, b.entry);
    // Across the top-left corner, and wholly off the right.
    list.insert(c, ViewPoint{-5, -6, 3000}, c.entry);
    list.insert(d, ViewPoint{40, 2, 3000}, d.entry);
    list.paintAll(target);
    EXPECT_EQ(target.image->row(4)[6], 3);   // where they overlap, the near one
    EXPECT_EQ(target.image->row(2)[2], Background);   // the keyed corner
    EXPECT_EQ(target.image->row(8)[10], 4);
    EXPECT_EQ(count(5), 3 * 2);
    EXPECT_EQ(count(3), 35);
    EXPECT_EQ(count(4), 35 - 14);   // its keyed corner and what the near one covers
    a.sprite = b.sprite = c.sprite = d.sprite = nullptr;
}

} // namespace
