#pragma once

// Multicast callback. Listeners are member functions bound to an owner, or callables with an
// optional owner; a listener whose owner is gone is skipped. Invocation walks a snapshot, so a
// listener may add or remove listeners (the change applies from the next invocation).

#include "platform/core/Object.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace gs {

template <class... Args>
class Event {
public:
    using Id = uint64_t;

    Event() = default;
    // Copies (of templates) start without listeners: subscriptions belong to live objects.
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    template <class C>
    void add(C* owner, void (C::*method)(Args...)) {
        Listener l;
        l.owner = owner->handle();
        l.hasOwner = true;
        static_assert(sizeof(method) <= sizeof(l.key));
        std::memcpy(l.key.data(), &method, sizeof(method));
        l.keySize = sizeof(method);
        l.call = [owner, method](Args... a) { (owner->*method)(a...); };
        push(std::move(l));
    }

    // Removes every occurrence of the owner's method.
    template <class C>
    void remove(C* owner, void (C::*method)(Args...)) {
        std::array<unsigned char, 16> key{};
        std::memcpy(key.data(), &method, sizeof(method));
        Handle h = owner->handle();
        edit([&](std::vector<Listener>& v) {
            std::erase_if(v, [&](const Listener& l) {
                return l.hasOwner && l.owner == h && l.keySize == sizeof(method) &&
                       std::memcmp(l.key.data(), key.data(), sizeof(method)) == 0;
            });
        });
    }

    Id add(std::function<void(Args...)> fn) {
        Listener l;
        l.call = std::move(fn);
        return push(std::move(l));
    }

    // A callable that stops being called once `owner` is gone.
    Id add(const Object& owner, std::function<void(Args...)> fn) {
        Listener l;
        l.owner = owner.handle();
        l.hasOwner = true;
        l.call = std::move(fn);
        return push(std::move(l));
    }

    void remove(Id id) {
        edit([&](std::vector<Listener>& v) {
            std::erase_if(v, [&](const Listener& l) { return l.id == id; });
        });
    }

    void removeAllOf(const Object& owner) {
        Handle h = owner.handle();
        edit([&](std::vector<Listener>& v) {
            std::erase_if(v, [&](const Listener& l) { return l.hasOwner && l.owner == h; });
        });
    }

    void clear() { listeners.reset(); }

    // True when at least one listener would be called.
    bool hasListeners() const {
        if (!listeners)
            return false;
        for (const Listener& l : *listeners)
            if (alive(l))
                return true;
        return false;
    }

    void invoke(Args... args) const {
        std::shared_ptr<const std::vector<Listener>> snapshot = listeners;
        if (!snapshot)
            return;
        for (const Listener& l : *snapshot)
            if (alive(l))
                l.call(args...);
    }
    void operator()(Args... args) const { invoke(args...); }

private:
    struct Listener {
        Handle owner;
        bool hasOwner = false;
        std::array<unsigned char, 16> key{};
        size_t keySize = 0;
        Id id = 0;
        std::function<void(Args...)> call;
    };

    static bool alive(const Listener& l) { return !l.hasOwner || Object::resolve(l.owner); }

    template <class F>
    void edit(F&& f) {
        if (!listeners)
            return;
        auto next = std::make_shared<std::vector<Listener>>(*listeners);
        std::erase_if(*next, [](const Listener& l) { return !alive(l); });
        f(*next);
        if (next->empty())
            listeners.reset();
        else
            listeners = std::move(next);
    }

    Id push(Listener l) {
        l.id = ++lastId;
        auto next = listeners ? std::make_shared<std::vector<Listener>>(*listeners)
                              : std::make_shared<std::vector<Listener>>();
        std::erase_if(*next, [](const Listener& x) { return !alive(x); });
        next->push_back(std::move(l));
        listeners = std::move(next);
        return lastId;
    }

    std::shared_ptr<const std::vector<Listener>> listeners;
    Id lastId = 0;
};

}  // namespace gs
