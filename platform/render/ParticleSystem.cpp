/*
 * Simulates particles on the processor, from birth to death. Update passes the frame time to
 * Simulate, which scales it and hands it to Step. Step ages the living particles first, then walks
 * the emission clock through the start delay and the cycles, and EmitBetween turns each stretch of
 * that clock into Spawn calls. Play, Pause and Stop work by setting flags that Update and Step
 * read later, on this system and, if asked, on the active systems below it.
 */
#include "platform/render/ParticleSystem.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace wy {

namespace {

// The systems on an active object and on its active descendants, in the order GetComponentsInChildren
// lists them, walked in place: playing a puff allocates nothing.
template <class F>
void VisitActive(const GameObject& object, F& visit) {
    if (!object.activeInHierarchy()) return;
    for (auto& c : object.components())
        if (auto* p = dynamic_cast<ParticleSystem*>(c.get())) visit(p);
    for (Transform* child : object.transform()->children()) VisitActive(*child->gameObject(), visit);
}

}  // namespace

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& call) {
    call(this);
    if (!withChildren) return;
    // The walk starts at this system's own object and would meet it a second time, so it is passed
    // over here; other systems on the same object still get the call.
    auto others = [&](ParticleSystem* p) {
        if (p != this) call(p);
    };
    VisitActive(*gameObject(), others);
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem* p) { p->PlaySelf(); });
}

void ParticleSystem::PlaySelf() {
    bool wasPaused = paused_;
    paused_ = false;
    // A paused system carries on where it was, even one that had finished emitting and was waiting
    // for its last particles. One that is unpaused and done emitting starts a new cycle, keeping
    // the particles still alive.
    if (playing_ && (emitting_ || wasPaused)) return;
    playing_ = true;
    emitting_ = true;
    time_ = 0.0;
    delayLeft_ = std::max(startDelay, 0.f);
    rateCarry_ = 0.0;
}

void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem* p) { p->paused_ = true; });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForSelfAndChildren(withChildren, [behavior](ParticleSystem* p) { p->StopSelf(behavior); });
}

void ParticleSystem::StopSelf(ParticleStopBehavior behavior) {
    playing_ = false;
    paused_ = false;
    emitting_ = false;
    // Without the clear, living particles go on ageing, since Step ages them whether or not the
    // system is playing.
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) particles_.clear();
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem* p) { p->particles_.clear(); });
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Simulate(float seconds) {
    // The paused flag is checked in Update, not here, so a direct call advances a paused system
    // too. A negative speed counts as 0 and changes nothing.
    Step(seconds * std::max(simulationSpeed, 0.f));
}

Mat4 ParticleSystem::simulationToWorld() const {
    return simulationSpace == ParticleSpace::World ? Mat4(1.f) : transform()->localToWorldMatrix();
}

void ParticleSystem::OnEnable() {
    RenderWorld::Join(this);
    // Applies at every enable, not just the first.
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    StopSelf(ParticleStopBehavior::StopEmittingAndClear);
    RenderWorld::Leave(this);
}

void ParticleSystem::Update() {
    if (!paused_) Simulate(Time::deltaTime());
}

float ParticleSystem::cycleLength() const {
    constexpr float kShortest = 0.01f;
    // Step needs a cycle above zero: a looping one of length 0 would never use up its remaining
    // time. NaN fails this test as well and gets the floor.
    if (duration >= kShortest) return duration;
    std::string where = transform()->Path();
    Log::ErrorOnce("ParticleSystem duration " + where, "ParticleSystem on \"" + where + "\": duration " +
                                                           std::to_string(duration) +
                                                           " is too short; using 0.01 s");
    return kShortest;
}

void ParticleSystem::Step(float dt) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0.f)) return;
    // Ageing comes before emission, so a particle born in this step keeps age 0 and its birth
    // position until the next one.
    AgeParticles(dt);
    if (playing_ && emitting_) {
        double cycle = cycleLength();
        double remaining = dt;
        while (remaining > 0.0 && emitting_) {
            if (delayLeft_ > 0.0) {
                double wait = std::min(delayLeft_, remaining);
                delayLeft_ -= wait;
                remaining -= wait;
                // Goes back to the loop test, so a delay that uses up the whole step emits
                // nothing, and one that ends midway leaves the rest for emission.
                continue;
            }
            double end = time_ + remaining;
            if (end < cycle) {
                EmitBetween(time_, end);
                time_ = end;
                break;
            }
            // The step crosses the end of the cycle. With a cycle of 5, time_ at 4.9 and 0.3 s to
            // go, this emits for 4.9 to 5; a looping system then emits for 0 to 0.2.
            EmitBetween(time_, cycle);
            remaining = end - cycle;
            if (loop) {
                time_ = 0.0;
            } else {
                time_ = cycle;
                emitting_ = false;
            }
        }
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::AgeParticles(float dt) {
    Vec3 gravity(0.f, -kGravity * gravityModifier, 0.f);
    // Velocities are kept in the simulation space, so for local particles the world's downward
    // pull is turned into the transform's axes.
    if (simulationSpace == ParticleSpace::Local) gravity = transform()->InverseTransformDirection(gravity);
    std::erase_if(particles_, [&](Particle& p) {
        p.age += dt;
        if (p.age >= p.lifetime) return true;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        float t = p.normalizedAge();
        // Size and colour are worked out from the start values each time, so the scaling does not
        // compound: with endSizeScale 0, a quarter of the way through life the size is 0.75 of
        // startSize.
        p.size = p.startSize * math::LerpUnclamped(1.f, endSizeScale, t);
        Color tint = Color::Lerp(Color{}, endColorTint, t);
        p.color = {p.startColor.r * tint.r, p.startColor.g * tint.g, p.startColor.b * tint.b,
                   p.startColor.a * tint.a};
        return false;
    });
}

void ParticleSystem::EmitBetween(double from, double to) {
    // The fraction carries over between steps. At 10 per second and steps of 0.016 s, each adds
    // 0.16; the seventh reaches 1.12, spawns one and keeps 0.12.
    rateCarry_ += std::max(rateOverTime, 0.f) * (to - from);
    double whole = std::floor(rateCarry_);
    rateCarry_ -= whole;
    for (int i = 0; i < int(whole); ++i) Spawn();
    for (const ParticleBurst& burst : bursts)
        for (int c = 0; c < burst.cycles; ++c) {
            double at = double(burst.time) + double(c) * double(burst.interval);
            // The start is included and the end is not, so a burst on the border of two steps
            // fires once. Repeats that fall at or after the end of the cycle are lost.
            if (at < from || at >= to) continue;
            int count = burst.count.Pick();
            for (int i = 0; i < count; ++i) Spawn();
        }
}

void ParticleSystem::Spawn() {
    // At the cap the new particle is dropped; no older one makes room for it.
    if (particleCount() >= maxParticles) return;
    Vec3 position(0.f), direction(0.f, 0.f, 1.f);
    switch (shape) {
        case ParticleShape::Sphere: {
            position = Random::insideUnitSphere() * shapeRadius;
            float length = glm::length(position);
            // Too near the centre there is no usable outward direction, and dividing would blow
            // up, so a random one is taken.
            direction = length > 1e-6f ? position / length : Random::onUnitSphere();
            break;
        }
        case ParticleShape::Cone: {
            Vec2 disc = Random::insideUnitCircle();
            // Capped at 89 degrees because the tangent runs off towards 90. The same disc point
            // sets position and direction, so the centre goes straight ahead and the rim leans by
            // the full angle.
            float spread = std::tan(glm::radians(std::clamp(shapeAngle, 0.f, 89.f)));
            position = Vec3(disc * shapeRadius, 0.f);
            direction = glm::normalize(Vec3(disc * spread, 1.f));
            break;
        }
        case ParticleShape::Box:
            position =
                Vec3(Random::Range(-0.5f, 0.5f), Random::Range(-0.5f, 0.5f), Random::Range(-0.5f, 0.5f)) *
                shapeBox;
            break;
    }
    Particle p;
    p.lifetime = startLifetime.Pick();
    float speed = startSpeed.Pick();
    p.startSize = p.size = startSize.Pick();
    p.startColor = p.color = startColor.Pick();
    // World particles are converted once, at birth, and so do not follow the transform later.
    // Local ones stay as they are and rely on simulationToWorld.
    if (simulationSpace == ParticleSpace::World) {
        position = transform()->TransformPoint(position);
        direction = transform()->TransformDirection(direction);
    }
    p.position = position;
    p.velocity = direction * speed;
    particles_.push_back(p);
}

}  // namespace wy
