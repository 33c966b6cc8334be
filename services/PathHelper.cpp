#include "services/PathHelper.h"

#include "platform/device/Device.h"

namespace gs {

const std::filesystem::path& PathHelper::CACHE_ROOT_DIRECTORY() {
    return Device::current().dataFolder();
}

}  // namespace gs
