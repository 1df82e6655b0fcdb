/*
 * Asks glibc to return free heap memory; elsewhere it does nothing.
 */
#include "platform/core/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace wy::memory {

void ReleaseFree() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace wy::memory
