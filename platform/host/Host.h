#pragma once
#include <functional>

// What differs between the native build and the browser build, in one place: the rest of the engine
// and the game ask here and never test the build themselves. HostNative.cpp and HostWeb.cpp hold
// the two sides; the build compiles one of them.
namespace wy::host {

// The browser build runs on the page's main thread alone: work that would go to a thread runs inline.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

// Whether a program may start processes of its own (fork, exec); a browser may not.
#if defined(__EMSCRIPTEN__)
inline constexpr bool kHasProcesses = false;
#else
inline constexpr bool kHasProcesses = true;
#endif

// Whether the file system has pipes and devices; the browser build's (even over node's) has files,
// folders and links only.
#if defined(__EMSCRIPTEN__)
inline constexpr bool kHasSpecialFiles = false;
#else
inline constexpr bool kHasSpecialFiles = true;
#endif

// Called after every acknowledged write of saved data. Natively the file system keeps it; in a
// browser the saves folder lives in memory and is copied to persistent browser storage from here.
void SavesWritten();

// Runs `frame` once per display frame until it returns false. Natively this loops, pacing to
// Application::targetFrameRate; in a browser the page's animation frames drive it, and it returns
// at once while the page lives on (so what `frame` uses must outlive the call).
void RunFrameLoop(std::function<bool()> frame);

}  // namespace wy::host
