#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace wy::physics {

// Objects of one type side by side in blocks, so Bullet's passes over thousands of them read memory in
// order rather than wherever each allocation landed. A freed slot is the next one handed out.
template <class T>
class BlockPool {
public:
    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // Gives the object back to its pool when the owner lets go.
    struct Delete {
        BlockPool* pool = nullptr;
        void operator()(T* object) const { pool->Free(object); }
    };
    using Owned = std::unique_ptr<T, Delete>;

    template <class... Args>
    Owned Make(Args&&... args) {
        Slot* slot = Take();
        try {
            return Owned(new (slot->bytes) T(std::forward<Args>(args)...), Delete{this});
        } catch (...) {
            free_.push_back(slot);
            throw;
        }
    }

    void Free(T* object) {
        object->~T();
        free_.push_back(reinterpret_cast<Slot*>(object));
    }

private:
    static constexpr size_t kPerBlock = 256;
    struct alignas(alignof(T) > 16 ? alignof(T) : 16) Slot {
        unsigned char bytes[sizeof(T)];
    };

    Slot* Take() {
        if (!free_.empty()) {
            Slot* slot = free_.back();
            free_.pop_back();
            return slot;
        }
        if (blocks_.empty() || usedInLast_ == kPerBlock) {
            blocks_.push_back(std::make_unique<Slot[]>(kPerBlock));
            usedInLast_ = 0;
        }
        return &blocks_.back()[usedInLast_++];
    }

    std::vector<std::unique_ptr<Slot[]>> blocks_;
    size_t usedInLast_ = 0;
    std::vector<Slot*> free_;
};

}  // namespace wy::physics
