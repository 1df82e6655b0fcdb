#pragma once
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/render/MaterialSlot.h"
#include "platform/render/ParticleTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/ExecutionOrder.h"

namespace wy {

// CPU particles, simulated in its own Update with wy::Random; the renderer draws `particles()` as
// camera-facing squares of `size`, tinted by `color` times the material.
class ParticleSystem : public Component {
public:
    // Seconds of one cycle; a looping system starts the next cycle, bursts included.
    float duration = 5.f;
    bool loop = true;
    bool playOnAwake = true;
    float startDelay = 0.f;
    float simulationSpeed = 1.f;
    ParticleSpace simulationSpace = ParticleSpace::Local;
    int maxParticles = 1000;

    FloatRange startLifetime{5.f};
    FloatRange startSpeed{5.f};
    FloatRange startSize{1.f};
    ColorRange startColor;
    // Multipliers reached at the end of each particle's life, blended in linearly.
    float endSizeScale = 1.f;
    Color endColorTint;
    // Times the world's gravity, 9.81 m/s^2 down.
    float gravityModifier = 0.f;

    float rateOverTime = 10.f;  // particles per second of the cycle
    std::vector<ParticleBurst> bursts;

    // Sphere: from inside the radius, outwards. Cone: from a disc of the radius along +Z, spread by the
    // angle. Box: from inside the box, along +Z.
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 1.f;
    float shapeAngle = 25.f;  // degrees
    Vec3 shapeBox{1.f};
    MaterialSlot material;

    static constexpr float kGravity = 9.81f;

    // Child systems follow when `withChildren`. Play resumes a paused system and restarts a stopped one.
    void Play(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Emits now, playing or not.
    void Emit(int count);
    // Runs the simulation by `seconds` as if that much game time had passed (before simulationSpeed).
    void Simulate(float seconds);

    // Playing: started and not stopped or paused; a finished non-looping system stops once its last
    // particle dies.
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
    bool isEmitting() const { return isPlaying() && emitting_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    float time() const { return float(time_); }  // into the current cycle
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Where particle positions are: identity in world space, else the transform's matrix.
    Mat4 simulationToWorld() const;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    WY_COMPONENT(ParticleSystem, order::kParticleSystem, duration, loop, playOnAwake, startDelay,
                 simulationSpeed, simulationSpace, maxParticles, startLifetime, startSpeed, startSize,
                 startColor, endSizeScale, endColorTint, gravityModifier, rateOverTime, bursts, shape,
                 shapeRadius, shapeAngle, shapeBox, material)

private:
    template <class F>
    void ForSelfAndChildren(bool withChildren, F&& call);
    void PlaySelf();
    void StopSelf(ParticleStopBehavior behavior);
    void Step(float dt);
    void AgeParticles(float dt);
    void EmitBetween(double from, double to);
    void Spawn();
    float cycleLength() const;

    std::vector<Particle> particles_;
    bool playing_ = false;  // started, and neither stopped nor finished
    bool paused_ = false;
    bool emitting_ = false;
    double time_ = 0.0;
    double delayLeft_ = 0.0;
    double rateCarry_ = 0.0;  // fraction of a particle owed by the emission rate
};

}  // namespace wy
