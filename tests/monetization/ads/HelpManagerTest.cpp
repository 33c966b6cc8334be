#include "monetization/ads/HelpManager.h"
#include "platform/core/Context.h"

#include "monetization/ads/AdsComponents.h"
#include "platform/data/ComponentRegistry.h"
#include "tests/monetization/ads/AdsFixture.h"
#include "tests/platform/device/LoopbackServer.h"

#include <chrono>
#include <thread>

namespace gs {
namespace {

using namespace std::chrono_literals;

class HelpManagerTest : public test::AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        // The handler reads `answer` at the time of each request, so a test changes the reply just
        // by assigning the string before it refreshes.
        server.routes().Get("/settings", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(answer, "application/json");
        });
        server.start();
        // The settings address is taken from the server, so the route and the server come first
        // and the game starts last.
        startGame({.remoteSettingsUrl = server.url("/settings")});
    }

    // Puts the component on a child of "DontDestroy", so the tests can tell whether the whole tree
    // is kept or only the component's own object.
    HelpManager& placeSwitch() {
        GameObject* root = engine->world().createObject("DontDestroy");
        return *engine->world().createObject("HelpManager", root)->addComponent<HelpManager>();
    }
    // Polls the HTTP client through frames until the refresh has been answered.
    void refreshFromServer() {
        RemoteSettings& settings = service<Device>().remoteSettings();
        settings.refresh();
        // The refresh finishes only while update() is being called. The deadline turns an answer
        // that never comes into a failed test after 10 s instead of an endless loop.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (settings.refreshing() && std::chrono::steady_clock::now() < deadline) {
            service<Device>().update();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_FALSE(settings.refreshing());
    }

    test::LoopbackServer server;
    std::string answer = "{}";
};

// True before the first read and while the service has no "ads"; then each completed refresh
// decides, and the switch turns interstitials, videos and the banner off from then on.
TEST_F(HelpManagerTest, FollowsEveryCompletedRefresh) {
    setLevel(4);
    HelpManager::adsEnabled = true;
    placeSwitch();
    EXPECT_TRUE(HelpManager::adsEnabled);
    engine->frame(100);
    // Both ads are available from here on, so a refused show below can come only from the switch
    // and not from a missing ad.
    controller().interstitialReady = controller().videoReady = true;
    EXPECT_TRUE(manager().isbannerEnabled());

    answer = R"({"ads": false})";
    refreshFromServer();
    EXPECT_FALSE(HelpManager::adsEnabled);
    EXPECT_FALSE(manager().isbannerEnabled());
    EXPECT_FALSE(manager().showInterstitial("level_end", ""));
    EXPECT_FALSE(manager().showRewardVideo("skip"));

    // The flag is false before this refresh, so the true that follows is the default itself and
    // not a leftover of the previous value.
    answer = R"({"ads": "yes"})";
    refreshFromServer();
    EXPECT_TRUE(HelpManager::adsEnabled) << "a value that is no boolean reads as the default";
}

// A banner already up goes when the switch turns the ads off, instead of staying for the rest
// of the run; a refresh that leaves them on, or off, changes nothing.
TEST_F(HelpManagerTest, ABannerUpGoesWhenTheAdsAreSwitchedOff) {
    setLevel(4);
    HelpManager::adsEnabled = true;
    placeSwitch();
    manager().showBanner();
    refreshFromServer();
    EXPECT_EQ(controller().bannerCalls, (std::vector<std::string>{"show"}));
    answer = R"({"ads": false})";
    refreshFromServer();
    EXPECT_EQ(controller().bannerCalls, (std::vector<std::string>{"show", "remove"}));
    EXPECT_FALSE(manager().isBannerOnScreen());
    refreshFromServer();
    EXPECT_EQ(controller().bannerCalls.size(), 2u);
}

TEST_F(HelpManagerTest, KeepsItsObjectAcrossScenesAndReadsOnCreation) {
    answer = R"({"ads": false})";
    refreshFromServer();
    // The refresh has already happened, so this true can be overturned only by the component
    // reading the stored settings as it is created.
    HelpManager::adsEnabled = true;
    HelpManager& help = placeSwitch();
    EXPECT_FALSE(HelpManager::adsEnabled);
    EXPECT_EQ(help.gameObject().root().scene(), &engine->world().keptScene());
}

// Gone with its object, it follows no refresh any more.
TEST_F(HelpManagerTest, StopsListeningWhenDestroyed) {
    HelpManager& help = placeSwitch();
    engine->world().destroy(help.gameObject().root());
    // Lets the destruction take effect before the next refresh. The flag is still true from the
    // component's creation, when the settings held no "ads", and a listener left behind would turn
    // it false.
    engine->frame(1.0 / 60);
    answer = R"({"ads": false})";
    refreshFromServer();
    EXPECT_TRUE(HelpManager::adsEnabled);
}

TEST_F(HelpManagerTest, NameableInSceneData) {
    registerAdsComponents();
    EXPECT_TRUE(ComponentRegistry::has("HelpManager"));
}

}  // namespace
}  // namespace gs
