#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
// Only the counting thread's allocations: other threads' work (store checkpoints) is not the frame's.
thread_local bool tCounting = false;
thread_local long tAllocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (tCounting) ++tAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace wy::bench {

void StartCountingAllocations() {
    tAllocations = 0;
    tCounting = true;
}

long StopCountingAllocations() {
    tCounting = false;
    return tAllocations;
}

}  // namespace wy::bench
