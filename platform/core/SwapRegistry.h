#pragma once
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Assert.h"

namespace wy {

// Owns items that come and go in any order: each item keeps its slot in `index`, so removing one moves
// the last item into its place. Order is registration order until the first removal.
template <class T>
class SwapRegistry {
public:
    T& Add(std::unique_ptr<T> item) {
        item->index = items_.size();
        items_.push_back(std::move(item));
        return *items_.back();
    }

    std::unique_ptr<T> Remove(T& item) {
        size_t i = item.index;
        WY_ASSERT(i < items_.size() && items_[i].get() == &item, "a registry item knows its slot");
        if (i + 1 != items_.size()) {
            std::swap(items_[i], items_.back());
            items_[i]->index = i;
        }
        std::unique_ptr<T> out = std::move(items_.back());
        items_.pop_back();
        return out;
    }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T& operator[](size_t i) const { return *items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    void clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<T>> items_;
};

}  // namespace wy
