#pragma once
#include <algorithm>
#include <vector>

#include "platform/core/Ref.h"

namespace wy {

// Components that are enabled on active objects, in the order they were enabled. They join in
// OnEnable and leave in OnDisable, so a walker sees exactly what is live.
template <class T>
class LiveList {
public:
    void Add(T* item) {
        if (std::none_of(items_.begin(), items_.end(),
                         [&](const Ref<T>& r) { return r.handle() == item->handle(); }))
            items_.push_back(item);
    }
    void Remove(const T* item) {
        std::erase_if(items_, [&](const Ref<T>& r) { return !r || r.handle() == item->handle(); });
    }
    const std::vector<Ref<T>>& items() const { return items_; }

private:
    std::vector<Ref<T>> items_;
};

}  // namespace wy
