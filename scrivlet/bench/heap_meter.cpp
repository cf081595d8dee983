/*
 * Replaces the C allocation functions of the program it is linked into, so that benchmarks can
 * read the heap bytes in use and their highest total. Each wrapper forwards to glibc and books the
 * block's usable size, not the size asked for, in process-wide atomics. To measure one stretch of
 * code, reset the peak, run the code, then read the peak.
 */
#include "heap_meter.h"

#include <malloc.h>

#include <atomic>

// glibc's own allocator entry points, which the wrappers below forward to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};

void counted(void* block)
{
    if (!block) return;
    // fetch_add returns the total before this block: 100 in use and a block of 24 give 124.
    const std::size_t now = inUse.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) + malloc_usable_size(block);
    std::size_t seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads the peak into "seen", so the loop ends once another thread has
    // stored one at least as high.
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void uncounted(void* block)
{
    if (block) inUse.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size)
{
    void* block = __libc_malloc(size);
    counted(block);
    return block;
}

void* calloc(std::size_t count, std::size_t size)
{
    void* block = __libc_calloc(count, size);
    counted(block);
    return block;
}

void* realloc(void* block, std::size_t size)
{
    // Read first, since the old block may be gone after the call. Growing 40 bytes to 104 with
    // 1000 in use books 960, then 1064, so the two blocks are never counted together.
    const std::size_t before = block ? malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, size);
    // A failed realloc leaves the old block in place; realloc to 0 frees it.
    if (moved || size == 0) inUse.fetch_sub(before, std::memory_order_relaxed);
    counted(moved);
    return moved;
}

void free(void* block)
{
    // The size can only be asked while the block is still allocated.
    uncounted(block);
    __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    void* block = __libc_memalign(alignment, size);
    counted(block);
    return block;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    void* block = memalign(alignment, size);
    if (!block) return 12;  // ENOMEM
    *out = block;
    return 0;
}

}  // extern "C"

namespace scrivlet::bench {

std::size_t heapInUse() { return inUse.load(); }

void resetHeapPeak() { peak.store(inUse.load()); }

std::size_t heapPeak() { return peak.load(); }

}  // namespace scrivlet::bench
