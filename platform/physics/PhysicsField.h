#pragma once
#include <atomic>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/content/FieldTraits.h"

namespace wy {

namespace physics {
// Writes to any physics field, anywhere: a step that sees the same count as the last one knows no
// field changed, so it need not compare every collider and body against what it last applied.
inline std::atomic<uint64_t> fieldWrites{0};
}  // namespace physics

// A rigidbody or collider field the physics world reads each step. It reads and assigns as a plain T;
// assigning counts as a write. Change a part of it by assigning the whole (`size = Vec3(...)`).
template <class T>
class PhysicsField {
public:
    PhysicsField() = default;
    PhysicsField(const T& value) : value_(value) {}  // NOLINT: reads and writes as a T
    PhysicsField(const PhysicsField&) = default;
    PhysicsField& operator=(const PhysicsField& other) { return *this = other.value_; }
    PhysicsField& operator=(const T& value) {
        value_ = value;
        physics::fieldWrites.fetch_add(1, std::memory_order_relaxed);
        return *this;
    }

    operator const T&() const { return value_; }  // NOLINT: reads as a T
    const T& get() const { return value_; }

    friend bool operator==(const PhysicsField& a, const PhysicsField& b) { return a.value_ == b.value_; }
    friend bool operator==(const PhysicsField& a, const T& b) { return a.value_ == b; }

private:
    T value_{};
};

template <class T>
struct FieldTraits<PhysicsField<T>> {
    static std::string Kind() { return FieldTraits<T>::Kind(); }
    static bool Read(const nlohmann::json& j, PhysicsField<T>& out, const ResolveContext& context,
                     FieldError& error) {
        T value = out.get();
        if (!FieldTraits<T>::Read(j, value, context, error)) return false;
        out = value;
        return true;
    }
    static nlohmann::json Write(const PhysicsField<T>& value) { return FieldTraits<T>::Write(value.get()); }
};

}  // namespace wy
