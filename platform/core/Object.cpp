#include "platform/core/Object.h"

#include <cassert>
#include <vector>

namespace wy {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
    std::vector<uint32_t> free;
    uint32_t live = 0;
};

Table& T() {
    static Table table;
    return table;
}

}  // namespace

Handle HandleTable::Acquire(Object* object) {
    Table& t = T();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = uint32_t(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].object = object;
    ++t.live;
    return {index, t.slots[index].generation};
}

void HandleTable::Release(Handle handle) {
    Table& t = T();
    assert(Alive(handle));
    Slot& slot = t.slots[handle.index];
    slot.object = nullptr;
    ++slot.generation;
    t.free.push_back(handle.index);
    --t.live;
}

bool HandleTable::Alive(Handle handle) {
    const Table& t = T();
    return handle.index != 0 && handle.index < t.slots.size() &&
           t.slots[handle.index].generation == handle.generation;
}

Object* HandleTable::Resolve(Handle handle) {
    return Alive(handle) ? T().slots[handle.index].object : nullptr;
}

uint32_t HandleTable::LiveCount() {
    return T().live;
}

}  // namespace wy
