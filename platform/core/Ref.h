#pragma once
#include <concepts>
#include <cstddef>

#include "platform/core/Object.h"

namespace wy {

namespace detail {
// While a component type's registration is audited, every reference made notes where it lives, so
// a reference field left out of the registration is found.
struct RefCensus {
    virtual void Note(const void* reference) = 0;

protected:
    ~RefCensus() = default;
};
inline thread_local RefCensus* refCensus = nullptr;
}  // namespace detail

// A stored reference to a scene object, transform or component. It tests false once its target is
// destroyed, so "missing or destroyed" is one check and no pointer can dangle.
template <class T>
class Ref {
public:
    Ref() {
        if (detail::refCensus) detail::refCensus->Note(this);
    }
    Ref(std::nullptr_t) : Ref() {}
    Ref(T* target) : ptr_(target) {
        if (target) handle_ = static_cast<const Object*>(target)->handle();
    }
    template <class U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return HandleTable::Alive(handle_) ? ptr_ : nullptr; }
    explicit operator bool() const { return HandleTable::Alive(handle_); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    void reset() { *this = Ref(); }
    Handle handle() const { return handle_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

private:
    T* ptr_ = nullptr;
    Handle handle_;
};

}  // namespace wy
