/*
 * Gives every live object a slot in one table and turns handles back into pointers. Constructors
 * take a slot, the destructor frees it, and resolve compares generations before returning the
 * pointer.
 */
#include "platform/core/Object.h"

#include <vector>

namespace gs {

namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Main-thread only, like the rest of the object model.
struct HandleTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty: it is the null handle
    std::vector<uint32_t> freeSlots;
    size_t live = 0;

    Handle allocate(Object* o) {
        uint32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            index = static_cast<uint32_t>(slots.size());
            slots.push_back({});
        }
        slots[index].object = o;
        ++live;
        return {index, slots[index].generation};
    }

    void release(Handle h) {
        Slot& s = slots[h.index];
        s.object = nullptr;
        // Outdates the handles already given out: slot 5 freed at generation 1 is reused at 2, so
        // handle {5, 1} resolves to null.
        ++s.generation;
        freeSlots.push_back(h.index);
        --live;
    }
};

HandleTable& table() {
    static HandleTable t;
    return t;
}

}  // namespace

Object::Object() : self(table().allocate(this)) {}
// The source's handle is not copied, or both destructors would release the same slot.
Object::Object(const Object&) : self(table().allocate(this)) {}
Object::~Object() {
    table().release(self);
}

Object* Object::resolve(Handle h) {
    auto& t = table();
    if (h.index == 0 || h.index >= t.slots.size())
        return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

size_t Object::liveCount() {
    return table().live;
}

}  // namespace gs
