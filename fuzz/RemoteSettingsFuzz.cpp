// The remote settings file on any bytes: lookups give the file's booleans or the default.

#include "fuzz/FuzzSupport.h"
#include "platform/core/Context.h"
#include "platform/device/Device.h"
#include "platform/device/RemoteSettings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gs::fuzz::startEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gs;
    Device& device = service<Device>();
    if (!device.files().writeText("remote_settings.json", fuzz::textOf(data, size)))
        std::abort();
    RemoteSettings settings(device.files(), device.http(), {});
    settings.start();
    for (const char* key : {"ads", "banner", "", "a"}) {
        const bool on = settings.getBool(key, true), off = settings.getBool(key, false);
        // A key the file does not hold as a boolean gives whichever default is asked for.
        if (on != off && (!on || off))
            std::abort();
    }
    return 0;
}
