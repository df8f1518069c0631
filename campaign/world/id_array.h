// A table of the world's objects by id: the place id that orders, link messages and game files
// carry is an index into the place table, a state id one into the state table. The table owns
// its objects; every read by id is checked against the count.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/error.h"

constexpr uint16_t NoId = 0xFFFF;

template <class T>
class IdArray {
public:
    // Ids are 16-bit and 0xFFFF names nothing, so it is never an element's id.
    static constexpr size_t MaxCount = NoId;

    uint16_t count() const { return uint16_t(items_.size()); }

    // The element of an id (null for an empty slot); "Array out of range (id=%d)" when the id
    // is at or beyond the count, or negative.
    T* at(int32_t id) const {
        if (id < 0 || size_t(id) >= items_.size()) throw Error::format("Array out of range (id=%d)", int(id));
        return items_[size_t(id)].get();
    }
    // The same without the error: null for an id outside the table.
    T* find(int32_t id) const {
        return id < 0 || size_t(id) >= items_.size() ? nullptr : items_[size_t(id)].get();
    }
    // The id of the first element that is the object; NoId for null or an object not here.
    uint16_t indexOf(const T* item) const {
        if (!item) return NoId;
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item) return uint16_t(i);
        return NoId;
    }

    // Appends an element (null leaves the slot empty) and returns its id; a full table is an
    // error.
    uint16_t append(std::unique_ptr<T> item) {
        if (items_.size() >= MaxCount) throw Error::format("Array out of range (id=%d)", int(items_.size()));
        items_.push_back(std::move(item));
        return uint16_t(items_.size() - 1);
    }
    // Destroys every element, in id order, and leaves the table empty.
    void clear() {
        for (auto& item : items_) item.reset();
        items_.clear();
    }

    // The elements in id order, empty slots included.
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<T>> items_;
};
