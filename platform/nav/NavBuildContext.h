#pragma once
#include <string>
#include <utility>

#include <Recast.h>

namespace wy {

// Recast's build log, which the base context throws away, sent to the game's log under the surface's name.
class NavBuildContext : public rcContext {
public:
    explicit NavBuildContext(std::string owner) : rcContext(true), owner_(std::move(owner)) {
        enableTimer(false);
    }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override;

private:
    std::string owner_;
};

}  // namespace wy
