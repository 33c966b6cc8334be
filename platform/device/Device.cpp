#include "platform/device/Device.h"

namespace gs {

namespace {

std::unique_ptr<Device>& installed() {
    static std::unique_ptr<Device> device;
    return device;
}

std::filesystem::path folderOf(const Device::Options& o) {
    return o.dataFolder.empty() ? Files::platformDataFolder() : o.dataFolder;
}

}  // namespace

Device::Device(Options o)
    : fileAccess(folderOf(o)),
      settingsStore(fileAccess.root() / storeFile),
      httpClient(o.http),
      deviceFacts(o.facts ? *o.facts : DeviceFacts::detect()),
      urlOpener(o.urlMode ? *o.urlMode : UrlOpener::defaultMode()),
      remote(fileAccess, httpClient, RemoteSettings::Options{.url = o.remoteSettingsUrl}),
      analyticsService(fileAccess) {
    remote.start();
}

Device& Device::current() {
    auto& device = installed();
    if (!device)
        device = std::make_unique<Device>(Options{});
    return *device;
}

void Device::setCurrent(std::unique_ptr<Device> device) {
    installed() = std::move(device);
}

void Device::update() {
    httpClient.poll();
    urlOpener.reap();
}

}  // namespace gs
