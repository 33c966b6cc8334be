#pragma once

// The device facilities of one run, built around one data folder: settings store, files, HTTP,
// device facts, URL opening, remote settings, analytics and notifications. The host makes one
// from its options and hands it to the engine; game services reach it as the engine's service.

#include "platform/device/Analytics.h"
#include "platform/device/DeviceFacts.h"
#include "platform/device/Files.h"
#include "platform/device/HttpClient.h"
#include "platform/device/KeyValueStore.h"
#include "platform/device/LocalNotifications.h"
#include "platform/device/RemoteSettings.h"
#include "platform/device/UrlOpener.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace gs {

class Device {
public:
    struct Options {
        std::filesystem::path dataFolder;  // empty: the platform's per-user data folder
        std::string remoteSettingsUrl;     // empty: remote settings come from the file only
        HttpClient::Settings http;
        // Headless runs record URLs instead of opening them; unset: decided by the session.
        std::optional<UrlOpener::Mode> urlMode;
        // Unset: what this machine reports.
        std::optional<DeviceFacts> facts;
    };

    static constexpr const char* storeFile = "prefs.db";

    explicit Device(Options options);
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::filesystem::path& dataFolder() const { return fileAccess.root(); }
    Files& files() { return fileAccess; }
    KeyValueStore& store() { return settingsStore; }
    HttpClient& http() { return httpClient; }
    DeviceFacts& facts() { return deviceFacts; }
    UrlOpener& urls() { return urlOpener; }
    RemoteSettings& remoteSettings() { return remote; }
    Analytics& analytics() { return analyticsService; }
    LocalNotifications& notifications() { return localNotifications; }

    // Once a frame: advances HTTP transfers (and what waits on them), reaps URL openers and
    // passes on what the settings store's writer met.
    void update();

private:
    Files fileAccess;
    KeyValueStore settingsStore;
    HttpClient httpClient;
    DeviceFacts deviceFacts;
    UrlOpener urlOpener;
    RemoteSettings remote;
    Analytics analyticsService;
    LocalNotifications localNotifications;
};

}  // namespace gs
