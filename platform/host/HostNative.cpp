/*
 * Drives frames on the calling thread until the callback returns false, sleeping out what is left
 * of each frame's period.
 */
#include <chrono>
#include <thread>

#include "platform/core/Time.h"
#include "platform/host/Host.h"

namespace wy::host {

void SavesWritten() {}

void RunFrameLoop(std::function<bool()> frame) {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        auto start = Clock::now();
        if (!frame()) return;
        // A rate of zero or less falls back to 60.
        int rate = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate)));
    }
}

}  // namespace wy::host
