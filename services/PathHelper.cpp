/*
 * Asks the installed device for its data folder on every call.
 */
#include "services/PathHelper.h"

#include "platform/core/Context.h"
#include "platform/device/Device.h"

namespace gs {

const std::filesystem::path& PathHelper::CACHE_ROOT_DIRECTORY() {
    return service<Device>().dataFolder();
}

}  // namespace gs
