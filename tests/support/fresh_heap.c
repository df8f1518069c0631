/* A C library allocator for tests, preloaded (LD_PRELOAD) into a game program or a child of a
 * test program (tests/support/fresh_heap.h): it never gives an address twice, hands blocks out
 * from the top of its space downward (the other way from the C library's heap) and fills each
 * new block with 0xA5. A rule whose course depends on where memory lies (an address kept past a
 * deletion and met again in a new object, an order or a hash by address, bytes read before they
 * were written) goes otherwise under it than under the C library's allocator, which reuses
 * freed blocks at once; a rule that does not plays alike under both.
 *
 * The space is reserved, not committed: a chunk of it goes back to the system once every block
 * on it is freed and none will be cut from it again, so a long run holds little more than it
 * uses. Every call takes one lock (the programs' sound thread allocates too). */
#define _GNU_SOURCE
#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#define HEADER 16u           /* before every block: its size, keeping 16-byte alignment */
#define PAGE 4096u
#define CHUNK (2u << 20)     /* given back whole; a huge page each, faulted in once */
#define SPACE (64ull << 30)  /* reserved addresses, far beyond what a test's run hands out */

static unsigned char* base;  /* the reserved space */
static unsigned char* top;   /* the next block ends below this; nothing below was handed out */
static uint32_t* live;       /* blocks touching each chunk of the space */
static volatile int lock;

static void take(void) {
    while (__atomic_exchange_n(&lock, 1, __ATOMIC_ACQUIRE))
        while (__atomic_load_n(&lock, __ATOMIC_RELAXED)) {
        }
}

static void give(void) { __atomic_store_n(&lock, 0, __ATOMIC_RELEASE); }

static int reserve(void) {
    if (base) return 1;
    void* space = mmap(NULL, SPACE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    void* counts = mmap(NULL, SPACE / CHUNK * sizeof(uint32_t), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (space == MAP_FAILED || counts == MAP_FAILED) return 0;
    /* A fault a 4 KiB page costs a virtual machine a tenth of a millisecond: huge pages. */
    base = (unsigned char*)(((uintptr_t)space + CHUNK - 1) & ~(uintptr_t)(CHUNK - 1));
    madvise(base, SPACE - CHUNK, MADV_HUGEPAGE);
    live = counts;
    top = base + SPACE - CHUNK;
    return 1;
}

static size_t chunkOf(const unsigned char* p) { return (size_t)(p - base) / CHUNK; }

/* A block of the size at the alignment (a power of two, at least 16), or null. */
static void* allocate(size_t size, size_t alignment) {
    if (alignment < HEADER) alignment = HEADER;
    if (size == 0) size = 1;
    take();
    if (!reserve() || size > SPACE || alignment > SPACE) {
        give();
        errno = ENOMEM;
        return NULL;
    }
    const uintptr_t end = (uintptr_t)top;
    const uintptr_t floor = (uintptr_t)base + HEADER;
    if (end - floor < size + alignment) {
        give();
        errno = ENOMEM;
        return NULL;
    }
    unsigned char* p = (unsigned char*)((end - size) & ~(uintptr_t)(alignment - 1));
    unsigned char* head = p - HEADER;
    top = head;
    for (size_t k = chunkOf(head), last = chunkOf(p + size - 1); k <= last; ++k) ++live[k];
    give();
    memcpy(head, &size, sizeof size);
    memset(p, 0xA5, size);
    return p;
}

static size_t sizeOf(const void* p) {
    size_t size;
    memcpy(&size, (const unsigned char*)p - HEADER, sizeof size);
    return size;
}

void free(void* p) {
    if (!p) return;
    unsigned char* head = (unsigned char*)p - HEADER;
    const size_t size = sizeOf(p);
    take();
    /* A chunk is given back once nothing on it lives and no block will be cut from it again. */
    const size_t open = chunkOf(top);
    for (size_t k = chunkOf(head), last = chunkOf((unsigned char*)p + size - 1); k <= last; ++k)
        if (--live[k] == 0 && k != open) madvise(base + k * CHUNK, CHUNK, MADV_DONTNEED);
    give();
}

void* malloc(size_t size) { return allocate(size, HEADER); }

void* calloc(size_t count, size_t size) {
    if (size && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return NULL;
    }
    void* p = allocate(count * size, HEADER);
    if (p) memset(p, 0, count * size);
    return p;
}

void* realloc(void* p, size_t size) {
    if (!p) return malloc(size);
    if (size == 0) {
        free(p);
        return NULL;
    }
    void* q = malloc(size);
    if (!q) return NULL;
    const size_t old = sizeOf(p);
    memcpy(q, p, old < size ? old : size);
    free(p);
    return q;
}

void* reallocarray(void* p, size_t count, size_t size) {
    if (size && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return NULL;
    }
    return realloc(p, count * size);
}

static int powerOfTwo(size_t n) { return n && !(n & (n - 1)); }

void* memalign(size_t alignment, size_t size) {
    if (!powerOfTwo(alignment)) {
        errno = EINVAL;
        return NULL;
    }
    return allocate(size, alignment);
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
    if (!powerOfTwo(alignment) || alignment % sizeof(void*)) return EINVAL;
    void* p = allocate(size, alignment);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t size) { return allocate(size, PAGE); }

void* pvalloc(size_t size) { return allocate((size + PAGE - 1) / PAGE * PAGE, PAGE); }

size_t malloc_usable_size(void* p) { return p ? sizeOf(p) : 0; }
