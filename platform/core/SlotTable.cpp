/*
 * Hands out serials from an atomic counter, skipping 0 when it wraps.
 */
#include "platform/core/SlotTable.h"

#include <atomic>

namespace gs {

uint32_t newSlotSerial() {
    static std::atomic<uint32_t> next{0};
    uint32_t s = ++next;
    if (s == 0)
        s = ++next;
    return s;
}

}  // namespace gs
