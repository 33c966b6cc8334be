#include "monetization/AppStoreRate.h"

#include "platform/core/Context.h"
#include "platform/device/Device.h"
#include "services/PrefKeys.h"
#include "services/Util.h"

#include <cstdint>

namespace gs {

namespace {

KeyValueStore& store() {
    return service<Device>().store();
}

}  // namespace

int AppStoreRate::getLastShowTime() {
    return store().getInt(PrefKeys::rateLastShowTime.key, PrefKeys::rateLastShowTime.absent);
}

void AppStoreRate::setLastShowTime() {
    store().setInt(PrefKeys::rateLastShowTime.key, Util::GetCurrentTime());
}

bool AppStoreRate::isTimeValid() {
    // The difference wraps as 32-bit integers do; a stored value far off the clock must not be
    // undefined behaviour.
    auto elapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(Util::GetCurrentTime()) -
                                             static_cast<std::uint32_t>(getLastShowTime()));
    return elapsed > 86399;
}

}  // namespace gs
