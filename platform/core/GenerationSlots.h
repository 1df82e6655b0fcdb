#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Assert.h"

namespace wy {

// The engine's one handle scheme: a slot index and the generation it was handed out at. A freed
// slot's generation moves on, so every handle to what was there stops resolving, and the slot is
// reused. Index 0 is never handed out, so a zero handle means "nothing". Scene objects and tween
// managers are registered here; tweens keep the same rule inside their manager's own slots.
template <class T>
class GenerationSlots {
public:
    struct Id {
        uint32_t index = 0;
        uint32_t generation = 0;
    };

    Id Acquire(T* value) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = uint32_t(slots_.size());
            slots_.push_back({});
        }
        WY_ASSERT(slots_[index].value == nullptr, "a handle slot was handed out while still in use");
        slots_[index].value = value;
        ++live_;
        return {index, slots_[index].generation};
    }

    void Release(Id id) {
        WY_ASSERT(Alive(id), "a handle was released twice or after its slot was reused");
        Slot& slot = slots_[id.index];
        slot.value = nullptr;
        ++slot.generation;
        free_.push_back(id.index);
        --live_;
    }

    bool Alive(Id id) const {
        return id.index != 0 && id.index < slots_.size() && slots_[id.index].generation == id.generation;
    }
    T* Resolve(Id id) const { return Alive(id) ? slots_[id.index].value : nullptr; }
    uint32_t LiveCount() const { return live_; }

private:
    struct Slot {
        T* value = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_{Slot{}};  // slot 0 stays empty
    std::vector<uint32_t> free_;
    uint32_t live_ = 0;
};

}  // namespace wy
