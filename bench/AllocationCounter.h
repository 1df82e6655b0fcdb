#pragma once

namespace wy::bench {

// Counts the allocations this thread makes between Start and Stop (global operator new is replaced
// for the benchmark program: it counts, then allocates as usual).
void StartCountingAllocations();
long StopCountingAllocations();

}  // namespace wy::bench
