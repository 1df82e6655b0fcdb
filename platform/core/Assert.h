#pragma once
#include <cstdio>
#include <cstdlib>

// An engine invariant that, broken, would corrupt state without a word: checked in debug and sanitizer
// builds, gone from release builds. WY_ASSERT(slot.live, "released a tween slot that is still live")
#ifdef NDEBUG
#define WY_ASSERT(condition, message) ((void)0)
#else
#define WY_ASSERT(condition, message)                                                                       \
    ((condition) ? (void)0                                                                                  \
                 : (std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", __FILE__, __LINE__, message, \
                                 #condition),                                                               \
                    std::abort()))
#endif
