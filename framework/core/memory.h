// Global allocation that never returns null, the out-of-memory handler chain, the work arena
// and small string helpers.
//
// Every `new` of the program goes through the replaced global operator new (memory.cpp): when
// the heap refuses a request the registered handlers are asked to give memory back and the
// request is tried again; when nothing more can be freed the Error "Out of Memory!" is thrown.
#pragma once
#include <cstddef>
#include <cstdint>

// A record of the handler chain, owned by the subsystem that registers it (a static of its
// cache registry). The handler gets the size of the request that failed and returns true when
// it freed anything.
struct OutOfMemoryHandler {
    bool (*handler)(uint32_t size);
    OutOfMemoryHandler* next;
};

// Puts the record at the front of the chain; the caller keeps it alive while registered.
void addOutOfMemoryHandler(OutOfMemoryHandler* record);
// Unlinks the record; a record that is not in the chain changes nothing.
void removeOutOfMemoryHandler(OutOfMemoryHandler* record);
// Calls the handlers from the newest; true as soon as one freed something.
bool runOutOfMemoryHandlers(uint32_t size);

// Makes the heap refuse every request for which the hook returns true (null: the heap is
// itself again). Lets tests drive the handler chain without exhausting the machine.
void setHeapFailureHookForTest(bool (*hook)(size_t size));

// A bump allocator over one block: nothing is aligned and nothing is freed singly.
class Arena {
public:
    // The block comes from operator new, so this may throw "Out of Memory!".
    explicit Arena(uint32_t size);
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // The next n bytes, or null when fewer than n remain. Never throws.
    void* allocate(uint32_t n);
    // Makes the whole block free again; everything handed out before is invalid.
    void reset();

    uint32_t remaining() const { return remaining_; }
    uint32_t capacity() const { return capacity_; }
    uint8_t* base() const { return base_; }

private:
    uint8_t* base_;
    uint32_t capacity_;
    uint8_t* current_;
    uint32_t remaining_;
};

// A new array of strlen + 1 bytes with a copy of the text; the caller releases it (delete[]).
char* strDup(const char* text);

// A working text buffer released when the scope ends, also when an exception leaves it.
class CharBuffer {
public:
    explicit CharBuffer(size_t size) : data_(new char[size]) {}
    ~CharBuffer() { delete[] data_; }
    CharBuffer(const CharBuffer&) = delete;
    CharBuffer& operator=(const CharBuffer&) = delete;

    char* data() const { return data_; }

private:
    char* data_;
};
