#pragma once
// Counts the heap of a benchmark program by replacing the global allocation
// functions: the figures are the usable bytes of every live block (allocator
// bookkeeping not included). Include it in exactly one file of a program.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>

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
void operator delete(void* p) noexcept { heap::Free(p); }
void operator delete[](void* p) noexcept { heap::Free(p); }
void operator delete(void* p, std::size_t) noexcept { heap::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { heap::Free(p); }
