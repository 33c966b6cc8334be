/*
 * Registers the running engine's services in numbered slots and ties each to the token that keeps
 * it offered. Slot and token point at each other, so whichever changes first must update the
 * other: a moved token rewrites its slot's pointer, a dying token empties the slot, and a dying
 * context clears the tokens. Misuse ends the process through `fatalError`.
 */
#include "platform/core/Context.h"

#include "platform/core/Log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace gs {

ServiceToken::ServiceToken(ServiceToken&& other) noexcept : owner(other.owner), index(other.index) {
    if (owner)
        owner->slots[index].token = this;
    other.owner = nullptr;
}

ServiceToken& ServiceToken::operator=(ServiceToken&& other) noexcept {
    if (this != &other) {
        // Withdraws the service this token held before it takes over the other one.
        reset();
        owner = other.owner;
        index = other.index;
        if (owner)
            owner->slots[index].token = this;
        other.owner = nullptr;
    }
    return *this;
}

ServiceToken::~ServiceToken() {
    reset();
}

void ServiceToken::reset() {
    if (owner)
        owner->withdraw(index);
    // With the owner cleared, a second reset or the destructor does nothing.
    owner = nullptr;
}

Context::Context() {
    if (runningContext)
        fatalError("an engine is already running; a second one cannot start until it is gone");
    runningContext = this;
}

Context::~Context() {
    // Tokens that outlive the engine become empty instead of pointing at it.
    for (Slot& s : slots)
        if (s.token)
            s.token->owner = nullptr;
    runningContext = nullptr;
}

void Context::noEngine() {
    fatalError("no engine is running; engine services exist only while an engine does");
}

std::size_t Context::nextSlot() {
    // One counter serves the whole process, so a kind keeps its number from one context to the
    // next.
    static std::size_t count = 0;
    return count++;
}

ServiceToken Context::offer(std::size_t slot, void* s, const std::type_info& kind) {
    // Tokens hold an index instead of a slot pointer, so they survive this reallocation.
    if (slot >= slots.size())
        slots.resize(slot + 1);
    if (slots[slot].service)
        fatalError("the running engine already has a " + typeNameOf(kind));
    ServiceToken token(*this, slot);
    slots[slot] = {s, &token};
    // The slot follows the token as it moves out of this function.
    return token;
}

void Context::withdraw(std::size_t slot) {
    // The slot is emptied, not erased, because erasing would shift the numbers of other kinds.
    slots[slot] = Slot{};
}

void Context::missing(const std::type_info& kind) {
    fatalError("the running engine has no " + typeNameOf(kind));
}

std::string typeNameOf(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence `free` as the deleter. If it fails,
    // the raw type name is returned.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : type.name();
}

void fatalError(const std::string& text) {
    log::logger().critical("{}", text);
    // Abort runs no destructors, so buffered log text must be written out first.
    log::logger().flush();
    std::abort();
}

}  // namespace gs
