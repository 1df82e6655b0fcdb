#pragma once

namespace wy::memory {

// Hands the pages the allocator holds free back to the system. A long session loads and drops whole
// levels; without this the freed space, scattered between live blocks, stays resident and grows.
void ReleaseFree();

}  // namespace wy::memory
