#pragma once

// A multicast callback that an ad network raises from any thread. Listeners are plain callables
// named by the id `add` returns. Removing a listener waits for a call of it that is under way,
// so an object that removes its listeners before it goes is never called afterwards.

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace gs {

template <class... Args>
class AdCallback {
public:
    using Id = std::uint64_t;

    AdCallback() = default;
    // Copies start without listeners: subscriptions belong to live objects.
    AdCallback(const AdCallback&) {}
    AdCallback& operator=(const AdCallback&) { return *this; }

    Id add(std::function<void(Args...)> listener) {
        std::scoped_lock guard(calling, lock);
        listeners.emplace_back(++lastId, std::move(listener));
        return lastId;
    }

    void remove(Id id) {
        std::scoped_lock guard(calling, lock);
        std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
    }

    bool hasListeners() const {
        std::lock_guard guard(lock);
        return !listeners.empty();
    }

    // Raised by one thread at a time; listeners must not add or remove listeners of this
    // callback.
    void invoke(Args... args) const {
        std::lock_guard call(calling);
        std::vector<std::pair<Id, std::function<void(Args...)>>> snapshot;
        {
            std::lock_guard guard(lock);
            snapshot = listeners;
        }
        for (const auto& [id, listener] : snapshot)
            listener(args...);
    }
    void operator()(Args... args) const { invoke(args...); }

private:
    mutable std::mutex calling;
    mutable std::mutex lock;
    std::vector<std::pair<Id, std::function<void(Args...)>>> listeners;
    Id lastId = 0;
};

}  // namespace gs
