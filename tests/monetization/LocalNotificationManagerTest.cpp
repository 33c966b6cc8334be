/*
 * Checks when the notification manager clears the device's notifications, using the device's own
 * count of clear calls as the only evidence. Each test stores the setting first and creates the
 * manager afterwards, because creation already acts on the stored value. From there the tests
 * change focus, change the setting, or build the component by name through the registry.
 */
#include "monetization/LocalNotificationManager.h"
#include "platform/core/Context.h"

#include "monetization/MonetizationComponents.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/data/ComponentRegistry.h"
#include "services/PrefKeys.h"
#include "tests/services/ServicesFixture.h"

#include <optional>
#include <vector>

namespace gs {
namespace {

class LocalNotificationManagerTest : public test::ServicesFixture {
protected:
    int clears() { return service<Device>().notifications().clearAllCount(); }
    LocalNotificationManager& create() {
        GameObject* holder = engine->world().createObject("Notifications");
        return *holder->addComponent<LocalNotificationManager>();
    }
};

// Clears counted after creation, after focus loss and after focus gain, for each setting.
TEST_F(LocalNotificationManagerTest, StartAndFocusChangesFollowTheSetting) {
    struct Case {
        // Shown by the trace when a case fails.
        const char* what;
        std::optional<int> stored;
        std::vector<int> clearsAfter;  // creation, focus lost, focus gained
    };
    const std::vector<Case> cases = {
        {"fresh install: on", std::nullopt, {1, 2, 3}},
        {"switched on", 1, {1, 2, 3}},
        {"switched off: only focus gain clears", 0, {0, 0, 1}},
        {"stray value reads as off", 2, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restartGame();
        // The data folder outlives the device, so each case sets or removes the key itself.
        if (c.stored)
            store().setInt(PrefKeys::notificationEnable.key, *c.stored);
        else
            store().deleteKey(PrefKeys::notificationEnable.key);

        LocalNotificationManager& manager = create();
        EXPECT_EQ(LocalNotificationManager::Instance.get(), &manager);
        // The restarted device counts from zero and these are running totals. With the setting on,
        // each step adds one clear: 1, 2, 3. With it off, only the regained focus adds one: 0, 0,
        // 1.
        std::vector<int> seen{clears()};
        engine->setFocused(false);
        engine->frame(1.0 / 60);
        seen.push_back(clears());
        engine->setFocused(true);
        engine->frame(1.0 / 60);
        seen.push_back(clears());
        EXPECT_EQ(seen, c.clearsAfter);
    }
}

TEST_F(LocalNotificationManagerTest, ASettingChangeClearsFirstThenAppliesTheNewValue) {
    struct Case {
        int stored;
        bool value;
        int clears;
    };
    // The count depends on the old value as well as the new one: on to on clears twice, on to off
    // once, and from off it is once either way.
    for (const Case& c :
         std::vector<Case>{{1, true, 2}, {1, false, 1}, {0, true, 1}, {0, false, 1}}) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", value " << c.value);
        store().setInt(PrefKeys::notificationEnable.key, c.stored);
        LocalNotificationManager& manager = create();
        // The game is not restarted between cases, so earlier clears add up. Taking the baseline
        // after create() also leaves out the clear made by creation itself.
        int before = clears();
        manager.UpdateNoficication(c.value);
        EXPECT_EQ(clears() - before, c.clears);
    }
}

TEST_F(LocalNotificationManagerTest, SceneDataCanNameTheMonetizationBehaviours) {
    // Names can be looked up in the registry only after this call.
    registerMonetizationComponents();
    EXPECT_TRUE(ComponentRegistry::has("LocalNotificationManager"));
    EXPECT_TRUE(ComponentRegistry::has("AnalyticsImp"));

    GameObject* holder = engine->world().createObject("FromData");
    holder->addComponent(ComponentRegistry::create("LocalNotificationManager"));
    // No setting is stored here, so the default of on applies and a component built by name clears
    // once at creation, like one added by type.
    EXPECT_EQ(clears(), 1);
    EXPECT_EQ(LocalNotificationManager::Instance.get(),
              holder->getComponent<LocalNotificationManager>());
}

}  // namespace
}  // namespace gs
