// The objects that stand on the battlefield (field objects, decoration, effects), kept in a
// coarse 16 x 16 grid of buckets over the field so the view can find the visible ones. A
// bucket is a chain through each object's next link; the grid owns what it stores.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A point on the field in world units: x east, z south, the field's centre at the origin.
struct GroundPoint {
    int32_t x = 0;
    int32_t z = 0;
};

// What a view keeps of an object while the object is shown (its sprite, its place in the draw
// list). Deleting it takes the object out of the view; the ground knows nothing more of it.
class ObjectView {
public:
    virtual ~ObjectView() = default;
};

class GridObject {
public:
    // The record a battle file keeps of an object.
    static constexpr int RecordBytes = 11;
    using Record = std::array<uint8_t, RecordBytes>;

    explicit GridObject(GroundPoint position) : x(position.x), z(position.z) {}
    GridObject(const GridObject&) = delete;
    GridObject& operator=(const GridObject&) = delete;
    virtual ~GridObject();

    // Kind 0 and the position; the remaining bytes 0.
    virtual void save(Record& record) const;

    // The next object of the same bucket.
    const GridObject* nextInBucket() const { return next_.get(); }
    GridObject* nextInBucket() { return next_.get(); }

    // Out of the view: whatever the view kept of the object is given back.
    void leaveView() { view.reset(); }

    int32_t x;
    int32_t z;
    // Null while the object is not shown.
    std::unique_ptr<ObjectView> view;

private:
    friend class SceneryGrid;
    std::unique_ptr<GridObject> next_;
};

class SceneryObject : public GridObject {
public:
    // Types 0-11 are field objects, 12-17 trees, 18-21 battle effects, 22 the decoration of
    // ground kind 74.
    static constexpr uint8_t TypeCount = 23;
    static constexpr uint8_t FieldObjectTypes = 12;

    // Refuses a type of 23 or more with an Error.
    SceneryObject(uint8_t type, GroundPoint position, uint8_t facing);

    // Kind 1, the position, the type and the facing.
    void save(Record& record) const override;
    // The object made anew in place (out of the view): for objects kept for reuse. Refuses a
    // type of 23 or more like the constructor, changing nothing.
    void renew(uint8_t type, GroundPoint position, uint8_t facing);

    uint8_t type() const { return type_; }
    uint8_t facing() const { return facing_; }

private:
    uint8_t facing_;
    uint8_t type_;
};

class SceneryGrid {
public:
    static constexpr int Side = 16;
    static constexpr int32_t BucketSize = 960;

    SceneryGrid() = default;
    SceneryGrid(const SceneryGrid&) = delete;
    SceneryGrid& operator=(const SceneryGrid&) = delete;
    ~SceneryGrid() { clear(); }

    // The bucket of a point, 16 x column + row; -1 outside the grid's area.
    static int bucketOf(int32_t x, int32_t z);

    // Stores the object at the front of its bucket and returns null; an object outside the
    // grid's area is not stored and comes back to its owner.
    [[nodiscard]] std::unique_ptr<GridObject> insert(std::unique_ptr<GridObject> object);
    // Deletes every object.
    void clear();
    // Every object leaves the view.
    void hideAll();
    // Every object out of the view and moved to the end of spare; the grid is left empty.
    void takeAll(std::vector<std::unique_ptr<GridObject>>& spare);

    const GridObject* bucket(int index) const { return buckets_[size_t(index)].get(); }
    GridObject* bucket(int index) { return buckets_[size_t(index)].get(); }

private:
    std::array<std::unique_ptr<GridObject>, Side * Side> buckets_;
};

// Walks every object of a grid: buckets row by row (row outer, column inner), each bucket from
// its front.
class SceneryIterator {
public:
    explicit SceneryIterator(const SceneryGrid& grid) : grid_(&grid) { restart(); }

    void restart();
    // The current object (null at the end), then moves on.
    const GridObject* next();

private:
    void settle();

    int32_t column_ = 0;
    int32_t row_ = 0;
    const GridObject* current_ = nullptr;
    const SceneryGrid* grid_;
};
