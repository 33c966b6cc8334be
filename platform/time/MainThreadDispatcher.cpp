#include "platform/time/MainThreadDispatcher.h"

#include <mutex>

namespace gs {

namespace {

struct Queue {
    std::mutex lock;
    std::vector<std::function<void()>> actions;
};

Queue& queue() {
    static Queue q;
    return q;
}

}  // namespace

void MainThreadDispatcher::post(std::function<void()> action) {
    if (!action)
        return;
    Queue& q = queue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.actions.push_back(std::move(action));
}

void MainThreadDispatcher::onUpdate() {
    {
        Queue& q = queue();
        std::lock_guard<std::mutex> guard(q.lock);
        if (q.actions.empty())
            return;
        batch.swap(q.actions);
    }
    // The lock is not held here: an action may post again, and a poster on another thread
    // never waits for the game's work.
    for (auto& action : batch)
        action();
    batch.clear();
}

}  // namespace gs
