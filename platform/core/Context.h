#pragma once

// The services of the one running game, reached by their kind. The engine is the context: it
// makes itself the running one for its whole life and offers the services it owns; facilities
// built around it (the UI event system, say) offer themselves for as long as they live.
//
// One rule everywhere: `service<S>()` asks the running engine for S, and asking when no engine
// runs, or for a kind the run does not have, is a fatal error that names the kind. Code that is
// meant to work outside a run as well (teardown, prototypes loaded before the engine starts)
// asks `findService<S>()` and handles the null itself.

#include <cstddef>
#include <string>
#include <typeinfo>
#include <vector>

namespace gs {

class Context;

// Keeps one service offered while it lives. Move-only; the context outliving or dying before
// it are both fine.
class ServiceToken {
public:
    ServiceToken() = default;
    ServiceToken(ServiceToken&& other) noexcept;
    ServiceToken& operator=(ServiceToken&& other) noexcept;
    ~ServiceToken();
    ServiceToken(const ServiceToken&) = delete;
    ServiceToken& operator=(const ServiceToken&) = delete;

    void reset();
    explicit operator bool() const { return owner != nullptr; }

private:
    friend class Context;
    ServiceToken(Context& context, std::size_t slot) : owner(&context), index(slot) {}

    Context* owner = nullptr;
    std::size_t index = 0;
};

class Context {
public:
    // The running context, or a fatal error when none runs.
    static Context& current() {
        if (!runningContext)
            noEngine();
        return *runningContext;
    }
    // The running context, or null.
    static Context* running() { return runningContext; }

    template <class S>
    S& get() {
        if (S* s = find<S>())
            return *s;
        missing(typeid(S));
    }
    template <class S>
    S* find() const {
        const std::size_t i = slotOf<S>;
        return i < slots.size() ? static_cast<S*>(slots[i].service) : nullptr;
    }

    // Makes `service` this run's S until the token goes. A kind is offered once at a time.
    template <class S>
    [[nodiscard]] ServiceToken provide(S& service) {
        return offer(slotOf<S>, &service, typeid(S));
    }

protected:
    // Only one context exists at a time: making a second while one lives is a fatal error, so
    // no code can ever be left holding a context that has gone.
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

private:
    friend class ServiceToken;
    struct Slot {
        void* service = nullptr;
        ServiceToken* token = nullptr;
    };

    static std::size_t nextSlot();
    // Numbered at start-up, before any engine can exist; reading one costs no guard, which
    // matters to the clock, asked for many times a frame.
    template <class S>
    static inline const std::size_t slotOf = nextSlot();

    ServiceToken offer(std::size_t slot, void* service, const std::type_info& kind);
    void withdraw(std::size_t slot);
    [[noreturn]] static void missing(const std::type_info& kind);
    [[noreturn]] static void noEngine();

    static inline Context* runningContext = nullptr;
    std::vector<Slot> slots;
};

template <class S>
S& service() {
    return Context::current().get<S>();
}

template <class S>
S* findService() {
    Context* c = Context::running();
    return c ? c->find<S>() : nullptr;
}

// The readable name of a C++ type, for messages.
std::string typeNameOf(const std::type_info& type);

// Logs the line and stops the process: for broken invariants that no caller can recover from.
[[noreturn]] void fatalError(const std::string& text);

}  // namespace gs
