#pragma once

// Weak, generational handle to an engine object. A `Ref` stays usable while its object
// exists — including the rest of the frame in which the object was destroyed — and turns
// false once the object is really gone.

#include "platform/core/Object.h"

#include <type_traits>

namespace gs {

class RefBase {
public:
    constexpr RefBase() = default;
    explicit RefBase(const Object* o) : h(o ? o->handle() : Handle{}) {}

    Object* object() const { return Object::resolve(h); }
    Handle handle() const { return h; }
    void setObject(const Object* o) { h = o ? o->handle() : Handle{}; }
    void reset() { h = {}; }
    bool operator==(const RefBase& o) const { return h == o.h; }

protected:
    Handle h;
};

template <class T>
class Ref : public RefBase {
public:
    using element_type = T;

    constexpr Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* o) : RefBase(o) {}
    Ref(const T& o) : RefBase(&o) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& o) : RefBase(o.get()) {}

    T* get() const { return static_cast<T*>(object()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return object() != nullptr; }
    bool operator==(const T* o) const { return get() == o; }
    Ref& operator=(const T* o) {
        setObject(o);
        return *this;
    }
};

}  // namespace gs
