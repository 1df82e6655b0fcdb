#pragma once
// Invariants inside the engine: checked in debug and sanitizer builds, gone in release.
#ifndef NDEBUG
#include <cstdio>
#include <cstdlib>
#define WY_ASSERT(cond, message)                                                                      \
    do {                                                                                              \
        if (!(cond)) {                                                                                \
            std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, (message), \
                         #cond);                                                                      \
            std::abort();                                                                             \
        }                                                                                             \
    } while (0)
#else
#define WY_ASSERT(cond, message) \
    do {                         \
    } while (0)
#endif
