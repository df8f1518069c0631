#include "battle/ground/scenery_grid.h"

#include "framework/core/error.h"
#include "framework/files/chunk_file.h"

GridObject::~GridObject() {
    leaveView();
    // Unlinks the rest of a chain one by one, so a long bucket never recurses.
    std::unique_ptr<GridObject> rest = std::move(next_);
    while (rest) rest = std::move(rest->next_);
}

void GridObject::save(Record& record) const {
    record.fill(0);
    writeBattlePoint(&record[1], GroundPoint{x, z});
}

SceneryObject::SceneryObject(uint8_t type, GroundPoint position, uint8_t facing)
    : GridObject(position), facing_(facing), type_(type) {
    if (type >= TypeCount) throw Error::format("Unknown field object type %d", int(type));
}

void SceneryObject::renew(uint8_t type, GroundPoint position, uint8_t facing) {
    if (type >= TypeCount) throw Error::format("Unknown field object type %d", int(type));
    leaveView();
    x = position.x;
    z = position.z;
    type_ = type;
    facing_ = facing;
}

void SceneryObject::save(Record& record) const {
    record[0] = 1;
    writeBattlePoint(&record[1], GroundPoint{x, z});
    record[9] = type_;
    record[10] = facing_;
}

int SceneryGrid::bucketOf(int32_t x, int32_t z) {
    const int64_t column = (int64_t(x) + 7680) / BucketSize, row = (int64_t(z) + 7680) / BucketSize;
    if (column < 0 || row < 0 || column >= Side || row >= Side) return -1;
    return int(Side * column + row);
}

std::unique_ptr<GridObject> SceneryGrid::insert(std::unique_ptr<GridObject> object) {
    if (!object) return nullptr;
    const int index = bucketOf(object->x, object->z);
    if (index < 0) return object;
    std::unique_ptr<GridObject>& head = buckets_[size_t(index)];
    object->next_ = std::move(head);
    head = std::move(object);
    return nullptr;
}

void SceneryGrid::clear() {
    for (std::unique_ptr<GridObject>& head : buckets_) head.reset();
}

void SceneryGrid::hideAll() {
    for (std::unique_ptr<GridObject>& head : buckets_)
        for (GridObject* o = head.get(); o; o = o->nextInBucket()) o->leaveView();
}

void SceneryGrid::takeAll(std::vector<std::unique_ptr<GridObject>>& spare) {
    for (std::unique_ptr<GridObject>& head : buckets_)
        while (head) {
            std::unique_ptr<GridObject> object = std::move(head);
            head = std::move(object->next_);
            object->leaveView();
            spare.push_back(std::move(object));
        }
}

void SceneryIterator::restart() {
    column_ = 0;
    row_ = 0;
    current_ = grid_->bucket(0);
    settle();
}

void SceneryIterator::settle() {
    while (!current_ && row_ < SceneryGrid::Side) {
        if (++column_ == SceneryGrid::Side) {
            column_ = 0;
            ++row_;
        }
        if (row_ < SceneryGrid::Side) current_ = grid_->bucket(SceneryGrid::Side * column_ + row_);
    }
}

const GridObject* SceneryIterator::next() {
    const GridObject* object = current_;
    if (object) {
        current_ = object->nextInBucket();
        settle();
    }
    return object;
}
