/*
 * Opens an SDL window with an OpenGL ES 3.0 context and turns SDL's events into the game's input
 * events. PollEvents drains the queue, converts pointer positions to the game's screen and passes
 * each event to the sink, which is Input::Push until SetEventSink replaces it. Screen::width and
 * Screen::height are not raw pixels but a size ScreenSizeFor derives from the drawable; pointer
 * conversion depends on them, so they are refreshed on opening and on each size change.
 */
#include "platform/window/Window.h"

#include <SDL.h>

#include <cmath>
#include <map>

#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"

namespace wy {
namespace {

// Works on physical key positions, not on the characters they type. The arithmetic needs Key's A
// to Z and Num1 to Num9 to be consecutive; SDL puts 0 after 9, so it has its own case.
std::optional<Key> KeyOf(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return Key(int(Key::A) + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return Key(int(Key::Num1) + (code - SDL_SCANCODE_1));
    switch (code) {
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_RETURN:
            return Key::Enter;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        default:
            return std::nullopt;
    }
}

}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool closed = false;
    bool mouseHeld = false;
    std::map<SDL_FingerID, int> fingers;  // SDL's finger ids to small, stable ones
    std::function<void(const InputEvent&)> sink = [](const InputEvent& e) { Input::Push(e); };

    // The context goes before its window, and the video subsystem last. The null checks let this
    // also clean up after an Open that failed halfway.
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Window coordinates (top-left origin) to the game's screen (bottom-left origin).
    Vec2 FromWindow(float x, float y) const {
        // Dividing by the window's size, not the drawable's, gives a fraction that holds on
        // high-DPI displays too. The floor of 1 avoids dividing by zero.
        int w = 1, h = 1;
        SDL_GetWindowSize(window, &w, &h);
        return FromUnit(x / float(std::max(w, 1)), y / float(std::max(h, 1)));
    }
    // On a 1080 x 1920 screen, (0.25, 0.25) from the top left becomes (270, 1440) from the bottom
    // left.
    static Vec2 FromUnit(float u, float v) {
        return Vec2(u * float(Screen::width), (1.f - v) * float(Screen::height));
    }
    // Hands out the smallest number not in use: with 0 and 2 down, a new finger gets 1. An unknown
    // finger without `create` gives -2, distinct from the mouse's -1.
    int FingerId(SDL_FingerID id, bool create) {
        if (auto it = fingers.find(id); it != fingers.end()) return it->second;
        if (!create) return -2;
        int next = 0;
        for (;; ++next) {
            bool taken = false;
            for (auto& [sdl, mine] : fingers) taken |= mine == next;
            if (!taken) break;
        }
        fingers[id] = next;
        return next;
    }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
Window::~Window() = default;

// Returns null and fills `error` on failure. Once `impl` exists, an early return releases through
// its destructor whatever was already made.
std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    // Touches arrive as touches only, so one finger never counts twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // These attributes must be set before the window is created, as SDL uses them for the window
    // and its context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    settings.width, settings.height, flags);
    if (!impl->window) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // Pacing is ours, to the target frame rate; vsync would only add latency on top.
    SDL_GL_SetSwapInterval(0);
    auto window = std::unique_ptr<Window>(new Window(std::move(impl)));
    // Fills in the screen size now, without waiting for a size event.
    window->UpdateScreen();
    return window;
}

// The sink must not be empty, since PollEvents calls it unchecked.
void Window::SetEventSink(std::function<void(const InputEvent&)> sink) {
    impl_->sink = std::move(sink);
}

// Returns false once a close or quit has been seen, and on every later call, as `closed` is not
// reset. The rest of the queue is still delivered first.
bool Window::PollEvents() {
    SDL_Event e;
    auto send = [&](InputEvent::Kind kind, int finger, Vec2 at) {
        InputEvent event{kind};
        event.fingerId = finger;
        event.position = at;
        impl_->sink(event);
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                impl_->closed = true;
                break;
            case SDL_WINDOWEVENT:
                // Done inside the loop so that pointer events later in the same batch are
                // converted with the new size.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreen();
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) impl_->closed = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                // Moves are sent only while this is set, and an up only after a down, so the mouse
                // acts as a finger with id -1 that exists while the button is held.
                impl_->mouseHeld = true;
                send(InputEvent::Kind::PointerDown, -1,
                     impl_->FromWindow(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !impl_->mouseHeld) break;
                send(InputEvent::Kind::PointerMove, -1,
                     impl_->FromWindow(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                    !impl_->mouseHeld)
                    break;
                impl_->mouseHeld = false;
                send(InputEvent::Kind::PointerUp, -1,
                     impl_->FromWindow(float(e.button.x), float(e.button.y)));
                break;
            case SDL_FINGERDOWN:
                // SDL gives touch positions as fractions of the window, so they skip FromWindow.
                send(InputEvent::Kind::PointerDown, impl_->FingerId(e.tfinger.fingerId, true),
                     Impl::FromUnit(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                if (int id = impl_->FingerId(e.tfinger.fingerId, false); id >= 0)
                    send(InputEvent::Kind::PointerMove, id, Impl::FromUnit(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (int id = impl_->FingerId(e.tfinger.fingerId, false); id >= 0) {
                    send(InputEvent::Kind::PointerUp, id, Impl::FromUnit(e.tfinger.x, e.tfinger.y));
                    // Erased after the up is sent, which frees the small id for the next finger.
                    impl_->fingers.erase(e.tfinger.fingerId);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Dropping auto-repeat gives one KeyDown for a key held down.
                if (e.key.repeat) break;
                if (auto key = KeyOf(e.key.keysym.scancode)) {
                    InputEvent event{e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown
                                                           : InputEvent::Kind::KeyUp};
                    event.key = *key;
                    impl_->sink(event);
                }
                break;
            default:
                break;
        }
    }
    return !impl_->closed;
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(impl_->window);
}

// Asks for the drawable's real pixels, which can outnumber the window's own units on a high-DPI
// display.
int Window::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int Window::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

// Scales by the tighter side, so neither result falls below the reference size. With a reference
// of 1000 x 2000, a 500 x 1500 drawable has scale min(0.5, 0.75) = 0.5 and gives 1000 x 3000. The
// floor of 1 keeps the scale above zero.
void Window::ScreenSizeFor(int pw, int ph, int& sw, int& sh) {
    pw = std::max(pw, 1);
    ph = std::max(ph, 1);
    float scale = std::min(float(pw) / Canvas::kReferenceSize.x, float(ph) / Canvas::kReferenceSize.y);
    sw = int(std::lround(float(pw) / scale));
    sh = int(std::lround(float(ph) / scale));
}

void Window::UpdateScreen() const {
    // The last two arguments are references, so this writes the global screen size directly.
    ScreenSizeFor(pixelWidth(), pixelHeight(), Screen::width, Screen::height);
}

}  // namespace wy
