#pragma once
#include <string>

#include "platform/content/FieldTraits.h"
#include "platform/core/Math.h"

namespace wy {

// A value picked uniformly between min and max each time a particle is born.
struct FloatRange {
    float min = 0.f;
    float max = 0.f;
    FloatRange() = default;
    FloatRange(float value) : min(value), max(value) {}
    FloatRange(float lo, float hi) : min(lo), max(hi) {}
    float Pick() const;  // uses wy::Random only when min != max
    bool operator==(const FloatRange&) const = default;
};

// A whole number picked uniformly in [min, max], both included.
struct IntRange {
    int min = 0;
    int max = 0;
    IntRange() = default;
    IntRange(int value) : min(value), max(value) {}
    IntRange(int lo, int hi) : min(lo), max(hi) {}
    int Pick() const;
    bool operator==(const IntRange&) const = default;
};

// A colour picked between two, each channel by one shared fraction.
struct ColorRange {
    Color min;
    Color max;
    ColorRange() = default;
    ColorRange(Color value) : min(value), max(value) {}
    ColorRange(Color lo, Color hi) : min(lo), max(hi) {}
    Color Pick() const;
    bool operator==(const ColorRange&) const = default;
};

// `count` particles at `time` seconds into each cycle of the system, `cycles` times, `interval` apart.
struct ParticleBurst {
    float time = 0.f;
    IntRange count{10};
    int cycles = 1;
    float interval = 0.01f;
    bool operator==(const ParticleBurst&) const = default;
};

enum class ParticleShape { Sphere, Cone, Box };
WY_ENUM(ParticleShape, Sphere, Cone, Box)

// Local: particles move with the system's transform. World: they stay where they were born.
enum class ParticleSpace { Local, World };
WY_ENUM(ParticleSpace, Local, World)

enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

// One live particle, in the system's simulation space.
struct Particle {
    Vec3 position{0.f};
    Vec3 velocity{0.f};
    Color startColor;
    Color color;  // now, after the over-lifetime tint
    float startSize = 1.f;
    float size = 1.f;  // now, after the over-lifetime scale
    float age = 0.f;
    float lifetime = 1.f;
    float normalizedAge() const { return lifetime > 0.f ? age / lifetime : 1.f; }
};

// A number or [min, max].
template <>
struct FieldTraits<FloatRange> {
    static std::string Kind() { return "FloatRange"; }
    static bool Read(const nlohmann::json& j, FloatRange& out, const ResolveContext& context,
                     FieldError& error);
    static nlohmann::json Write(const FloatRange& r);
};

// A whole number or [min, max].
template <>
struct FieldTraits<IntRange> {
    static std::string Kind() { return "IntRange"; }
    static bool Read(const nlohmann::json& j, IntRange& out, const ResolveContext& context,
                     FieldError& error);
    static nlohmann::json Write(const IntRange& r);
};

// A colour, or a list of two colours.
template <>
struct FieldTraits<ColorRange> {
    static std::string Kind() { return "ColorRange"; }
    static bool Read(const nlohmann::json& j, ColorRange& out, const ResolveContext& context,
                     FieldError& error);
    static nlohmann::json Write(const ColorRange& r);
};

// {"time": 0, "count": 10 or [min, max], "cycles": 1, "interval": 0.01}; only "count" is required.
template <>
struct FieldTraits<ParticleBurst> {
    static std::string Kind() { return "ParticleBurst"; }
    static bool Read(const nlohmann::json& j, ParticleBurst& out, const ResolveContext& context,
                     FieldError& error);
    static nlohmann::json Write(const ParticleBurst& b);
};

}  // namespace wy
