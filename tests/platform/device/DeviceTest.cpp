/*
 * Builds an Engine around a Device with its own data folder and checks that settings, preferences
 * and analytics use that folder, then reopens the preferences after the engine is gone.
 */
#include "platform/core/Context.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"

#include "tests/platform/device/TempFolder.h"

#include <gtest/gtest.h>

namespace gs {
namespace {

TEST(DeviceTest, EverythingLivesInTheGivenDataFolder) {
    test::TempFolder folder;
    auto data = folder.path() / "data-dir";
    {
        std::filesystem::create_directories(data);
        Files(data).writeText("remote_settings.json", R"({"ads": false})");
        Device::Options options;
        options.dataFolder = data;
        options.urlMode = UrlOpener::Mode::RecordOnly;
        Engine engine(Engine::Config{.device = std::make_unique<Device>(options)});
        Device& device = service<Device>();
        EXPECT_EQ(device.dataFolder(), data);
        EXPECT_EQ(device.store().file(), data / "prefs.db");
        device.store().setInt("current_level", 2);
        // The default is true, so false can only come from the file written before the device was
        // built.
        EXPECT_FALSE(device.remoteSettings().getBool("ads", true));
        device.analytics().initialize();
        device.analytics().progression(ProgressionStatus::Start, "Level3");
    }
    EXPECT_TRUE(std::filesystem::exists(data / "prefs.db"));
    EXPECT_TRUE(std::filesystem::exists(data / "analytics.jsonl"));
    // A fresh store with default 0 must read the 2 from disk.
    EXPECT_EQ(KeyValueStore(data / "prefs.db").getInt("current_level", 0), 2);
}

}  // namespace
}  // namespace gs
