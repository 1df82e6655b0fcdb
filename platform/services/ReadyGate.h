#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace wy {

// A stand-in SDK's "call now, or queue until ready": callbacks given before it opens wait, in order,
// and run when it opens; callbacks given after run at once.
class ReadyGate {
public:
    bool ready() const { return ready_; }

    void RunWhenReady(std::function<void()> callback) {
        if (!callback) return;
        if (ready_)
            callback();
        else
            pending_.push_back(std::move(callback));
    }

    // Opens and runs what waited; a callback given while they run runs at once.
    void Open() {
        ready_ = true;
        auto batch = std::move(pending_);
        pending_.clear();
        for (auto& callback : batch) callback();
    }

private:
    bool ready_ = false;
    std::vector<std::function<void()>> pending_;
};

}  // namespace wy
