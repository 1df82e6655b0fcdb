#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"

namespace wy {

// Components that are enabled on active objects, in the order they were enabled. They join in
// OnEnable and leave in OnDisable, so a walker sees exactly what is live. Joining and leaving cost the
// same however many there are (a level of thousands comes and goes at once): a leaver leaves a hole,
// closed up in order the next time the list is read.
template <class T>
class LiveList {
public:
    void Add(T* item) {
        auto [at, added] = slots_.try_emplace(Key(item->handle()), items_.size());
        if (added) items_.push_back(item);
    }
    void Remove(const T* item) {
        auto at = slots_.find(Key(item->handle()));
        if (at == slots_.end()) return;
        items_[at->second] = Ref<T>();
        slots_.erase(at);
        ++holes_;
    }
    const std::vector<Ref<T>>& items() const {
        if (holes_) Close();
        return items_;
    }

private:
    static uint64_t Key(Handle h) { return uint64_t(h.generation) << 32 | h.index; }

    void Close() const {
        size_t kept = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (!slots_.contains(Key(items_[i].handle()))) continue;
            slots_[Key(items_[i].handle())] = kept;
            items_[kept++] = items_[i];
        }
        items_.resize(kept);
        holes_ = 0;
    }

    mutable std::vector<Ref<T>> items_;
    mutable std::unordered_map<uint64_t, size_t> slots_;
    mutable size_t holes_ = 0;
};

}  // namespace wy
