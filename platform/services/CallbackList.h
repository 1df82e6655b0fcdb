#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace wy {

// An SDK's event hook: callbacks added by id and run in the order added.
template <class... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    int Add(Callback callback) {
        if (!callback) return 0;
        int id = nextId_++;
        entries_.push_back({id, std::move(callback)});
        return id;
    }
    void Remove(int id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }

    // Runs a snapshot, so a callback may add or remove callbacks.
    void Invoke(Args... args) const {
        std::vector<Entry> snapshot = entries_;
        for (auto& e : snapshot) e.callback(args...);
    }

private:
    struct Entry {
        int id;
        Callback callback;
    };
    std::vector<Entry> entries_;
    int nextId_ = 1;
};

}  // namespace wy
