#pragma once
#include <cstdint>

namespace wy {

// Game time of the running scene. Inside FixedUpdate and physics events deltaTime() is the fixed step.
class Time {
public:
    static float deltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    static float unscaledDeltaTime() { return deltaTime_; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }
    static double time() { return time_; }
    static float timeSinceLevelLoad() { return float(time_); }
    static int64_t frameCount() { return frameCount_; }
    static bool inFixedStep() { return inFixedStep_; }

    // Driven by the scene's frame loop only.
    static void Reset();
    static void BeginFrame(float dt);
    static void SetInFixedStep(bool inStep) { inFixedStep_ = inStep; }
    static void SetFixedDeltaTime(float dt) { fixedDeltaTime_ = dt; }

private:
    static inline float deltaTime_ = 0.f;
    static inline float fixedDeltaTime_ = 0.02f;
    static inline double time_ = 0.0;
    static inline int64_t frameCount_ = 0;
    static inline bool inFixedStep_ = false;
};

// The frame rate the windowed loop paces to; headless ignores it.
class Application {
public:
    static inline int targetFrameRate = 60;
    static inline bool isHeadless = true;
};

}  // namespace wy
