// The remote configuration cache (data/remote.data) on any bytes, read the way a run reads it:
// the record comes out of the file or from the defaults, and its lists are never empty.

#include "fuzz/FuzzSupport.h"
#include "platform/core/Context.h"
#include "platform/device/Device.h"
#include "services/PathHelper.h"
#include "services/RemoteConfig.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gs::fuzz::startEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gs;
    if (!service<Device>().files().writeText(PathHelper::CACHE_REMOTE_CONFIG_FILE,
                                             fuzz::textOf(data, size)))
        std::abort();
    RemoteConfig::reset();
    RemoteConfig& config = RemoteConfig::Instance();
    if (config.getLevelOrder().empty() || config.getWithoutBannerDevice().empty())
        std::abort();
    return 0;
}
