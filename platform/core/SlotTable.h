#pragma once

// Generational slots for the per-run work of the engine's services (routines, timers): an
// entry is named by its index and a serial, so a handle kept after its entry ended (or from an
// earlier run) names nothing instead of whatever reuses the slot. Entries never move, because
// owners link to them, and freed slots are reused, so a running game allocates nothing per
// frame for its work.

#include <cstdint>
#include <memory>
#include <vector>

namespace gs {

// Serials are unique across every table of the process; 0 is never handed out.
uint32_t newSlotSerial();

template <class T>
class SlotTable {
public:
    struct Id {
        uint32_t index = 0;
        uint32_t serial = 0;  // 0: the null id
    };

    // A free entry with a fresh serial; `T` is left as the last user left it.
    Id acquire() {
        uint32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            index = static_cast<uint32_t>(entries.size());
            entries.push_back(std::make_unique<Entry>());
        }
        Entry& e = *entries[index];
        e.serial = newSlotSerial();
        return {index, e.serial};
    }

    // The live entry an id names, or null.
    T* find(uint32_t index, uint32_t serial) const {
        if (serial == 0 || index >= entries.size())
            return nullptr;
        Entry& e = *entries[index];
        return e.serial == serial ? &e.value : nullptr;
    }
    T* find(Id id) const { return find(id.index, id.serial); }

    T& at(uint32_t index) { return entries[index]->value; }
    bool isLive(uint32_t index) const { return entries[index]->serial != 0; }
    uint32_t serialAt(uint32_t index) const { return entries[index]->serial; }

    // Ends the entry; its id names nothing from now on.
    void release(uint32_t index) {
        entries[index]->serial = 0;
        freeSlots.push_back(index);
    }

    uint32_t size() const { return static_cast<uint32_t>(entries.size()); }

    // Calls `f(index, value)` for every live entry.
    template <class F>
    void forEachLive(F&& f) {
        for (uint32_t i = 0; i < entries.size(); ++i)
            if (entries[i]->serial != 0)
                f(i, entries[i]->value);
    }

private:
    struct Entry {
        T value{};
        uint32_t serial = 0;
    };
    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<uint32_t> freeSlots;
};

}  // namespace gs
