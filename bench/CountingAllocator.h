// CountingAllocator: the program's global operator new, counting what it hands out while asked.
//
// Include it in exactly one file of a benchmark program: it replaces the global new and delete.
// Counting is on only between the calls a benchmark makes around what it measures (the library
// allocates between batches of iterations).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long> allocations{0};
inline bool counting = false;
}  // namespace bench

// (gcc cannot see that these replace the global pair, hence its mismatch warning is off here.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (bench::counting) bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
