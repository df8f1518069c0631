/*
 * Replaces the program's global new and delete with the C library heap. A refused request runs the
 * out-of-memory handler chain, newest first, and the heap is tried again for as long as a pass
 * frees something. Once nothing more is freed, the throwing forms raise Error::outOfMemory and the
 * nothrow forms return null. Every delete form ends in std::free. Arena hands out bytes from one
 * block taken through operator new, and strDup copies text into a new[] array.
 */
#include "framework/core/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/core/error.h"

namespace {

// Newest record first; the records belong to the code that registered them.
OutOfMemoryHandler* handlerChain = nullptr;
// Null in normal running; only tests set it.
bool (*heapFailureHook)(size_t) = nullptr;

// The heap underneath is the C library's, so sanitizer builds still see every block.
inline void* heapAllocate(size_t size) {
    if (__builtin_expect(heapFailureHook != nullptr, 0) && heapFailureHook(size)) return nullptr;
    // A request for 0 bytes asks for 1, so that new always gets a usable non-null block.
    return std::malloc(size ? size : 1);
}

// Over-aligned objects: the same chain and the same error, from aligned_alloc.
inline void* heapAllocateAligned(size_t size, size_t alignment) {
    if (__builtin_expect(heapFailureHook != nullptr, 0) && heapFailureHook(size)) return nullptr;
    // aligned_alloc wants a size that is a multiple of the alignment: 40 bytes at alignment 32
    // becomes 64. A sum that wrapped comes out smaller than size and counts as refused.
    size_t rounded = (size + alignment - 1) / alignment * alignment;
    if (rounded < size) return nullptr;
    return std::aligned_alloc(alignment, rounded ? rounded : alignment);
}

inline uint32_t handlerSize(size_t size) {
    // Handlers take 32 bits, so larger requests are reported as UINT32_MAX.
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

// After the heap refused a request: the handlers, then the heap again, for as long as a
// handler pass frees something.
void* retryAfterHandlers(size_t size) {
    // Each handler pass that freed something earns one more heap attempt; a pass that frees
    // nothing ends the loop.
    while (runOutOfMemoryHandlers(handlerSize(size)))
        if (void* block = heapAllocate(size)) return block;
    return nullptr;
}

void* allocateOrNull(size_t size) {
    if (void* block = heapAllocate(size)) return block;
    return retryAfterHandlers(size);
}

void* allocateOrThrow(size_t size) {
    if (void* block = heapAllocate(size)) [[likely]]
        return block;
    if (void* block = retryAfterHandlers(size)) return block;
    // The message must not need the heap that just ran out.
    throw Error::outOfMemory();
}

void* allocateAlignedOrThrow(size_t size, std::align_val_t alignment) {
    size_t align = static_cast<size_t>(alignment);
    // The same retry loop, but with nothing freed it throws at once.
    for (;;) {
        if (void* block = heapAllocateAligned(size, align)) return block;
        if (!runOutOfMemoryHandlers(handlerSize(size))) throw Error::outOfMemory();
    }
}

} // namespace

void addOutOfMemoryHandler(OutOfMemoryHandler* record) {
    if (!record) return;
    record->next = handlerChain;
    handlerChain = record;
}

void removeOutOfMemoryHandler(OutOfMemoryHandler* record) {
    // Walking the links themselves lets the head record go without a special case; clearing next
    // detaches the record fully.
    for (OutOfMemoryHandler** link = &handlerChain; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            record->next = nullptr;
            return;
        }
    }
}

bool runOutOfMemoryHandlers(uint32_t size) {
    // Records without a handler function are skipped; the first handler that frees something stops
    // the walk.
    for (OutOfMemoryHandler* record = handlerChain; record; record = record->next)
        if (record->handler && record->handler(size)) return true;
    return false;
}

void setHeapFailureHookForTest(bool (*hook)(size_t size)) { heapFailureHook = hook; }

// --- the replaced global allocation ----------------------------------------------------------

void* operator new(size_t size) { return allocateOrThrow(size); }
void* operator new[](size_t size) { return allocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }

void* operator new(size_t size, std::align_val_t alignment) {
    return allocateAlignedOrThrow(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
    return allocateAlignedOrThrow(size, alignment);
}

// Blocks from malloc and from aligned_alloc are both released by std::free, so the size and
// alignment arguments are not needed.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { std::free(block); }

// --- Arena -----------------------------------------------------------------------------------

Arena::Arena(uint32_t size)
    : base_(static_cast<uint8_t*>(::operator new(size))), capacity_(size), current_(base_),
      remaining_(size) {}

Arena::~Arena() { ::operator delete(base_); }

void* Arena::allocate(uint32_t n) {
    // Nothing is aligned: with 100 bytes, allocate(60) and then allocate(50) gives null and still
    // leaves 40.
    if (n > remaining_) return nullptr;
    void* block = current_;
    current_ += n;
    remaining_ -= n;
    return block;
}

void Arena::reset() {
    // Only the cursor goes back; the block itself is kept for reuse.
    current_ = base_;
    remaining_ = capacity_;
}

// --- strings ---------------------------------------------------------------------------------

char* strDup(const char* text) {
    // The +1 copies the terminating zero; new[] throws rather than returning null.
    size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}
