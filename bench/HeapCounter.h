#pragma once
// Counts the heap of a benchmark program by replacing the global allocation
// functions (plain and over-aligned), which the engine's physics hands
// Bullet's blocks to, and Bullet's own allocator too, for any block that
// would still go to it: the figures are the usable bytes of every live block
// (allocator bookkeeping not included). Include it in exactly one file of a
// program.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>

#if __has_include(<LinearMath/btAlignedAllocator.h>)
#include <LinearMath/btAlignedAllocator.h>
#define PELMORA_HEAP_COUNTS_BULLET 1
#endif

namespace heap {

inline std::atomic<std::int64_t> g_live{0};
inline std::atomic<std::int64_t> g_peak{0};

inline void Count(std::int64_t bytes) {
    const std::int64_t now = g_live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

inline void* Allocate(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    Count(std::int64_t(malloc_usable_size(p)));
    return p;
}

inline void Free(void* p) {
    if (!p) return;
    Count(-std::int64_t(malloc_usable_size(p)));
    std::free(p);
}

// Bytes live now, and the most live since the last ResetPeak().
inline std::int64_t Live() { return g_live.load(); }
inline std::int64_t Peak() { return g_peak.load(); }
inline void ResetPeak() { g_peak.store(g_live.load()); }

// For a benchmark's own records (its frame times): blocks that the counts
// leave out, so that the figures are the program's alone.
template <class T>
struct Uncounted {
    using value_type = T;
    Uncounted() = default;
    template <class U>
    Uncounted(const Uncounted<U>&) {}
    T* allocate(std::size_t n) {
        void* p = std::malloc(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    friend bool operator==(const Uncounted&, const Uncounted&) { return true; }
};

#ifdef PELMORA_HEAP_COUNTS_BULLET
inline void* BulletAllocate(std::size_t n) { return Allocate(n); }
inline void BulletFree(void* p) { Free(p); }
// Set before main, ahead of Bullet's first allocation.
inline const bool g_bulletCounted = [] {
    btAlignedAllocSetCustom(BulletAllocate, BulletFree);
    return true;
}();
#endif

} // namespace heap

void* operator new(std::size_t n) { return heap::Allocate(n); }
void* operator new[](std::size_t n) { return heap::Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return heap::Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return heap::Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t a) {
    void* p =
        std::aligned_alloc(std::size_t(a), (std::max<std::size_t>(n, 1) + std::size_t(a) - 1) & ~(std::size_t(a) - 1));
    if (!p) throw std::bad_alloc();
    heap::Count(std::int64_t(malloc_usable_size(p)));
    return p;
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p, std::align_val_t) noexcept { heap::Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { heap::Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { heap::Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { heap::Free(p); }
void operator delete(void* p) noexcept { heap::Free(p); }
void operator delete[](void* p) noexcept { heap::Free(p); }
void operator delete(void* p, std::size_t) noexcept { heap::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { heap::Free(p); }
