#pragma once

// One listener of the message bus. Unsubscribing finds listeners by identity, so the value
// carries one: the owner and method of a member function, the address of a plain function, or
// a token that all copies of one wrapped callable share. A member listener whose owner is gone
// is no longer alive and the bus skips it instead of calling into freed memory.

#include "platform/core/Object.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace gs {

template <class Sig>
class BusListener;

template <class R, class... Args>
class BusListener<R(Args...)> {
public:
    // The missing listener: subscribing or unsubscribing it does nothing.
    BusListener() = default;
    BusListener(std::nullptr_t) {}

    BusListener(R (*fn)(Args...)) {
        if (!fn)
            return;
        kind = Kind::Function;
        function = fn;
        call = std::make_shared<const std::function<R(Args...)>>(fn);
    }

    template <class C, class M>
    requires std::derived_from<C, Object> && std::derived_from<C, M> BusListener(
        C& target, R (M::*method)(Args...)) {
        if (!method)
            return;
        kind = Kind::Member;
        owner = target.handle();
        static_assert(sizeof(method) <= sizeof(methodKey));
        std::memcpy(methodKey.data(), &method, sizeof(method));
        methodSize = sizeof(method);
        C* self = &target;
        call = std::make_shared<const std::function<R(Args...)>>(
            [self, method](Args... a) -> R { return (self->*method)(std::forward<Args>(a)...); });
    }

    // A callable has no identity of its own; keep the returned value to unsubscribe it.
    template <class F>
    requires std::invocable<F&, Args...>
    static BusListener callable(F fn) {
        BusListener l;
        l.kind = Kind::Callable;
        l.call = std::make_shared<const std::function<R(Args...)>>(std::move(fn));
        return l;
    }

    explicit operator bool() const { return kind != Kind::None; }
    bool alive() const { return kind != Kind::Member || Object::resolve(owner) != nullptr; }

    R operator()(Args... args) const { return (*call)(std::forward<Args>(args)...); }

    bool operator==(const BusListener& o) const {
        if (kind != o.kind)
            return false;
        switch (kind) {
            case Kind::None:
                return true;
            case Kind::Function:
                return function == o.function;
            case Kind::Member:
                return owner == o.owner && methodSize == o.methodSize &&
                       std::memcmp(methodKey.data(), o.methodKey.data(), methodSize) == 0;
            case Kind::Callable:
                return call == o.call;
        }
        return false;
    }

private:
    enum class Kind { None, Function, Member, Callable };

    Kind kind = Kind::None;
    R (*function)(Args...) = nullptr;
    Handle owner;
    std::array<unsigned char, 16> methodKey{};
    size_t methodSize = 0;
    std::shared_ptr<const std::function<R(Args...)>> call;
};

}  // namespace gs
