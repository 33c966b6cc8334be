/*
 * Each call adds one to the count and logs a debug line.
 */
#include "platform/device/LocalNotifications.h"

#include "platform/core/Log.h"

namespace gs {

void LocalNotifications::clearAll() {
    ++clears;
    log::debug("Local notifications cleared");
}

}  // namespace gs
