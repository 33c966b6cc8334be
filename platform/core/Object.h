#pragma once

// Base of everything a `Ref` can point at. Each object owns a slot in one process-wide handle
// table; the slot's generation changes when the object is really gone, so a stale handle
// resolves to null instead of dangling.

#include <cstddef>
#include <cstdint>

namespace gs {

struct Handle {
    uint32_t index = 0;  // 0 is the null handle
    uint32_t generation = 0;
    constexpr bool operator==(const Handle&) const = default;
    constexpr explicit operator bool() const { return index != 0; }
};

class Object {
public:
    Object();
    // A copy is a new object with a handle of its own.
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    Handle handle() const { return self; }
    static Object* resolve(Handle h);
    // Number of objects alive in the process; tests use it to prove nothing leaks.
    static size_t liveCount();

private:
    Handle self;
};

}  // namespace gs
