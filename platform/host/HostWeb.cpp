#include <emscripten.h>

#include <memory>

#include "platform/host/Host.h"

namespace wy::host {
namespace {

void Frame(void* arg) {
    auto& frame = *static_cast<std::function<bool()>*>(arg);
    if (!frame()) emscripten_cancel_main_loop();
}

}  // namespace

// The page's script copies the saves folder to IndexedDB; writes made while a copy runs share the next.
void SavesWritten() {
    EM_ASM({
        if (Module.wySavesWritten) Module.wySavesWritten();
    });
}

void RunFrameLoop(std::function<bool()> frame) {
    // Kept for the page's life: the browser calls it back long after this returns.
    static std::function<bool()> current;
    current = std::move(frame);
    // 0: the browser's own frame rate; true: this call does not return to its caller's frames.
    emscripten_set_main_loop_arg(Frame, &current, 0, true);
}

}  // namespace wy::host
