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
            index = count++;
            if ((index & kChunkMask) == 0)
                chunks.push_back(std::make_unique<Entry[]>(kChunkSize));
        }
        Entry& e = entry(index);
        e.serial = newSlotSerial();
        return {index, e.serial};
    }

    // The live entry an id names, or null.
    T* find(uint32_t index, uint32_t serial) const {
        if (serial == 0 || index >= count)
            return nullptr;
        Entry& e = entry(index);
        return e.serial == serial ? &e.value : nullptr;
    }
    T* find(Id id) const { return find(id.index, id.serial); }

    T& at(uint32_t index) { return entry(index).value; }
    bool isLive(uint32_t index) const { return entry(index).serial != 0; }
    uint32_t serialAt(uint32_t index) const { return entry(index).serial; }

    // Ends the entry; its id names nothing from now on.
    void release(uint32_t index) {
        entry(index).serial = 0;
        freeSlots.push_back(index);
    }

    uint32_t size() const { return count; }

    // Calls `f(index, value)` for every live entry.
    template <class F>
    void forEachLive(F&& f) {
        for (uint32_t i = 0; i < count; ++i)
            if (entry(i).serial != 0)
                f(i, entry(i).value);
    }

private:
    struct Entry {
        T value{};
        uint32_t serial = 0;
    };
    // Entries live in chunks that never move, so they stay put as the table grows and
    // neighbours share cache lines as the frame walks them.
    static constexpr uint32_t kChunkBits = 6;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr uint32_t kChunkMask = kChunkSize - 1;

    Entry& entry(uint32_t index) const { return chunks[index >> kChunkBits][index & kChunkMask]; }

    std::vector<std::unique_ptr<Entry[]>> chunks;
    std::vector<uint32_t> freeSlots;
    uint32_t count = 0;
};

}  // namespace gs
