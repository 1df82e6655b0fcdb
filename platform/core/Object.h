#pragma once
#include <cstdint>

namespace wy {

class Object;

// A slot index plus the generation it was handed out at; index 0 is "nothing".
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
};

// Every scene object and component has a handle; a destroyed one's handle never resolves again.
class HandleTable {
public:
    static Handle Acquire(Object* object);
    static void Release(Handle handle);
    static bool Alive(Handle handle);
    static Object* Resolve(Handle handle);
    static uint32_t LiveCount();
};

class Object {
public:
    Object() : handle_(HandleTable::Acquire(this)) {}
    virtual ~Object() { HandleTable::Release(handle_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return handle_; }

private:
    Handle handle_;
};

}  // namespace wy
