#pragma once
#include "platform/input/Input.h"

namespace wy::test {

// The screen size is global; a test that changes it leaves it as it found it.
struct ScreenSize {
    ScreenSize(int w, int h) : oldW(Screen::width), oldH(Screen::height) {
        Screen::width = w;
        Screen::height = h;
    }
    ~ScreenSize() {
        Screen::width = oldW;
        Screen::height = oldH;
    }
    ScreenSize(const ScreenSize&) = delete;
    ScreenSize& operator=(const ScreenSize&) = delete;
    int oldW, oldH;
};

}  // namespace wy::test
