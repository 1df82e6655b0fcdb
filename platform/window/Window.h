#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/input/Input.h"

namespace wy {

struct WindowSettings {
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool hidden = false;  // screenshots and tests: a context without showing anything
    std::string title = "Wreckyard";
};

// The SDL window with its OpenGL ES 3.0 context. The game sees a screen of reference pixels: the window's
// shape, scaled so the 1080x1920 canvas fits at scale 1. Pointer and key events are converted to it.
class Window {
public:
    // Null with the reason when SDL finds no display or no GL.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Events go to the sink (Input::Push unless set); false once the window was asked to close.
    bool PollEvents();
    void SetEventSink(std::function<void(const InputEvent&)> sink);
    void SwapBuffers();

    // The drawable's size in pixels.
    int pixelWidth() const;
    int pixelHeight() const;
    // Sets wy::Screen from the drawable's shape.
    void UpdateScreen() const;

    // The screen size the game sees for a drawable of this size.
    static void ScreenSizeFor(int pixelWidth, int pixelHeight, int& screenWidth, int& screenHeight);

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace wy
