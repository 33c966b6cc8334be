/*
 * Builds the device services of one run on a shared data folder and HTTP client, then advances
 * them each frame.
 */
#include "platform/device/Device.h"

namespace gs {

namespace {

std::filesystem::path folderOf(const Device::Options& o) {
    return o.dataFolder.empty() ? Files::platformDataFolder() : o.dataFolder;
}

}  // namespace

// Members initialise in the order the class declares them, so fileAccess must stay ahead of its
// users.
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

void Device::update() {
    httpClient.poll();
    urlOpener.reap();
    settingsStore.update();
}

}  // namespace gs
