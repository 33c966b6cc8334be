/*
 * Runs each clearing action and logs a line when it reports success.
 */
#include "services/CacheClear.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "services/FileHelper.h"
#include "services/PrefKeys.h"

namespace gs {

// A cache file that is already absent counts as deleted, so the line also appears when there was
// nothing to clear.
void CacheClear::ClearCachesLevelData() {
    if (FileHelper::DeleteRemoteConfigCacheFile())
        log::info("清除缓存远程配置数据成功!!");
}

void CacheClear::ClearPref() {
    if (service<Device>().store().deleteAll())
        log::info("清除缓存数据成功!!");
}

void CacheClear::ClearLevelPref() {
    if (service<Device>().store().deleteKey(PrefKeys::currentLevelCache))
        log::info("清除关卡缓存数据成功!!");
}

}  // namespace gs
